#pragma once

#include <QString>

namespace core {

// Whether a tank-car number as typed (blanks around it allowed) is eight
// decimal digits whose last is the check digit of the first seven: weights
// 2, 1, 2, 1, 2, 1, 2, the digits of each product added, and the check digit
// completing the sum to a multiple of ten.
bool IsValidWagonNumber(const QString& number);

} // namespace core
