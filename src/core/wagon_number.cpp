/*
 * Validates a wagon number by its check digit. For 12345674 the weighted digits 2, 2, 6, 4, 1, 6
 * and 5 add up to 26, so the last digit must be 4.
 */
#include "wagon_number.h"

#include "core/text.h"

namespace core {

bool IsValidWagonNumber(const QString& number)
{
    const QString digits = trimSpaces(number);
    if (digits.size() != 8)
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        int value = digits.at(i).unicode() - u'0';
        if (i % 2 == 0) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    const int check = (10 - sum % 10) % 10;
    return digits.at(7).unicode() - u'0' == check;
}

} // namespace core
