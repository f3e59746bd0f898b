/*
 * Holds the login secret and raw pointers to the open connections, so that a new login reaches
 * those already open. begin() ends the previous session, stores the new secret and proves it on
 * each of them; end() logs out over a temporary connection. Connections enter and leave the list
 * through track() and untrack().
 */
#include "session.h"

#include "db/command.h"
#include "db/connection.h"
#include "db/proof.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Ends the session presented on the connection.
void endInDatabase(const Connection& via)
{
    executeCommand(via, u"Proc_USER_LOGOUT"_s, {});
}

} // namespace

Session::~Session()
{
    // A connection that outlives this object is left with a null pointer instead of a dangling
    // one.
    for (Connection* connection : m_connections)
        connection->m_session = nullptr;
}

void Session::clear()
{
    m_secret.clear();
}

void Session::presentOn(const Connection& connection) const
{
    if (!m_secret.isEmpty())
        proveOn(connection, u"Proc_USER_SESSION"_s, m_secret);
}

void Session::begin(const Connection& via, const QString& secret)
{
    // Must come before the new secret is presented, because the logout ends the session that `via`
    // has presented so far.
    if (!m_secret.isEmpty())
        endInDatabase(via);
    m_secret = secret;
    for (const Connection* connection : m_connections) {
        if (connection->isOpen())
            presentOn(*connection);
    }
}

void Session::end(const QString& connectionString)
{
    if (m_secret.isEmpty())
        return;
    {
        // opening presents the session that this connection then ends
        Connection connection(*this);
        if (connection.open(connectionString))
            endInDatabase(connection);
    }
    // Comes last, since the connection opened above needs the secret to present the session.
    clear();
}

void Session::track(Connection* connection)
{
    // A connection that is tracked again stays listed once.
    if (std::find(m_connections.begin(), m_connections.end(), connection) == m_connections.end())
        m_connections.push_back(connection);
}

void Session::untrack(Connection* connection)
{
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection), m_connections.end());
}

} // namespace db
