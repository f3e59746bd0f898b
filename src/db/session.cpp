#include "session.h"

#include "db/cells.h"
#include "db/command.h"
#include "db/connection.h"
#include "db/proof.h"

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

// Ends the session presented on the connection.
void endInDatabase(const Connection& via)
{
    executeCommand(via, u"Proc_USER_LOGOUT"_s, {});
}

} // namespace

QString secret()
{
    return secretInMemory();
}

void setSecret(const QString& secret)
{
    secretInMemory() = secret;
}

void clearSecret()
{
    secretInMemory().clear();
}

void presentOn(const Connection& connection)
{
    if (!secretInMemory().isEmpty())
        proveOn(connection, u"Proc_USER_SESSION"_s, secretInMemory());
}

void presentOnOpenConnections()
{
    for (Connection* connection : openConnections()) {
        if (connection->isOpen())
            presentOn(*connection);
    }
}

void begin(const Connection& via, const QString& secret)
{
    if (!secretInMemory().isEmpty())
        endInDatabase(via);
    setSecret(secret);
    presentOnOpenConnections();
}

void end(const QString& connectionString)
{
    if (secretInMemory().isEmpty())
        return;
    {
        // opening presents the session that this connection then ends
        Connection connection;
        if (connection.open(connectionString))
            endInDatabase(connection);
    }
    clearSecret();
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
