#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Removes leading and trailing spaces only; tabs and other white space stay.
QString trimSpaces(const QString& text);

// True when the first n characters of both texts are equal, n being the
// length of the key without its leading and trailing spaces. This is how the
// lists find a row by the beginning of its key.
bool keyPrefixMatches(const QString& rowKey, const QString& typedKey);

// The 1-based position among `items` of the item a box shows, its text
// trimmed of spaces and compared exactly; 0 when it names none. The lists
// keep their chosen filter or order this way.
qint16 shownItemNumber(const QStringList& items, const QString& shown);

} // namespace core
