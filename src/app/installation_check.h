#pragma once

#include "app/installation.h"

#include <QTextStream>

#include <optional>

namespace app {

// What an administrator runs to see whether a workstation is ready: reads
// the settings of a start in `folder` as the program would, and prints what
// it finds: the settings, the report program, the templates, Qt's
// translations, the database driver and whether the database answers (the
// driver's message when it does not). It creates no file. 0 when everything
// the program needs is there and the database answers, otherwise 1. Needs
// the application object with the translation installed.
int checkInstallation(const QString& folder, const std::optional<ReportFolders>& installed, QTextStream& out);

} // namespace app
