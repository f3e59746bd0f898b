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
// database, user, password (or none, so that ~/.pgpass serves), SSL mode and
// the extra libpq options ("pqopt") of the data source, read through the
// driver manager's own profile functions, or of the attributes of a driver
// string, which win over the data source's. Empty with `error` set when the
// extra options cannot be read.
Parameters connectionParameters(const QString& settingsLine3, QString& error);

// The parameters as the two null-ended arrays that libpq's *Params connect
// functions take; they point into `parameters`, which must outlive them.
struct ConnectArrays
{
    explicit ConnectArrays(const Parameters& parameters);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
};

} // namespace db::pq
