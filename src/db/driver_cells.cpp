#include "driver_cells.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <optional>

namespace db {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number in plain decimal, [-]digits[.digits], without its trailing zeros
// after the point (and the point when nothing is left after it); none when
// the text has another form. One pass, as every number cell of a list
// comes through here.
std::optional<QByteArrayView> plainDecimal(QByteArrayView text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* c = begin != end && *begin == '-' ? begin + 1 : begin;
    const char* const integer = c;
    while (c != end && isDigit(*c))
        ++c;
    if (c == integer)
        return std::nullopt;
    if (c == end)
        return text;
    if (*c != '.' || c + 1 == end)
        return std::nullopt;
    const char* const point = c++;
    const char* lastNonZero = point;
    for (; c != end; ++c) {
        if (!isDigit(*c))
            return std::nullopt;
        if (*c != '0')
            lastNonZero = c;
    }
    return QByteArrayView(begin, (lastNonZero == point ? point : lastNonZero + 1) - begin);
}

QByteArrayView realText(QByteArrayView text, CellScratch& scratch)
{
    if (const std::optional<QByteArrayView> plain = plainDecimal(text))
        return *plain;
    // An exponent, or NaN and the infinities.
    double value = 0.0;
    const auto read = std::from_chars(text.begin(), text.end(), value);
    if (read.ec != std::errc() || read.ptr != text.end())
        return text;
    const auto written
        = std::to_chars(scratch.data(), scratch.data() + scratch.size(), value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return text;
    return QByteArrayView(scratch.data(), written.ptr - scratch.data());
}

// YYYY-MM-DD HH:MM:SS and the digits of a fraction that follow; what comes
// after them (a time zone) is left off.
QByteArrayView dateTimeText(QByteArrayView text)
{
    constexpr qsizetype seconds = 19;
    if (text.size() <= seconds)
        return text;
    // The first 19 characters reach through the seconds, so 12:30:45.120+03 ends as 12:30:45.120
    // and 12:30:45+03 as 12:30:45.
    qsizetype end = seconds;
    if (text[end] == '.') {
        qsizetype digits = end + 1;
        while (digits < text.size() && isDigit(text[digits]))
            ++digits;
        if (digits > end + 1)
            end = digits;
    }
    return text.first(end);
}

} // namespace

CellKind cellKindOfSqlType(int sqlType)
{
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return CellKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // Decimals count as Real, yet plain ones are only trimmed as text and never pass through a
    // double, so no digits are lost.
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return CellKind::Real;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return CellKind::DateTime;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return CellKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return CellKind::Time;
    default:
        return CellKind::Text;
    }
}

// The result points into driverText or scratch, so both must stay unchanged while it is used.
QByteArrayView canonicalCellText(CellKind kind, QByteArrayView driverText, CellScratch& scratch)
{
    switch (kind) {
    case CellKind::Real:
        return realText(driverText, scratch);
    case CellKind::DateTime:
        return dateTimeText(driverText);
    case CellKind::Date:
        return driverText.first(qMin<qsizetype>(driverText.size(), 10));
    case CellKind::Time:
        return driverText.first(qMin<qsizetype>(driverText.size(), 8));
    case CellKind::Integer:
    case CellKind::Text:
    case CellKind::Boolean:
        break;
    }
    return driverText;
}

} // namespace db
