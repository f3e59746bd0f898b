/*
 * Builds SQL fragments for periods and their order around a column spliced in as given, one form
 * for SQL Server and one for every other DBMS.
 */
#include "period.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

bool isSqlServer(const Connection& connection)
{
    return connection.dbmsType() == QSqlDriver::MSSqlServer;
}

} // namespace

QString periodCondition(const Connection& connection, const QString& column)
{
    const QString text
        = isSqlServer(connection) ? u"CONVERT(varchar(19), "_s + column + u", 120)"_s : u"dbo.dt19("_s + column + u')';
    return u"("_s + text + u" >= ?) AND ("_s + text + u" <= ?)"_s;
}

QString newestFirstOrder(const Connection& connection, const QString& column)
{
    if (isSqlServer(connection))
        return column + u" DESC"_s;
    // The text stops at whole seconds, so the column itself orders the rows within one second.
    return u"dbo.dt19("_s + column + u") DESC, "_s + column + u" DESC"_s;
}

} // namespace db
