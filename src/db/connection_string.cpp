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
// log show. psqlODBC's own logs stay off, whatever its driver entry says
// (Debian's odbcinst.ini turns on CommLog): they would hold every statement
// and its values in a file others may read. The driver takes the last
// mention of an attribute. The libpq options that notice a server gone
// silent come last (pq_parameters.h).
QString odbcConnectionString(const QString& settingsLine3)
{
    const QString given = givenConnectionString(settingsLine3);
    return given + u";UseServerSidePrepare=1;CommLog=0;Debug=0"_s
        + pq::linkWatchAttribute(namesDriverOrServer(given) ? given : u"DSN="_s + given);
}

QString driverManagerConnectionString(const QString& settingsLine3)
{
    const QString text = odbcConnectionString(settingsLine3);
    return namesDriverOrServer(text) ? text : u"DSN="_s + text;
}

namespace {

// The attributes of an ODBC connection string, each as written ("Key=value"),
// a value in braces read whole: "{ab;c}" is one value, "}}" a brace within it.
QStringList odbcAttributes(const QString& text)
{
    QStringList attributes;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype start = at;
        while (at < text.size() && text[at] != u'=' && text[at] != u';')
            ++at;
        if (at < text.size() && text[at] == u'=') {
            ++at;
            while (at < text.size() && text[at] == u' ')
                ++at;
            if (at < text.size() && text[at] == u'{') {
                for (++at; at < text.size(); ++at) {
                    if (text[at] == u'}') {
                        if (at + 1 < text.size() && text[at + 1] == u'}')
                            ++at;
                        else
                            break;
                    }
                }
            }
            while (at < text.size() && text[at] != u';')
                ++at;
        }
        attributes.append(text.mid(start, at - start));
        ++at; // the semicolon
    }
    return attributes;
}

// libpq's options of "pqopt" without those that hold a password: the
// options are "key=value" separated by blanks, a value in single quotes
// read whole, with backslash escapes.
QString withoutPqPasswords(const QString& options)
{
    static const QRegularExpression passwordKey(u"^(ssl)?password$"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    qsizetype at = 0;
    while (at < options.size()) {
        while (at < options.size() && options[at].isSpace())
            ++at;
        if (at == options.size())
            break;
        const qsizetype start = at;
        while (at < options.size() && options[at] != u'=' && !options[at].isSpace())
            ++at;
        const QString key = options.mid(start, at - start);
        while (at < options.size() && (options[at].isSpace() || options[at] == u'='))
            ++at;
        if (at < options.size() && options[at] == u'\'') {
            for (++at; at < options.size() && options[at] != u'\''; ++at) {
                if (options[at] == u'\\')
                    ++at;
            }
            ++at;
        } else {
            while (at < options.size() && !options[at].isSpace())
                ++at;
        }
        if (!key.contains(passwordKey))
            kept.append(options.mid(start, at - start).trimmed());
    }
    return kept.join(u' ');
}

} // namespace

QString shownConnectionString(const QString& settingsLine3)
{
    static const QRegularExpression password(u"^\\s*(PWD|PASSWORD)\\s*="_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pqopt(u"^\\s*PQOPT\\s*=\\s*"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList shown;
    for (const QString& attribute : odbcAttributes(givenConnectionString(settingsLine3))) {
        if (attribute.contains(password))
            continue;
        const QRegularExpressionMatch options = pqopt.match(attribute);
        if (!options.hasMatch()) {
            shown.append(attribute);
            continue;
        }
        QString value = attribute.mid(options.capturedLength()).trimmed();
        const bool braced = value.startsWith(u'{') && value.endsWith(u'}');
        if (braced)
            value = value.mid(1, value.size() - 2).replace(u"}}"_s, u"}"_s);
        value = withoutPqPasswords(value);
        shown.append(options.captured(0).trimmed() + (braced ? u'{' + value.replace(u"}"_s, u"}}"_s) + u'}' : value));
    }
    return shown.join(u';');
}

} // namespace db
