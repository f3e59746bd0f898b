#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// The libpq connection that lists stream their rows over on PostgreSQL, made
// from the same ODBC data source as every other connection of the program.
namespace db::pq {

// libpq's keywords and their values, in the order libpq takes them (a later
// one wins).
using Parameters = QList<QPair<QByteArray, QByteArray>>;

// The libpq parameters of line 3 of the settings file: the host, port,
// database, user, password (or none, so that ~/.pgpass serves), SSL mode,
// psqlODBC's keepalive settings and the extra libpq options ("pqopt", with
// those of linkWatchAttribute) of the data source, read through the driver
// manager's own profile functions, or of the attributes of a driver string,
// which win over the data source's. Empty with `error` set when the extra
// options cannot be read.
Parameters connectionParameters(const QString& settingsLine3, QString& error);

// The attribute that the ODBC connection string of line 3 ends with: the
// libpq options ("pqopt") of line 3 or its data source, after those that
// every connection of the program asks for so that a server that stops
// answering is noticed (TCP keepalives and a user timeout, about 12 s for a
// connection that waits, 10 s for one whose data goes unacknowledged). Empty
// when the given options cannot be put in braces. `driverManagerText` is the
// text as the driver manager gets it, before this attribute.
QString linkWatchAttribute(const QString& driverManagerText);

// The parameters as the two null-ended arrays that libpq's *Params connect
// functions take; they point into `parameters`, which must outlive them.
struct ConnectArrays
{
    explicit ConnectArrays(const Parameters& parameters);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
};

} // namespace db::pq
