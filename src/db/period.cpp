#include "period.h"

#include <QSqlDriver>

using namespace Qt::Literals::StringLiterals;

namespace db {

QString periodCondition(const Connection& connection, const QString& column)
{
    const QSqlDriver* driver = connection.database().driver();
    const bool sqlServer = driver && driver->dbmsType() == QSqlDriver::MSSqlServer;
    const QString text = sqlServer ? u"CONVERT(varchar(19), "_s + column + u", 120)"_s : u"dbo.dt19("_s + column + u')';
    return u"("_s + text + u" >= ?) AND ("_s + text + u" <= ?)"_s;
}

} // namespace db
