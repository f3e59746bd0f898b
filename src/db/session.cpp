#include "session.h"

#include "db/cells.h"
#include "db/command.h"
#include "db/connection.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace db::session {

namespace {

QString& secretInMemory()
{
    static QString secret;
    return secret;
}

std::vector<Connection*>& openConnections()
{
    static std::vector<Connection*> connections;
    return connections;
}

void endInDatabase(const Connection& via, const QString& secret)
{
    if (!secret.isEmpty())
        executeCommand(via, u"Proc_USER_LOGOUT"_s, { secret });
}

} // namespace

std::optional<Presentation> presentation()
{
    if (secretInMemory().isEmpty())
        return std::nullopt;
    return Presentation { u"{call dbo.Proc_USER_SESSION(?)}"_s, secretInMemory() };
}

void setSecret(const QString& secret)
{
    secretInMemory() = secret;
}

void clearSecret()
{
    secretInMemory().clear();
}

void presentOn(const QSqlDatabase& database)
{
    const std::optional<Presentation> present = presentation();
    if (!present)
        return;
    QSqlQuery query(database);
    prepareAndExec(query, present->statement, { present->secret });
}

void presentOnOpenConnections()
{
    for (Connection* connection : openConnections()) {
        if (connection->isOpen())
            presentOn(connection->database());
    }
}

void begin(const Connection& via, const QString& secret)
{
    endInDatabase(via, secretInMemory());
    setSecret(secret);
    presentOnOpenConnections();
}

void end(const QString& connectionString)
{
    const QString secret = secretInMemory();
    clearSecret();
    if (secret.isEmpty())
        return;
    Connection connection;
    if (connection.open(connectionString))
        endInDatabase(connection, secret);
}

void track(Connection* connection)
{
    std::vector<Connection*>& connections = openConnections();
    if (std::find(connections.begin(), connections.end(), connection) == connections.end())
        connections.push_back(connection);
}

void untrack(Connection* connection)
{
    std::vector<Connection*>& connections = openConnections();
    connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
}

} // namespace db::session
