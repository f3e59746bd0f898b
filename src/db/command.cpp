/*
 * Calls a stored procedure and sorts its answer into an outcome. A failed call keeps the default
 * kind, Failed, unless the connection broke while it ran; otherwise the first row decides.
 */
#include "command.h"

#include "db/query.h"
#include "db/row.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

CommandOutcome executeCommand(const Connection& connection, const QString& procedure, const QVariantList& params)
{
    const QueryResult answer = callProcedure(connection, procedure, params);
    CommandOutcome outcome;
    if (!answer.ok) {
        if (answer.answerLost)
            outcome.kind = CommandOutcome::Kind::AnswerLost;
        outcome.message = answer.error;
        return outcome;
    }
    // Positions 0 to 2 are read below, so a narrower answer counts as no answer.
    if (answer.rows.rowCount() == 0 || answer.rows.columnCount() < 3) {
        outcome.message = u"База данных не вернула ответ на команду "_s + procedure + u'.';
        return outcome;
    }
    const Row row(answer.rows, 0);
    outcome.id = row.int32(0);
    outcome.code = row.int32(1);
    // A code of 3 is a refusal; 0 or -1 is an acceptance and leaves the message empty.
    if (row.number(1) > 0.0) {
        outcome.kind = CommandOutcome::Kind::Refused;
        outcome.message = row.text(2);
    } else {
        outcome.kind = CommandOutcome::Kind::Accepted;
    }
    return outcome;
}

} // namespace db
