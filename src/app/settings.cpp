#include "settings.h"

#include "core/settings_file.h"
#include "module1/module1.h"

#include <QDir>

namespace app {

void loadSettings(Module1& state)
{
    const core::SettingsValues current { state.ReportToolDir, state.ReportDir, state.DbConnectionString };
    const QString found = core::findSettingsFile(state.AppDir, state.IniName);
    if (found.isEmpty()) {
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

void startInCurrentFolder(Module1& state, const std::optional<ReportFolders>& installed)
{
    state.reset(QDir::currentPath());
    if (installed) {
        state.ReportToolDir = installed->toolDir;
        state.ReportDir = installed->templateDir;
    }
    loadSettings(state);
}

} // namespace app
