#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace db {

class Connection;
struct QueryResult;

// A broken connection is a normal event: the next action on it opens it anew,
// presents the session again (Connection::reopen) and goes on. A read may be
// repeated on the new connection; a command never is, since its answer may
// have been lost after the database carried it out.
namespace reconnect {

// "Связь с базой данных потеряна и восстановлена"
QString restoredText();
// The server cannot be reached and nothing was sent to it.
QString unreachableText();
// A command's answer was lost: it may or may not have been carried out.
QString answerLostText(bool restored);

// A list whose fetch broke after rows came: they stay, the next refresh
// opens the connection anew.
QString fetchBrokenText();

// Whether the driver knows that the connection to the server is gone.
bool isLost(const QSqlDatabase& database);

using Attempt = std::function<QueryResult()>;

// Runs the read; when it fails because the connection was lost, opens the
// connection anew and runs it once more.
QueryResult read(const Connection& connection, const Attempt& attempt);

// Runs the command once. A connection found lost before it is sent is opened
// anew first; when the connection is lost while the command runs, the result
// says that its answer was lost (QueryResult::answerLost).
QueryResult command(const Connection& connection, const Attempt& attempt);

} // namespace reconnect

} // namespace db
