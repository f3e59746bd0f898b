#include "login.h"

#include "core/numbers.h"
#include "db/query.h"
#include "db/row.h"
#include "db/schema_version.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

LoginAnswer registerUser(const Connection& connection, const QString& login, const QString& password)
{
    LoginAnswer answer;
    // Before the password is sent: whether this program can work with the
    // database. The login itself refuses a program the database no longer
    // serves, in the database's words, which name both versions.
    const SchemaVersion schema = readSchemaVersion(connection);
    QVariantList params { login, password };
    switch (schema.state) {
    case SchemaVersion::State::Unreadable:
        answer.message = schema.problem;
        return answer;
    case SchemaVersion::State::Missing:
        answer.message = missingSchemaVersionText(programSchemaVersion());
        return answer;
    case SchemaVersion::State::Recorded:
        params.append(programSchemaVersion());
        break;
    case SchemaVersion::State::NotChecked:
        break;
    }
    const QueryResult result = callProcedure(connection, u"Proc_USER_REGISTRATION"_s, params);
    if (!result.ok) {
        answer.message = result.error;
        return answer;
    }
    if (result.rows.rowCount() == 0 || result.rows.columnCount() < 5) {
        answer.message = u"База данных не вернула ответ на регистрацию."_s;
        return answer;
    }
    const Row row(result.rows, 0);
    answer.accepted = row.number(3) <= 0.0;
    if (!answer.accepted) {
        answer.message = row.text(4);
        return answer;
    }
    answer.userId = row.int32(0);
    answer.caption = row.text(1);
    answer.session = result.rows.columnCount() > 5 ? row.text(5) : QString();
    // A level that does not fit is no level the program knows: nothing opens.
    answer.access = core::toInt16(row.number(2)).value_or(qint16(-1));
    return answer;
}

} // namespace db
