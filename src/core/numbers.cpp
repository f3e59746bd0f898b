/*
 * Parses typed numbers and formats doubles without consulting the locale. Both the parser and the
 * exactness check start from the same extracted text, and the check compares it with what the
 * formatter would show. Integer entries pass through the parser, then half-even rounding, then a
 * range test.
 */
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

// The floor is taken for negatives too: 2.5 has floor 2, which is even, and gives 2; -2.5 has
// floor -3, which is odd, and gives -2.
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
    // The range is tested after rounding and before the cast, because converting a double that
    // does not fit is undefined. For 16 bits 32767.4 becomes 32767 and passes, while 32767.5
    // becomes 32768 and is refused.
    if (rounded < double(std::numeric_limits<Int>::min()) || rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

// The text of the number at the start of `text`, blanks taken out: an
// optional sign, digits with at most one point; empty when there is no digit.
QString leadingNumberText(const QString& text)
{
    QString number;
    bool seenDigit = false;
    bool seenPoint = false;
    for (const QChar c : text) {
        // Blanks are skipped even between digits, so "1 234" reads as 1234.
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
            // Anything else ends the number, a comma included: "12,5" reads as 12.
            break;
        }
    }
    if (!seenDigit)
        return {};
    if (number.endsWith(u'.'))
        number.chop(1);
    return number;
}

// A decimal text in one form, so that equal values compare equal: no sign
// for zero, no leading zeros, no trailing zeros after the point, no point
// without digits after it ("-007.50" gives "-7.5", "0.0" gives "").
QString canonicalDecimal(QString number)
{
    const bool negative = number.startsWith(u'-');
    if (negative || number.startsWith(u'+'))
        number.remove(0, 1);
    if (number.contains(u'.')) {
        // Only zeros after a point may go; without this condition "100" would shrink to "1".
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    while (number.startsWith(u'0'))
        number.remove(0, 1);
    return negative && !number.isEmpty() ? u'-' + number : number;
}

} // namespace

double leadingNumber(const QString& text)
{
    bool ok = false;
    // The conversion fails on an empty text, which is how input without a number becomes 0.
    const double value = leadingNumberText(text).toDouble(&ok);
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
    // Zero has no leading significant digit to place, and negative zero also compares equal here,
    // so it never shows a minus.
    if (value == 0.0)
        return u" 0"_s;
    if (!std::isfinite(value))
        return value > 0.0 ? u' ' + QString::number(value) : QString::number(value);
    // 15 significant digits, as "d.dddddddddddddde+XX", written out in full.
    const QString scientific = QString::number(std::abs(value), 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const int exponent = scientific.mid(e + 1).toInt();
    QString plain;
    // The digits are placed by exponent. For 0.05 they are "5" with exponent -2, giving ".05";
    // 1250 has "125" with 3 and gets one zero; 12.5 has "125" with 1 and is split after two
    // digits.
    if (exponent < 0) {
        plain = u'.' + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        plain = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        plain = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return (value > 0.0 ? u" "_s : u"-"_s) + plain;
}

QString exactMeasureProblem(const QString& typed, const QString& fieldCaption)
{
    const QString number = leadingNumberText(typed);
    // Both sides are normalised, so "0.50" and ".5" match. "1234567890.123456" has 16 digits,
    // comes back as 1234567890.12346 and is refused. Empty input matches zero and passes, so
    // required fields need their own check.
    if (canonicalDecimal(number) == canonicalDecimal(trimmedNumberText(leadingNumber(typed))))
        return {};
    return u"Число в поле \u00AB"_s + fieldCaption
        + u"\u00BB нельзя сохранить точно так, как оно введено: введите не более 15 значащих цифр!"_s;
}

QString trimmedNumberText(double value)
{
    const QString text = numberText(value);
    return text.startsWith(u' ') ? text.mid(1) : text;
}

} // namespace core
