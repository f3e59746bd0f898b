/*
 * Converts between access levels and their names, and compares passwords. A level is its name's
 * position in the list plus one, so reordering the names changes what stored levels mean.
 */
#include "user_entry.h"

#include "core/text.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

const QStringList& accessTypeNames()
{
    static const QStringList names { u"Гость"_s, u"Оператор"_s, u"Администратор"_s };
    return names;
}

qint16 accessLevelFromText(const QString& typed)
{
    const QString text = trimSpaces(typed);
    if (text.isEmpty())
        return 1;
    return qint16(accessTypeNames().indexOf(text) + 1);
}

QString accessTextFromLevel(qint16 level)
{
    if (level <= 1)
        return accessTypeNames().at(0);
    if (level <= 3)
        return accessTypeNames().at(level - 1);
    return {};
}

qint16 accessLevelToSave(const QString& typed, qint16 heldLevel)
{
    // With the type left empty, a held level of 4 stays 4, but a held level of 2 becomes 1,
    // because level 2 has a name.
    if (trimSpaces(typed).isEmpty() && accessTextFromLevel(heldLevel).isEmpty())
        return heldLevel;
    return accessLevelFromText(typed);
}

bool passwordsMatch(const QString& first, const QString& second)
{
    return trimSpaces(first) == trimSpaces(second);
}

} // namespace core
