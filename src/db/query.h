#pragma once

#include "db/connection.h"
#include "db/row_store.h"

#include <QString>
#include <QVariantList>

namespace db {

// The answer to a query or a command; `error` holds the driver's text when
// the database could not be asked or refused the statement itself.
struct QueryResult
{
    bool ok = false;
    RowStore rows;
    QString error;
    // A command whose connection broke while it ran: it may or may not have
    // been carried out.
    bool answerLost = false;
};

// Runs a query on the connection with its outside values bound in order and
// fetches every row at once. For single records; lists use ListFetch. A read
// that fails because the connection was lost is repeated once on the
// connection opened anew.
QueryResult runQuery(const Connection& connection, const QString& sql, const QVariantList& params = {});

// Calls dbo.<procedure> through the ODBC call escape with bound parameters in
// order and fetches its answer. Never repeated by itself.
QueryResult callProcedure(const Connection& connection, const QString& procedure, const QVariantList& params);

// "Нет соединения с базой данных SQL!"
QString noConnectionText();

// What a command or query refused for a lock or statement timeout tells:
// the database was busy, nothing was done.
QString busyDatabaseText();

// That text after a failed open of the connection, with below it the data
// source (line 3 of the settings, without a password) and the driver's own
// message; written to the log as well.
QString noConnectionReport(const Connection& connection, const QString& connectionString);

// Why the outside values cannot be bound (a text with control characters or
// broken Unicode), or an empty text. Every query and command asks it first.
QString boundValuesProblem(const QVariantList& params);

} // namespace db
