#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Texts for spreadsheets: what the CSV files the program writes hold, and the
// rule that keeps a text cell from being taken for a formula.
namespace core {

// Whether a spreadsheet would take a text cell for a formula: it begins,
// after any apostrophes, with "=", "+", "-", "@", a tab or a carriage return.
bool readsAsFormula(const QString& text);
// Such a text with one more leading apostrophe, which spreadsheets read as
// "this cell is text"; any other text as it is.
QString guardedCellText(const QString& text);
// The text that guardedCellText was given: one leading apostrophe less for a
// text that reads as a formula behind it.
QString unguardedCellText(const QString& text);

// One field of a CSV line: a text, or a number already written as text
// ("-12,5"), which stays as it is. A "number" that is not one is guarded as
// a text.
struct CsvField
{
    QString text;
    bool number = false;
};

// The UTF-8 byte order mark that tells a spreadsheet the file's encoding.
QByteArray csvByteOrderMark();
// The fields as one CSV line in UTF-8: ";" between them, CRLF at the end; a
// field with ";", a quote or a line break is quoted, its quotes doubled.
QByteArray csvLine(const QList<CsvField>& fields);

} // namespace core
