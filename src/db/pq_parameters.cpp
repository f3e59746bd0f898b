#include "pq_parameters.h"

#include "db/connection_string.h"

#include <QHash>
#include <QStringList>

#include <libpq-fe.h>
#include <odbcinst.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace db::pq {

namespace {

// Each libpq keyword and the names the ODBC driver reads it under, in the
// data source and in a connection string.
struct Attribute
{
    const char* keyword;
    // Tried from left to right, and the first name given wins: with both Username and UID in the
    // string, Username counts.
    QList<QString> names;
};

// psqlODBC's own keepalive settings (D1, D2 abbreviated); it refuses a
// libpq option that says otherwise.
const QList<QString> driverKeepaliveIdle { u"keepalivetime"_s, u"d1"_s };
const QList<QString> driverKeepaliveInterval { u"keepaliveinterval"_s, u"d2"_s };

const QList<Attribute>& attributes()
{
    static const QList<Attribute> list {
        { "host", { u"servername"_s, u"server"_s } },
        { "port", { u"port"_s } },
        { "dbname", { u"database"_s, u"db"_s } },
        { "user", { u"username"_s, u"uid"_s, u"user"_s } },
        { "password", { u"password"_s, u"pwd"_s } },
        { "sslmode", { u"sslmode"_s } },
        { "keepalives_idle", driverKeepaliveIdle },
        { "keepalives_interval", driverKeepaliveInterval },
    };
    return list;
}

// Every connection asks TCP to notice a server whose host or network is
// gone: an idle connection is probed after 5 s and given up after three
// unanswered probes 2 s apart; data the server has not acknowledged for
// 10 s ends the connection too. Without these the system's defaults wait
// about two hours, and the window with them.
const QStringList& linkWatch()
{
    static const QStringList options { u"keepalives=1"_s, u"keepalives_idle=5"_s, u"keepalives_interval=2"_s };
    return options;
}
const QStringList& linkTimeouts()
{
    static const QStringList options { u"keepalives_count=3"_s, u"tcp_user_timeout=10000"_s };
    return options;
}

// The attributes of an ODBC connection string (Key=value;Key={value; with
// semicolons}), by lower-case name, each as last mentioned.
QHash<QString, QString> stringAttributes(const QString& text)
{
    QHash<QString, QString> found;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype equals = text.indexOf(u'=', at);
        if (equals < 0)
            break;
        const QString name = text.mid(at, equals - at).trimmed().toLower();
        qsizetype end = 0;
        QString value;
        if (equals + 1 < text.size() && text.at(equals + 1) == u'{') {
            const qsizetype close = text.indexOf(u'}', equals + 2);
            end = close < 0 ? text.size() : close + 1;
            value = text.mid(equals + 2, (close < 0 ? text.size() : close) - equals - 2);
            const qsizetype semicolon = text.indexOf(u';', end);
            end = semicolon < 0 ? text.size() : semicolon;
        } else {
            const qsizetype semicolon = text.indexOf(u';', equals + 1);
            end = semicolon < 0 ? text.size() : semicolon;
            value = text.mid(equals + 1, end - equals - 1).trimmed();
        }
        // The driver takes the last mention of an attribute.
        if (!name.isEmpty())
            found.insert(name, value);
        at = end + 1;
    }
    return found;
}

// A value of the data source's section, as the driver manager reads it.
QString dataSourceValue(const QString& dataSource, const QString& name)
{
    char value[4096] = {};
    const QByteArray section = dataSource.toUtf8();
    const QByteArray key = name.toUtf8();
    const int length
        = SQLGetPrivateProfileString(section.constData(), key.constData(), "", value, int(sizeof value), "odbc.ini");
    // An absent key gives the empty default and so length 0, which the lookup takes as not found.
    return length > 0 ? QString::fromUtf8(value, length).trimmed() : QString();
}

// Appends the options of a libpq connection string ("sslrootcert=x
// keepalives=1"); false when libpq cannot read them.
bool appendOptions(const QString& options, Parameters& parameters, QString& error)
{
    char* message = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(options.toUtf8().constData(), &message), &PQconninfoFree);
    if (!parsed) {
        error = u"pqopt: "_s + (message ? QString::fromUtf8(message).trimmed() : u"out of memory"_s);
        PQfreemem(message);
        return false;
    }
    // The parsed array lists the options libpq knows and ends at a null keyword; an option that
    // the text does not name has no value. Both texts are copied, since the array is freed on
    // return.
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (option->val)
            parameters.append({ QByteArray(option->keyword), QByteArray(option->val) });
    }
    return true;
}

// The values of a driver manager's connection string: its attributes, else
// those of the data source it names.
class SourceValues
{
public:
    explicit SourceValues(const QString& driverManagerText)
        : m_given(stringAttributes(driverManagerText))
        , m_dataSource(m_given.contains(u"driver"_s) ? QString() : m_given.value(u"dsn"_s))
    {
    }

    QString value(const QList<QString>& names) const
    {
        for (const QString& name : names) {
            if (m_given.contains(name))
                return m_given.value(name);
        }
        if (!m_dataSource.isEmpty()) {
            for (const QString& name : names) {
                if (const QString found = dataSourceValue(m_dataSource, name); !found.isEmpty())
                    return found;
            }
        }
        return QString();
    }

private:
    QHash<QString, QString> m_given;
    QString m_dataSource;
};

} // namespace

QString linkWatchAttribute(const QString& driverManagerText)
{
    const SourceValues source(driverManagerText);
    const QString given = source.value({ u"pqopt"_s });
    // A value in braces ends at the first closing brace.
    if (given.contains(u'}'))
        return QString();
    QStringList options;
    if (source.value(driverKeepaliveIdle).isEmpty() && source.value(driverKeepaliveInterval).isEmpty())
        options += linkWatch();
    options += linkTimeouts();
    // libpq takes the last mention: the data source's own options win.
    if (!given.isEmpty())
        options.append(given);
    return u";pqopt={"_s + options.join(u' ') + u'}';
}

Parameters connectionParameters(const QString& settingsLine3, QString& error)
{
    const SourceValues source(driverManagerConnectionString(settingsLine3));
    Parameters parameters;
    for (const Attribute& attribute : attributes()) {
        const QString found = source.value(attribute.names);
        // psqlODBC's keepalive settings count when they are a number of seconds.
        const bool seconds = QByteArray(attribute.keyword).startsWith("keepalives_");
        if (!found.isEmpty() && (!seconds || found.toInt() > 0))
            parameters.append({ QByteArray(attribute.keyword), found.toUtf8() });
    }
    if (const QString options = source.value({ u"pqopt"_s });
        !options.isEmpty() && !appendOptions(options, parameters, error))
        return {};
    parameters.append({ QByteArray("client_encoding"), QByteArray("UTF8") });
    return parameters;
}

ConnectArrays::ConnectArrays(const Parameters& parameters)
{
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
}

} // namespace db::pq
