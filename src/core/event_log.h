#pragma once

#include <QString>

// The log an administrator reads: one line per event of the program and the
// report program, in $XDG_STATE_HOME/veks/veks.log (~/.local/state/veks by
// default). Past 1 MB the file becomes veks.log.1, replacing the older one,
// so the log never takes more than about 2 MB. Callers never pass a
// password, a session secret or a key.
namespace core::eventlog {

// The log file's path.
QString filePath();

// Appends "<local time> <program>[<pid>] <text>"; a log that cannot be
// written is skipped without a word, as the program goes on without it.
void write(const QString& text);

} // namespace core::eventlog
