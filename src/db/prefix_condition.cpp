#include "prefix_condition.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

QString prefixCondition(const QString& column)
{
    return u"LEFT("_s + column + u", ?) = ? AND "_s + column + u" LIKE ? ESCAPE '\\'"_s;
}

QVariantList prefixParams(const QString& typed)
{
    // The characters that LIKE reads as wildcards on either DBMS stand for
    // themselves.
    QString pattern;
    pattern.reserve(typed.size() + 1);
    for (const QChar c : typed) {
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return { qint32(typed.size()), typed, pattern };
}

} // namespace db
