/*
 * Builds the state of a start in layers, each laid over the one before: the reset values, the
 * installed report folders if given, then the settings file. startInCurrentFolder() and
 * readStartState() share that path through start() and differ in the folder and in whether a
 * missing file is created.
 */
#include "settings.h"

#include "core/settings_file.h"
#include "module1/module1.h"

#include <QDir>

namespace app {

namespace {

enum class WhenMissing { Create, Leave };

QString load(Module1& state, WhenMissing whenMissing)
{
    // Used in one of two ways: as the content of a new file, or as the values handed to the reader
    // of an existing one.
    const core::SettingsValues current { state.ReportToolDir, state.ReportDir, state.DbConnectionString };
    const QString found = core::findSettingsFile(state.AppDir, state.IniName);
    if (found.isEmpty()) {
        if (whenMissing == WhenMissing::Create)
            core::writeSettingsFile(state.IniPath, current);
        return {};
    }
    QString problem;
    const std::optional<core::SettingsValues> read = core::readSettingsFile(found, current, &problem);
    // The state is changed only after a successful read, so a file that was not read leaves all
    // three values as they were.
    if (!read)
        return problem;
    state.ReportToolDir = read->reportToolDir;
    state.ReportDir = read->reportDir;
    state.DbConnectionString = read->connectionString;
    return {};
}

QString start(
    Module1& state, const QString& folder, const std::optional<ReportFolders>& installed, WhenMissing whenMissing)
{
    state.reset(folder);
    // Set before load(), so that a newly created settings file already names these folders.
    if (installed) {
        state.ReportToolDir = installed->toolDir;
        state.ReportDir = installed->templateDir;
        state.SiteReportDirs = installed->siteTemplateDirs;
    }
    return load(state, whenMissing);
}

} // namespace

QString loadSettings(Module1& state)
{
    return load(state, WhenMissing::Create);
}

QString startInCurrentFolder(Module1& state, const std::optional<ReportFolders>& installed)
{
    return start(state, QDir::currentPath(), installed, WhenMissing::Create);
}

QString readStartState(Module1& state, const QString& folder, const std::optional<ReportFolders>& installed)
{
    return start(state, folder, installed, WhenMissing::Leave);
}

} // namespace app
