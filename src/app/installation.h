#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Where an installed program finds what its package puts beside it:
// <prefix>/bin/veks, <prefix>/bin/veks-report, <prefix>/share/veks/reports.
QString installedTemplatesFolder(const QString& executableFolder);

// The user's own folder of the program (~/.config/veks).
QString userFolder();

// The user's folder made the current folder, created when missing; a
// settings file that an older version kept in ~/.local/share/veks is moved
// there first. An empty text, or why it could not be.
QString enterUserFolder();

// The folder whose settings the installation check reads, which creates and
// moves nothing: the user's folder, or the old one while it still holds the
// settings file.
QString userFolderToCheck();

// The report folders that a settings file created in the user's folder
// names: the folder of the running program, which holds the report program,
// and the installed templates.
struct ReportFolders
{
    QString toolDir;
    QString templateDir;
    // Looked in first: the user's templates (~/.config/veks/reports), then
    // the site's (/etc/veks/reports for a program in /usr/bin, else etc/
    // under its prefix), which upgrades of the package keep.
    QStringList siteTemplateDirs;
};
ReportFolders installedReportFolders(const QString& executableFolder);

} // namespace app
