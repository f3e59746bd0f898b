/*
 * Tells blank cells from filled ones and turns column indexes into letters.
 */
#include "cell.h"

#include "core/text.h"

namespace exchange {

// An Unusable cell is not blank, so its error gets reported.
bool Cell::isBlank() const
{
    return kind == Kind::Empty || (kind == Kind::Text && core::trimSpaces(text).isEmpty());
}

// There is no zero digit, hence the n - 1: 25 gives "Z", 26 "AA", 27 "AB".
QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace exchange
