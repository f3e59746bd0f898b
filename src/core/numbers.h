#pragma once

#include <QString>

#include <optional>

// How the program reads typed numbers and writes numbers back as text,
// whatever the system locale.
namespace core {

// The number at the start of the text ("." as decimal point, optional sign,
// blanks ignored); 0 when the text starts with no number.
double leadingNumber(const QString& text);

// Rounded to the nearest integer, halves to the even neighbour; empty when
// the result does not fit.
std::optional<qint16> toInt16(double value);
std::optional<qint32> toInt32(double value);

// A typed integer entry: its leading number, rounded halves to even; empty
// when it does not fit 16 bits, so that nothing wrong is ever sent.
std::optional<qint16> int16Entry(const QString& typed);
// What the user is told about such an entry.
QString int16RangeMessage(const QString& fieldCaption);

// Plain decimal text of 15 significant digits, never with an exponent: "."
// as decimal point, no zero before the point between -1 and 1, no point for a
// whole value, one leading blank for a value >= 0.
QString numberText(double value);

// The number text without its leading blank.
QString trimmedNumberText(double value);

// Empty when the number typed at the start of `typed` has a number text that
// is exactly what was typed, so that a dialog that shows it saves it back
// unchanged; otherwise the message for the field `fieldCaption`. Only numbers
// of more than 15 significant digits are refused.
QString exactMeasureProblem(const QString& typed, const QString& fieldCaption);

} // namespace core
