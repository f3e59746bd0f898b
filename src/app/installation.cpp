/*
 * Works out the folders of an installed program: the user's own from QStandardPaths, the others
 * from the place of the executable. enterUserFolder() prepares the user's folder for a start,
 * while userFolderToCheck() only looks; both ask oldSettingsFile() whether the old folder still
 * counts. QStandardPaths builds the application's name into its paths, so the name must be set
 * before these functions are called.
 */
#include "installation.h"

#include "core/event_log.h"
#include "core/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace app {

namespace {

const QString settingsFileName = u"Project_VEKS.INI"_s;

// Where versions before ~/.config/veks kept the user's settings file.
QString oldUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// A settings file of the old folder, when the new one has none yet.
QString oldSettingsFile(const QString& folder)
{
    // A file in the new folder wins, whatever the old one holds; the empty result then means that
    // there is nothing to move.
    if (!core::findSettingsFile(folder, settingsFileName).isEmpty())
        return {};
    return core::findSettingsFile(oldUserFolder(), settingsFileName);
}

} // namespace

QString installedTemplatesFolder(const QString& executableFolder)
{
    // cleanPath() resolves the ".." in the text alone: /usr/bin gives /usr/share/veks/reports.
    return QDir::cleanPath(executableFolder + u"/../share/veks/reports"_s);
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString enterUserFolder()
{
    const QString folder = userFolder();
    if (folder.isEmpty())
        return u"The user's folder of the program is not known (no home folder)."_s;
    if (!QDir().mkpath(folder))
        return u"Cannot create the folder "_s + folder + u'.';
    // The move comes before the settings are read; otherwise the start would find no file in the
    // new folder and create one with start values.
    if (const QString old = oldSettingsFile(folder); !old.isEmpty()) {
        const QString moved = folder + u'/' + QFileInfo(old).fileName();
        if (QFile::rename(old, moved))
            core::eventlog::write(u"settings file moved from "_s + old + u" to "_s + moved);
    }
    if (!QDir::setCurrent(folder))
        return u"Cannot work in the folder "_s + folder + u'.';
    return {};
}

QString userFolderToCheck()
{
    const QString folder = userFolder();
    const QString old = oldSettingsFile(folder);
    return old.isEmpty() ? folder : QFileInfo(old).path();
}

ReportFolders installedReportFolders(const QString& executableFolder)
{
    // As the package installs them: <root>/usr/bin and <root>/etc.
    const QString prefix = QDir::cleanPath(executableFolder + u"/.."_s);
    // For /usr/bin the prefix is /usr; without its last four characters it is empty, which leaves
    // /etc. For /opt/veks/bin the result is /opt/veks/etc.
    const QString etc = prefix.endsWith(u"/usr") ? prefix.chopped(4) + u"/etc"_s : prefix + u"/etc"_s;
    return { QDir::cleanPath(executableFolder), installedTemplatesFolder(executableFolder),
        { userFolder() + u"/reports"_s, etc + u"/veks/reports"_s } };
}

} // namespace app
