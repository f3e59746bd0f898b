#include "settings.h"

#include "core/settings_file.h"
#include "module1/module1.h"

#include <QDir>

namespace app {

QString loadSettings(Module1& state)
{
    const core::SettingsValues current { state.ReportToolDir, state.ReportDir, state.DbConnectionString };
    const QString found = core::findSettingsFile(state.AppDir, state.IniName);
    if (found.isEmpty()) {
        core::writeSettingsFile(state.IniPath, current);
        return {};
    }
    QString problem;
    const std::optional<core::SettingsValues> read = core::readSettingsFile(found, current, &problem);
    if (!read)
        return problem;
    state.ReportToolDir = read->reportToolDir;
    state.ReportDir = read->reportDir;
    state.DbConnectionString = read->connectionString;
    return {};
}

QString startInCurrentFolder(Module1& state, const std::optional<ReportFolders>& installed)
{
    state.reset(QDir::currentPath());
    if (installed) {
        state.ReportToolDir = installed->toolDir;
        state.ReportDir = installed->templateDir;
    }
    return loadSettings(state);
}

} // namespace app
