/*
 * Turns the ODBC connection text of the settings into keyword and value pairs for libpq. The text
 * is split into attributes; each keyword is looked up among them and then, when a DSN is given
 * without a driver, in odbc.ini; the extra options and the client encoding follow. The order
 * matters, because libpq lets a later pair override an earlier one. ConnectArrays then lends the
 * pairs to libpq as plain pointers.
 */
#include "pq_parameters.h"

#include "db/connection_string.h"

#include <QHash>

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

const QList<Attribute>& attributes()
{
    static const QList<Attribute> list {
        { "host", { u"servername"_s, u"server"_s } },
        { "port", { u"port"_s } },
        { "dbname", { u"database"_s, u"db"_s } },
        { "user", { u"username"_s, u"uid"_s, u"user"_s } },
        { "password", { u"password"_s, u"pwd"_s } },
        { "sslmode", { u"sslmode"_s } },
    };
    return list;
}

// The attributes of an ODBC connection string (Key=value;Key={value; with
// semicolons}), by lower-case name.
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
        // In PWD={a;b};Port=5433 the equals sign is at 3 and the closing brace at 8, so the value
        // is the three characters from 5, a;b; the semicolon after the brace is at 9 and the next
        // name starts at 10. A braced value keeps its spaces, a plain one is trimmed.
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
        // Of several attributes with one name the first counts.
        if (!name.isEmpty() && !found.contains(name))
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

} // namespace

Parameters connectionParameters(const QString& settingsLine3, QString& error)
{
    const QHash<QString, QString> given = stringAttributes(driverManagerConnectionString(settingsLine3));
    const QString dataSource = given.contains(u"driver"_s) ? QString() : given.value(u"dsn"_s);
    auto value = [&](const QList<QString>& names) {
        for (const QString& name : names) {
            // An attribute given empty still counts as given: with DSN=x;PWD= the password stays
            // out even if odbc.ini holds one.
            if (given.contains(name))
                return given.value(name);
        }
        if (!dataSource.isEmpty()) {
            for (const QString& name : names) {
                if (const QString found = dataSourceValue(dataSource, name); !found.isEmpty())
                    return found;
            }
        }
        return QString();
    };
    Parameters parameters;
    for (const Attribute& attribute : attributes()) {
        if (const QString found = value(attribute.names); !found.isEmpty())
            parameters.append({ QByteArray(attribute.keyword), found.toUtf8() });
    }
    if (const QString options = value({ u"pqopt"_s }); !options.isEmpty() && !appendOptions(options, parameters, error))
        return {};
    // Last, so that the extra options cannot change it: the stream sends and reads its texts as
    // UTF-8.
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
