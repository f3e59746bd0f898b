#pragma once

#include <QString>

namespace core {

// Keeps a process that holds a password or a session's secret from being
// dumped: no core file, and no ptrace by the same user (Linux). Called first
// thing in main().
void forbidCoreDumps();

// Overwrites the characters of a text that held a password, then empties it,
// so that the freed memory no longer holds them.
void wipe(QString& text);

} // namespace core
