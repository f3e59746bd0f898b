/*
 * Turns a cell into the value a catalog field stores, or into a message for the user. fieldValue
 * is the centre: it sorts out blank and unusable cells first, then converts by the field's kind
 * with the help of wholeNumber, yesNo, dateOf and decimalNumber. Messages quote the cell through
 * cellText, so the user sees the content in a familiar form. The functions keep no state between
 * calls apart from constant patterns and word lists.
 */
#include "cell_values.h"

#include "core/active_flag.h"
#include "core/bound_text.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/wagon_number.h"
#include "core/wagon_size.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// Serves both the stored value and the text shown to the user, so a change of format here changes
// what the procedures receive.
QString dateText(const QDate& date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

// A whole number of a cell, if it holds one.
std::optional<double> wholeNumber(const Cell& cell)
{
    // The result stays a double so that callers can check the range before they convert it to an
    // integer type. Text counts too: "12,0" gives 12, "12,5" gives none, and so does a Boolean
    // cell.
    std::optional<double> number;
    if (cell.kind == Cell::Kind::Number)
        number = cell.number;
    else if (cell.kind == Cell::Kind::Text)
        number = decimalNumber(cell.text);
    if (number && *number == std::floor(*number))
        return number;
    return std::nullopt;
}

QString quoted(const Cell& cell)
{
    return u"«"_s + cellText(cell) + u"»"_s;
}

// "Да"/"Нет" and their kin; none for anything else.
std::optional<bool> yesNo(const Cell& cell)
{
    if (cell.kind == Cell::Kind::Boolean || cell.kind == Cell::Kind::Number) {
        if (cell.number == 1)
            return true;
        if (cell.number == 0)
            return false;
        return std::nullopt;
    }
    // Text must equal one of the listed words, so "1" is yes but "1,0" is none, although a numeric
    // cell holding 1.0 is yes. The letter x is listed in both Latin and Cyrillic, which look alike
    // when typed.
    const QString text = core::trimSpaces(cell.text).toLower();
    static const QStringList yes { u"да"_s, u"1"_s, u"+"_s, u"x"_s, u"х"_s, u"yes"_s, u"true"_s, u"истина"_s };
    static const QStringList no { u"нет"_s, u"0"_s, u"-"_s, u"no"_s, u"false"_s, u"ложь"_s };
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    return std::nullopt;
}

std::optional<QDate> dateOf(const Cell& cell)
{
    if (cell.kind == Cell::Kind::Date || cell.kind == Cell::Kind::DateTime)
        return cell.moment.date();
    if (cell.kind != Cell::Kind::Text)
        return std::nullopt;
    const QString text = core::trimSpaces(cell.text);
    static const QRegularExpression dotted(u"^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"_s);
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"_s);
    // A default QDate is invalid, so text that matches neither pattern ends as none, just like an
    // impossible day such as 31.02.2024. A two-digit year matches neither pattern.
    QDate date;
    if (const QRegularExpressionMatch m = dotted.match(text); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (date.isValid())
        return date;
    return std::nullopt;
}

} // namespace

std::optional<double> decimalNumber(const QString& typed)
{
    QString text;
    for (const QChar c : typed) {
        if (c != u' ' && c != u'\u00A0' && c != u'\u202F' && c != u'\u2009')
            text += c;
    }
    // With both signs present, "1.234,5" and "1,234.5" each become 1234.5. A single sign is always
    // taken as the decimal one, so "1,234" is 1.234 and not a thousand.
    const qsizetype comma = text.lastIndexOf(u',');
    const qsizetype point = text.lastIndexOf(u'.');
    if (comma >= 0 && point >= 0) {
        // The later one is the decimal separator, the other separates groups.
        const QChar group = comma > point ? u'.' : u',';
        text.remove(group);
    }
    text.replace(u',', u'.');
    // Only one point may be left by now, so "1.234.567" is refused. The pattern also keeps out
    // words such as "inf" and "nan", which the conversion itself would accept.
    static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale makes the point the decimal sign whatever the user's settings are. A value too
    // large for a double, such as "1e999", gives none.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString cellText(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return {};
    case Cell::Kind::Text:
    case Cell::Kind::Unusable:
        return cell.text;
    case Cell::Kind::Number:
        // The number is written with a decimal point first; the comma is put in for display, and
        // decimalNumber can read it back.
        return core::trimmedNumberText(cell.number).replace(u'.', u',');
    case Cell::Kind::Boolean:
        return cell.number != 0 ? u"ИСТИНА"_s : u"ЛОЖЬ"_s;
    case Cell::Kind::Date:
        return dateText(cell.moment.date());
    case Cell::Kind::DateTime:
        return cell.moment.toString(u"dd.MM.yyyy HH:mm:ss"_s);
    }
    return {};
}

