#pragma once

#include "db/connection.h"

#include <QString>
#include <QVariantList>

namespace db {

// What became of a change sent to a stored procedure.
struct CommandOutcome
{
    enum class Kind {
        Accepted, // the status row's code is 0, negative or empty
        Refused, // the code is greater than 0; `message` is the database's reason
        Failed, // the database could not be asked or gave no status row; `message` says why
        AnswerLost, // the connection broke while it ran: it may or may not have been carried out
    };
    Kind kind = Kind::Failed;
    QString message;
    qint32 id = 0; // position 0 of the status row
    qint32 code = 0; // position 1: which refusal, for a dialog that answers some itself
};

// Calls the procedure with its parameters bound in order and reads its status
// row: position 1 the code, position 2 the message.
CommandOutcome executeCommand(const Connection& connection, const QString& procedure, const QVariantList& params);

} // namespace db
