#pragma once

#include <QString>

namespace app {

// Where an installed program finds what its package puts beside it:
// <prefix>/bin/veks, <prefix>/bin/veks-report, <prefix>/share/veks/reports.
QString installedTemplatesFolder(const QString& executableFolder);

// The user's own folder of the program (~/.local/share/veks), made the
// current folder, created when missing; an empty text, or why it could not be.
QString enterUserFolder();

// The report folders that a settings file created in the user's folder
// names: the folder of the running program, which holds the report program,
// and the installed templates.
struct ReportFolders
{
    QString toolDir;
    QString templateDir;
};
ReportFolders installedReportFolders(const QString& executableFolder);

} // namespace app
