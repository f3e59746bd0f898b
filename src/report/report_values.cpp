/*
 * Turns database cells into the text a document shows. recordOf gathers one row as values under
 * upper-case field names, and displayText picks the conversion by the value's kind: numbers go
 * through numberText, dates through timeText, and other kinds show their text unchanged. A wrong
 * number format is reported through `problem`.
 */
#include "report_values.h"

#include "core/digit_grouping.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

// Works on text already rounded with a decimal point: -0.04 at one decimal arrives as "-0.0" and
// leaves as "0,0", while "-0.05" keeps its sign.
QString decimalComma(QString text)
{
    text.replace(u'.', u',');
    // A rounded negative zero is a zero.
    if (text.startsWith(u'-') && !text.contains(QRegularExpression(u"[1-9]"_s)))
        text.remove(0, 1);
    return text;
}

// "N": N decimals; "#,##0" and "#,##0.00" (as many zeros as decimals):
// the thousands grouped as well, as the spreadsheets and FastReport write it.
QString numberText(const Value& value, const QString& format, QString* problem)
{
    static const QRegularExpression digits(u"^[0-9]$"_s);
    static const QRegularExpression grouped(u"^#,##0(?:\\.(0{1,9}))?$"_s);
    const QRegularExpressionMatch groupedMatch = grouped.match(format);
    // Checked before the null test, so that a wrong format is reported even when the value is
    // NULL.
    if (!format.isEmpty() && !digits.match(format).hasMatch() && !groupedMatch.hasMatch()) {
        *problem = u"число знаков после запятой указывается одной цифрой или как #,##0.00"_s;
        return {};
    }
    if (value.null)
        return {};
    const double number = value.text.toDouble();
    if (format.isEmpty()) {
        if (value.kind == db::CellKind::Integer)
            return value.text;
        // Fifteen significant digits hide binary noise: a sum stored as 0.30000000000000004 shows
        // as 0,3.
        return decimalComma(QString::number(number, 'g', 15));
    }
    // The captured zeros count the decimals: two for "#,##0.00", and length 0 for "#,##0", where
    // the group captures nothing.
    if (groupedMatch.hasMatch())
        return core::groupedDigits(decimalComma(QString::number(number, 'f', int(groupedMatch.capturedLength(1)))));
    return decimalComma(QString::number(number, 'f', format.toInt()));
}

QString timeText(const Value& value, const QString& format)
{
    if (value.kind == db::CellKind::Date) {
        const QDate date = QDate::fromString(value.text, u"yyyy-MM-dd"_s);
        return date.toString(format.isEmpty() ? u"dd.MM.yyyy"_s : format);
    }
    // Nineteen characters end at the seconds; a fraction after them is cut off before parsing.
    const QDateTime time = QDateTime::fromString(value.text.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    return time.toString(format.isEmpty() ? u"dd.MM.yyyy hh:mm"_s : format);
}

} // namespace

Record recordOf(const db::RowStore& rows, int row)
{
    Record record;
    for (int column = 0; column < rows.columnCount(); ++column) {
        Value value;
        value.kind = rows.columns().at(column).kind;
        value.null = rows.isNull(row, column);
        value.text = rows.text(row, column);
        // Of two columns whose names differ only in case, the later replaces the earlier.
        record.insert(rows.columns().at(column).name.toUpper(), value);
    }
    return record;
}

QString displayText(const Value& value, const QString& format, QString* problem)
{
    switch (value.kind) {
    case db::CellKind::Integer:
    case db::CellKind::Real:
        return numberText(value, format, problem);
    case db::CellKind::Date:
    case db::CellKind::DateTime:
        return value.null ? QString() : timeText(value, format);
    default:
        return value.text;
    }
}

Value numberValue(double number)
{
    // Seventeen digits let numberText read back exactly the same double.
    return { db::CellKind::Real, QString::number(number, 'g', 17), false };
}

} // namespace report
