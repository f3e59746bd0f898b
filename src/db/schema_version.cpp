/*
 * Asks a database which schema version it records and which oldest program version it still
 * serves. Two queries run in turn, the second only where the view exists, and each way out leaves
 * its own state in the answer.
 */
#include "schema_version.h"

#include "db/query.h"
#include "db/row.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

int programSchemaVersion()
{
    return VEKS_SCHEMA_VERSION;
}

SchemaVersion readSchemaVersion(const Connection& connection)
{
    // Starts as Unreadable, so the early returns after a failed query need only fill in `problem`.
    SchemaVersion answer;
    if (connection.dbmsType() != QSqlDriver::PostgreSQL) {
        answer.state = SchemaVersion::State::NotChecked;
        return answer;
    }
    // A database older than the versions has no such view: asked first, so
    // that the database logs no failed statement.
    const QueryResult exists
        = runQuery(connection, u"SELECT CASE WHEN to_regclass('dbo.v_schema_version') IS NULL THEN 0 ELSE 1 END"_s);
    if (!exists.ok || exists.rows.rowCount() != 1) {
        answer.problem = exists.error;
        return answer;
    }
    // to_regclass gives NULL for an unknown name instead of failing, and the CASE turns that into
    // 0.
    if (Row(exists.rows, 0).int32(0) == 0) {
        answer.state = SchemaVersion::State::Missing;
        return answer;
    }
    const QueryResult result = runQuery(connection, u"SELECT SV_VERSION, SV_SERVES FROM dbo.V_SCHEMA_VERSION"_s);
    if (!result.ok) {
        answer.problem = result.error;
        return answer;
    }
    // A view without a row means the same to the caller as no view at all.
    if (result.rows.rowCount() == 0 || result.rows.columnCount() < 2) {
        answer.state = SchemaVersion::State::Missing;
        return answer;
    }
    const Row row(result.rows, 0);
    answer.state = SchemaVersion::State::Recorded;
    answer.version = row.int32(0);
    answer.serves = row.int32(1);
    return answer;
}

QString missingSchemaVersionText(int program)
{
    return u"В базе данных не записана версия схемы: она не обновлена до версии %1, с которой работает эта "
           "программа. Базу данных нужно обновить: администратор запускает veks-central-db из пакета этой "
           "версии программы."_s.arg(program);
}

} // namespace db
