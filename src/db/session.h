#pragma once

#include <QString>

#include <vector>

namespace db {

class Connection;

// The database session of the user logged in through this program. The login
// answers its secret; the program keeps it only in this object, which main()
// owns, and presents it on every connection opened with it, and the database
// accepts a change only over a connection that presented the session of the
// acting user. Everything here runs on the user-interface thread.
class Session
{
public:
    Session() = default;
    // The connections still open go on without a session to present.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The secret of the session; empty when nobody is logged in. It is never
    // sent to the database again: a connection presents the session by a
    // proof (db/proof.h).
    const QString& secret() const { return m_secret; }

    // Forgets the secret without ending the session in the database.
    void clear();

    // Presents the session on one open connection, when somebody is logged
    // in. A refusal is left to the changes that follow, which the database
    // refuses.
    void presentOn(const Connection& connection) const;

    // After an accepted login: ends the previous session in the database
    // through `via`, keeps the new secret and presents it on every open
    // connection of this session.
    void begin(const Connection& via, const QString& secret);

    // Logout and the end of the program: ends the session in the database
    // over a connection of its own and forgets the secret. An unreachable
    // database only leaves the session to end by itself when it has been
    // idle long enough.
    void end(const QString& connectionString);

private:
    // The open connections a new login must reach: a connection joins when it
    // opens and leaves when it is destroyed.
    friend class Connection;
    void track(Connection* connection);
    void untrack(Connection* connection);

    QString m_secret;
    std::vector<Connection*> m_connections;
};

} // namespace db
