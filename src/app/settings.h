#pragma once

#include "app/installation.h"

#include <QString>

#include <optional>

class Module1;

namespace app {

// Reads the settings file of the start-up folder into the shared state, or
// creates it from the current values when there is none. A file that is
// present is never written. Empty, or why the file present was not read (a
// file too large to be one); the values are then the current ones.
QString loadSettings(Module1& state);

// The state of a start in the current folder: the defaults, the installed
// report folders where the program works in the user's folder, then the
// settings file. Empty, or why the settings file was not read.
QString startInCurrentFolder(Module1& state, const std::optional<ReportFolders>& installed);

// The same state for a start in `folder`, without creating a missing
// settings file (the installation check writes nothing).
QString readStartState(Module1& state, const QString& folder, const std::optional<ReportFolders>& installed);

} // namespace app
