/*
 * Reduces a typed order number to its last ten characters, checked and stripped of leading zeros.
 */
#include "order_number.h"

#include "core/text.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

constexpr qsizetype countedCharacters = 10;

} // namespace

std::optional<QString> orderNumberToSend(const QString& typed)
{
    // Characters further left are dropped unchecked: "A0000000123" keeps "0000000123" and gives
    // "123".
    const QString digits = trimSpaces(typed).right(countedCharacters);
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits.at(firstSignificant) == u'0')
        ++firstSignificant;
    const QString number = digits.mid(firstSignificant);
    // Nothing is left for empty or all-zero input, and both become "0".
    return number.isEmpty() ? u"0"_s : number;
}

QString orderNumberRefusal()
{
    return u"Номер приказа должен состоять только из цифр!"_s;
}

} // namespace core
