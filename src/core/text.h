#pragma once

#include <QString>

namespace core {

// Removes leading and trailing spaces only; tabs and other white space stay.
QString trimSpaces(const QString& text);

// True when the first n characters of both texts are equal, n being the
// length of the key without its leading and trailing spaces. This is how the
// lists find a row by the beginning of its key.
bool keyPrefixMatches(const QString& rowKey, const QString& typedKey);

} // namespace core
