#pragma once

#include "app/installation.h"

#include <QTextStream>

#include <optional>

namespace app {

// What an administrator runs to see whether a workstation is ready: starts
// as the program would (its folder, its settings file, created when missing)
// and prints what it finds: the settings, the report program, the templates,
// Qt's translations and the database driver, and whether the database
// answers. 0 when everything the program needs is there, otherwise 1.
// Needs the application object with the translation installed.
int checkInstallation(const std::optional<ReportFolders>& installed, QTextStream& out);

} // namespace app
