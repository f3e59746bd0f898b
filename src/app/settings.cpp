#include "settings.h"

#include "core/settings_file.h"
#include "module1/module1.h"

#include <QDir>

namespace app {

namespace {

enum class WhenMissing { Create, Leave };

void load(Module1& state, WhenMissing whenMissing)
{
    const core::SettingsValues current { state.ReportToolDir, state.ReportDir, state.DbConnectionString };
    const QString found = core::findSettingsFile(state.AppDir, state.IniName);
    if (found.isEmpty()) {
        if (whenMissing == WhenMissing::Create)
            core::writeSettingsFile(state.IniPath, current);
        return;
    }
    const std::optional<core::SettingsValues> read = core::readSettingsFile(found, current);
    if (!read)
        return;
    state.ReportToolDir = read->reportToolDir;
    state.ReportDir = read->reportDir;
    state.DbConnectionString = read->connectionString;
}

void start(
    Module1& state, const QString& folder, const std::optional<ReportFolders>& installed, WhenMissing whenMissing)
{
    state.reset(folder);
    if (installed) {
        state.ReportToolDir = installed->toolDir;
        state.ReportDir = installed->templateDir;
        state.SiteReportDirs = installed->siteTemplateDirs;
    }
    load(state, whenMissing);
}

} // namespace

void loadSettings(Module1& state)
{
    load(state, WhenMissing::Create);
}

void startInCurrentFolder(Module1& state, const std::optional<ReportFolders>& installed)
{
    start(state, QDir::currentPath(), installed, WhenMissing::Create);
}

void readStartState(Module1& state, const QString& folder, const std::optional<ReportFolders>& installed)
{
    start(state, folder, installed, WhenMissing::Leave);
}

} // namespace app
