#include "connection_string.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace db {

QString odbcConnectionString(const QString& settingsLine3)
{
    static const QRegularExpression ends(u"^[\\s;]+|[\\s;]+$"_s);
    static const QRegularExpression passedAsItIs(u"DRIVER=|SERVER="_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leadingDsn(u"^DSN\\s*=\\s*"_s, QRegularExpression::CaseInsensitiveOption);
    QString text = settingsLine3;
    text.remove(ends);
    if (text.contains(passedAsItIs))
        return text;
    return text.remove(leadingDsn);
}

} // namespace db
