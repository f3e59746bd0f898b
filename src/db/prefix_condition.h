#pragma once

#include <QString>
#include <QVariantList>

namespace db {

// The condition that a text column begins with a typed text: its first n
// characters, n being the typed text's length, equal the text, with n and the
// text bound as the next two parameters; and the same as a LIKE pattern bound
// as the third, which an index on the column serves instead of reading every
// row.
QString prefixCondition(const QString& column);

// The three values of that condition for the typed text.
QVariantList prefixParams(const QString& typed);

} // namespace db
