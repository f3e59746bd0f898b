/*
 * Trims spaces and matches typed text against list rows and items.
 */
#include "text.h"

namespace core {

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool keyPrefixMatches(const QString& rowKey, const QString& typedKey)
{
    // A blank key gives a length of 0 and so matches every row.
    const qsizetype n = trimSpaces(typedKey).size();
    return rowKey.left(n) == typedKey.left(n);
}

qint16 shownItemNumber(const QStringList& items, const QString& shown)
{
    // indexOf returns -1 for an unknown item, which the added 1 turns into 0.
    return qint16(items.indexOf(trimSpaces(shown)) + 1);
}

} // namespace core
