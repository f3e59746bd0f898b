#pragma once

#include "db/connection.h"
#include "db/query.h"

#include <functional>

namespace db {

// How long a statement runs before the busy cursor shows.
inline constexpr int busyCursorDelayMs = 300;

// Runs `statement` on the connection from a thread of its own while the
// window's thread goes on with its event loop, taking no user input: the
// windows repaint while the statement waits on a lock, and the busy cursor
// shows once it has run busyCursorDelayMs. Called off the window's thread,
// it just runs the statement.
QueryResult whileRepainting(const Connection& connection, const std::function<QueryResult()>& statement);

// Whether a statement of the connection runs beside the window's event loop
// now: until it is done, the connection takes nothing else from that thread.
bool isWaitingOn(const Connection& connection);

} // namespace db