// `problem` must point to a string unless the cell is blank, as it is written without a check. It
// is never cleared here, so the caller should pass an empty one and look at it to tell a blank
// cell from a refused one: both return an invalid QVariant.
QVariant fieldValue(const Field& field, const Cell& cell, QString* problem)
{
    if (cell.isBlank())
        return {};
    const QString name = u"«"_s + field.caption + u"»: "_s;
    if (cell.kind == Cell::Kind::Unusable) {
        *problem = name + cell.text + u'.';
        return {};
    }
    switch (field.kind) {
    case FieldKind::Text: {
        // Numeric, date and Boolean cells are accepted as the text they are shown as, so 12.5
        // becomes "12,5". Length is measured after trimming, and a maxLength of 0 sets no limit.
        QString text = core::trimSpaces(cellText(cell));
        if (field.maxLength > 0 && text.size() > field.maxLength) {
            *problem = name + u"текст длиннее %1 символов."_s.arg(field.maxLength);
            return {};
        }
        if (const QString bad = core::boundTextProblem(text); !bad.isEmpty()) {
            *problem = name + bad;
            return {};
        }
        return text;
    }
    case FieldKind::WagonNumber: {
        QString text = core::trimSpaces(cellText(cell));
        // A spreadsheet that took the number for a figure dropped its leading zeros.
        if (const std::optional<double> number = wholeNumber(cell);
            cell.kind == Cell::Kind::Number && number && *number >= 0 && *number < 1e8)
            text = QString::number(qint64(*number)).rightJustified(8, u'0');
        static const QRegularExpression eightDigits(u"^[0-9]{8}$"_s);
        if (!eightDigits.match(text).hasMatch() || !core::IsValidWagonNumber(text)) {
            *problem = u"Номер цистерны %1 введен некорректно: нужны 8 цифр с верной контрольной цифрой."_s.arg(
                quoted(cell));
            return {};
        }
        return text;
    }
    case FieldKind::Whole: {
        const std::optional<double> number = wholeNumber(cell);
        if (!number || *number < 1 || *number > 32767) {
            *problem = name + u"%1 — не целое число от 1 до 32767."_s.arg(quoted(cell));
            return {};
        }
        return int(*number);
    }
    case FieldKind::Positive: {
        std::optional<double> number;
        if (cell.kind == Cell::Kind::Number)
            number = cell.number;
        else if (cell.kind == Cell::Kind::Text)
            number = decimalNumber(cell.text);
        // Written as a negated comparison so that NaN is refused too; `*number <= 0` would let it
        // through.
        if (!number || !(*number > 0)) {
            *problem = name + u"%1 — не число больше нуля."_s.arg(quoted(cell));
            return {};
        }
        return *number;
    }
    case FieldKind::Size: {
        const std::optional<double> number = wholeNumber(cell);
        const QString text = core::trimSpaces(cell.text).toLower();
        // For a numeric cell `text` is empty and only the number decides. In a text cell either
        // the number or the beginning of the word does, so "4" and "Четырехосная" give the same
        // code.
        if ((number && (*number == 1 || *number == 4)) || text.startsWith(u"четыр"))
            return core::wagonSizeCode(false);
        if ((number && (*number == 3 || *number == 8)) || text.startsWith(u"восьм"))
            return core::wagonSizeCode(true);
        *problem = name + u"%1 — размер 1 (четырехосная) или 3 (восьмиосная)."_s.arg(quoted(cell));
        return {};
    }
    case FieldKind::Blocked:
    case FieldKind::Active: {
        const std::optional<bool> yes = yesNo(cell);
        if (!yes) {
            *problem = name + u"%1 — ожидается «Да» или «Нет»."_s.arg(quoted(cell));
            return {};
        }
        // The conversion expects "is it blocked", so the answer for an Active field is turned
        // round first: "Да" there means not blocked.
        return int(core::storedFromBlockedBox(field.kind == FieldKind::Blocked ? *yes : !*yes));
    }
    case FieldKind::OrderNumber: {
        QString text = core::trimSpaces(cellText(cell));
        // A whole numeric cell is written out as plain digits. A fraction or a negative number
        // still carries a comma or a sign and fails the digits check.
        if (const std::optional<double> number = wholeNumber(cell); cell.kind == Cell::Kind::Number && number)
            text = QString::number(qint64(*number));
        static const QRegularExpression digits(u"^[0-9]+$"_s);
        if (!digits.match(text).hasMatch()) {
            *problem = name + u"%1 — номер приказа состоит из цифр."_s.arg(quoted(cell));
            return {};
        }
        // Leading zeros go before the length is checked, so "007" and "7" are the same order and
        // "00001234567890" passes with ten digits. The loop leaves the last character, so "000"
        // ends as "0" and is refused.
        while (text.size() > 1 && text.startsWith(u'0'))
            text.remove(0, 1);
        if (text == u"0" || text.size() > 10) {
            *problem = name + u"%1 — номер от 1 до 10 цифр."_s.arg(quoted(cell));
            return {};
        }
        return text;
    }
    case FieldKind::Date: {
        const std::optional<QDate> date = dateOf(cell);
        if (!date) {
            *problem = name + u"%1 — не дата (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)."_s.arg(quoted(cell));
            return {};
        }
        // Every accepted form is sent alike: "2024-3-5" becomes "05.03.2024", and the time of a
        // date-and-time cell is dropped.
        return dateText(*date);
    }
    }
    return {};
}

} // namespace exchange
