#pragma once

#include <QString>
#include <QStringList>

// What the user dialogs make of their entries: the access type offered as a
// text, and the password typed twice.
namespace core {

// The access types the dialogs offer, in their order: levels 1, 2 and 3.
const QStringList& accessTypeNames();

// The level a typed access type stands for, leading and trailing spaces
// aside: one of the names its level, an empty text 1 ("Гость"), any other 0.
qint16 accessLevelFromText(const QString& typed);

// The access type shown for a level: 3, 2, and 1 or less by their names;
// any other level (4, which only the database gives) an empty text.
QString accessTextFromLevel(qint16 level);

// The level an edit sends: that of the typed type, except that a type left
// empty keeps a level that has no name instead of making the user a guest.
qint16 accessLevelToSave(const QString& typed, qint16 heldLevel);

// True when both entries are the same password once their leading and
// trailing spaces are removed.
bool passwordsMatch(const QString& first, const QString& second);

} // namespace core
