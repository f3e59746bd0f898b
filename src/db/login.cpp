#include "login.h"

#include "core/numbers.h"
#include "db/query.h"
#include "db/values.h"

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
    answer.answered = true;
    const QVariantList& row = result.rows.rows.constFirst();
    answer.accepted = number(row.at(3)) <= 0.0;
    if (!answer.accepted) {
        answer.message = text(row.at(4));
        return answer;
    }
    answer.userId = int32(row.at(0));
    answer.caption = text(row.at(1));
    answer.session = row.size() > 5 ? text(row.at(5)) : QString();
    // A level that does not fit is no level the program knows: nothing opens.
    answer.access = core::toInt16(number(row.at(2))).value_or(qint16(-1));
    return answer;
}

} // namespace db
