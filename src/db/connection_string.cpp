#include "connection_string.h"

#include "db/pq_parameters.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// The texts that QODBC passes to the driver manager as they are.
bool namesDriverOrServer(const QString& text)
{
    static const QRegularExpression driverOrServer(u"DRIVER=|SERVER="_s, QRegularExpression::CaseInsensitiveOption);
    return text.contains(driverOrServer);
}

// The line as QODBC takes it, before the attributes the program insists on.
QString givenConnectionString(const QString& settingsLine3)
{
    static const QRegularExpression ends(u"^[\\s;]+|[\\s;]+$"_s);
    static const QRegularExpression leadingDsn(u"^DSN\\s*=\\s*"_s, QRegularExpression::CaseInsensitiveOption);
    QString text = settingsLine3;
    text.remove(ends);
    if (!namesDriverOrServer(text))
        text.remove(leadingDsn);
    return text;
}

} // namespace

// Every statement reaches the server prepared, its values bound apart from
// its text, whatever the data source says: a password or a secret is then
// never part of a statement's text, which pg_stat_activity and the server's
// log show. The driver takes the last mention of an attribute. The libpq
// options that notice a server gone silent come last (pq_parameters.h).
QString odbcConnectionString(const QString& settingsLine3)
{
    const QString given = givenConnectionString(settingsLine3);
    return given + u";UseServerSidePrepare=1"_s
        + pq::linkWatchAttribute(namesDriverOrServer(given) ? given : u"DSN="_s + given);
}

QString driverManagerConnectionString(const QString& settingsLine3)
{
    const QString text = odbcConnectionString(settingsLine3);
    return namesDriverOrServer(text) ? text : u"DSN="_s + text;
}

QString shownConnectionString(const QString& settingsLine3)
{
    static const QRegularExpression password(u"^\\s*(PWD|PASSWORD)\\s*="_s, QRegularExpression::CaseInsensitiveOption);
    QStringList shown;
    for (const QString& attribute : givenConnectionString(settingsLine3).split(u';')) {
        if (!attribute.contains(password))
            shown.append(attribute);
    }
    return shown.join(u';');
}

} // namespace db
