#pragma once

#include <QString>

#include <optional>

namespace core {

// The order number as the order dialog sends it: of the typed text without
// its surrounding blanks only the last ten characters count, read as a
// decimal number and written without leading zeros; an empty text is "0".
// Empty when those characters are not all decimal digits.
std::optional<QString> orderNumberToSend(const QString& typed);

// What the user is told when the number is not one.
QString orderNumberRefusal();

} // namespace core
