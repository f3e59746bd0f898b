#include "numbers.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

double roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <typename Int> std::optional<Int> toIntHalfEven(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = roundHalfEven(value);
    if (rounded < double(std::numeric_limits<Int>::min()) || rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

} // namespace

double leadingNumber(const QString& text)
{
    QString number;
    bool seenDigit = false;
    bool seenPoint = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        if (number.isEmpty() && (c == u'-' || c == u'+')) {
            number.append(c);
        } else if (c.isDigit() && c.unicode() < 128) {
            number.append(c);
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            number.append(c);
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    if (number.endsWith(u'.'))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

std::optional<qint16> toInt16(double value)
{
    return toIntHalfEven<qint16>(value);
}

std::optional<qint32> toInt32(double value)
{
    return toIntHalfEven<qint32>(value);
}

std::optional<qint16> int16Entry(const QString& typed)
{
    return toInt16(leadingNumber(typed));
}

QString int16RangeMessage(const QString& fieldCaption)
{
    return u"Значение поля \u00AB"_s + fieldCaption + u"\u00BB должно быть целым числом от -32768 до 32767!"_s;
}

QString numberText(double value)
{
    if (value == 0.0)
        return u" 0"_s;
    QString digits = std::trunc(value) == value && std::abs(value) < 1e15 ? QString::number(value, 'f', 0)
                                                                          : QString::number(value, 'g', 15);
    if (digits.startsWith(u"0."))
        digits.remove(0, 1);
    else if (digits.startsWith(u"-0."))
        digits.remove(1, 1);
    return value > 0.0 ? u' ' + digits : digits;
}

QString trimmedNumberText(double value)
{
    const QString text = numberText(value);
    return text.startsWith(u' ') ? text.mid(1) : text;
}

} // namespace core
