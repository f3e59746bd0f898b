#pragma once

#include <QString>

namespace db {

class Connection;

// The database session of the user logged in through this program. The login
// answers its secret; the program keeps it only in this process's memory and
// presents it on every connection it opens, and the database accepts a change
// only over a connection that presented the session of the acting user.
// Everything here runs on the user-interface thread.
namespace session {

// The secret of the session; empty when nobody is logged in. It is never
// sent to the database again: a connection presents the session by a proof
// (db/proof.h).
QString secret();

// The secret of the session from now on; an empty one means none.
void setSecret(const QString& secret);
void clearSecret();

// Presents the session on one open connection, when somebody is logged in.
// A refusal is left to the changes that follow, which the database refuses.
void presentOn(const Connection& connection);

// Presents the session on every open db::Connection of the program.
void presentOnOpenConnections();

// After an accepted login: ends the previous session in the database through
// `via`, keeps the new secret and presents it on every open connection.
void begin(const Connection& via, const QString& secret);

// Logout and the end of the program: ends the session in the database over a
// connection of its own and forgets the secret. An unreachable database only
// leaves the session to end by itself when it has been idle long enough.
void end(const QString& connectionString);

// The open connections a new login must reach; db::Connection registers
// itself when it opens and leaves when it is destroyed.
void track(Connection* connection);
void untrack(Connection* connection);

} // namespace session

} // namespace db
