/*
 * Turns the first row of the login procedure's result into a LoginAnswer; a failed call, a missing
 * row or a refusal leaves `accepted` false and returns before the user's fields are filled in.
 */
#include "login.h"

#include "core/numbers.h"
#include "db/query.h"
#include "db/row.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

LoginAnswer registerUser(const Connection& connection, const QString& login, const QString& password)
{
    LoginAnswer answer;
    const QueryResult result = callProcedure(connection, u"Proc_USER_REGISTRATION"_s, { login, password });
    if (!result.ok) {
        answer.message = result.error;
        return answer;
    }
    if (result.rows.rowCount() == 0 || result.rows.columnCount() < 5) {
        answer.message = u"База данных не вернула ответ на регистрацию."_s;
        return answer;
    }
    const Row row(result.rows, 0);
    // Zero or less means accepted; above zero, column 4 holds the text of the refusal.
    answer.accepted = row.number(3) <= 0.0;
    if (!answer.accepted) {
        answer.message = row.text(4);
        return answer;
    }
    answer.userId = row.int32(0);
    answer.caption = row.text(1);
    // The sixth column is optional: a five-column answer still logs in, with no session.
    answer.session = result.rows.columnCount() > 5 ? row.text(5) : QString();
    // A level that does not fit is no level the program knows: nothing opens.
    answer.access = core::toInt16(row.number(2)).value_or(qint16(-1));
    return answer;
}

} // namespace db
