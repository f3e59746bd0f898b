#pragma once

#include <QString>

// Large figures as Russian writes them where they are read rather than typed:
// the whole part in groups of three digits.
namespace core {

// Whether a figure's text has its digits grouped (a window, a printout) or
// not (a box the user edits, a CSV file for a spreadsheet).
enum class Digits { Plain, Grouped };

// The separator between the groups: the no-break space of the Russian
// locale, which never breaks a figure across two lines.
QChar groupSeparator();

// The number text with the digits of its whole part grouped by three from
// the right: "1297863" gives "1 297 863", "-1020,5" "-1 020,5". Blanks and a
// sign before the digits and whatever follows them stay as they are; a text
// that does not start with a number (an empty cell, "1e+20" aside from its
// "1") is returned as it is.
QString groupedDigits(const QString& numberText);

// groupedDigits for Digits::Grouped, the text itself for Digits::Plain.
QString withDigits(const QString& numberText, Digits digits);

} // namespace core
