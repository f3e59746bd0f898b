#include "installation_check.h"

#include "app/settings.h"
#include "core/report_print.h"
#include "db/connection.h"
#include "module1/module1.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>

using namespace Qt::Literals::StringLiterals;

namespace app {

namespace {

// The templates of the four-axle and the eight-axle waybill and of the registry.
QStringList templateNames()
{
    return { core::waybillChoice(1).templateName, core::waybillChoice(2).templateName,
        core::registryChoice().templateName };
}

QString found(bool yes)
{
    return yes ? u"found"_s : u"MISSING"_s;
}

} // namespace

int checkInstallation(const std::optional<ReportFolders>& installed, QTextStream& out)
{
    Module1 state;
    const QString settingsProblem = startInCurrentFolder(state, installed);
    bool ready = settingsProblem.isEmpty();
    if (!ready)
        out << settingsProblem << '\n';

    out << "working folder: " << QDir::currentPath() << '\n';
    out << "settings file: " << state.IniPath << " (" << found(QFileInfo(state.IniPath).isFile()) << ")\n";
    out << "database: " << state.DbConnectionString << '\n';

    const QFileInfo tool(QDir(state.ReportToolDir).filePath(state.ReportToolExe));
    const bool toolFound = tool.isFile() && tool.isExecutable();
    ready = ready && toolFound;
    out << "report program: " << tool.filePath() << " (" << found(toolFound) << ")\n";
    for (const QString& name : templateNames()) {
        const bool templateFound = QFileInfo(QDir(state.ReportDir).filePath(name)).isFile();
        ready = ready && templateFound;
        out << "report template: " << QDir(state.ReportDir).filePath(name) << " (" << found(templateFound) << ")\n";
    }

    QMessageBox question(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
    const QString yes = question.button(QMessageBox::Yes)->text().remove(u'&');
    const QString no = question.button(QMessageBox::No)->text().remove(u'&');
    const bool translated = yes == u"Да" && no == u"Нет";
    ready = ready && translated;
    out << "Qt translation: Yes/No read " << yes << '/' << no << " (" << found(translated) << ")\n";

    const bool driver = QSqlDatabase::isDriverAvailable(u"QODBC"_s);
    ready = ready && driver;
    out << "database driver QODBC: " << found(driver) << '\n';
    if (driver) {
        db::Connection connection;
        out << "database connection: " << (connection.open(state.DbConnectionString) ? "answers" : "no answer") << '\n';
    }
    out << (ready ? "ready\n" : "not ready\n");
    return ready ? 0 : 1;
}

} // namespace app
