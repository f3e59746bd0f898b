/*
 * Checks a workstation against the state that a start in the given folder would have. The checks
 * run one after another, each printing its finding, and a failed one clears a shared flag without
 * ending the run, so one pass shows all it can. Only the database steps depend on each other: the
 * connection needs the driver, and the schema needs a connection that answers.
 */
#include "installation_check.h"

#include "app/settings.h"
#include "core/report_print.h"
#include "core/settings_file.h"
#include "db/connection.h"
#include "db/connection_string.h"
#include "db/schema_version.h"
#include "module1/module1.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>

using namespace Qt::Literals::StringLiterals;

namespace app {

namespace {

// The templates of the four-axle and the eight-axle waybill, the registry and
// the shift summary.
QStringList templateNames()
{
    return { core::waybillChoice(1).templateName, core::waybillChoice(2).templateName,
        core::registryChoice().templateName, core::summaryChoice().templateName };
}

QString found(bool yes)
{
    return yes ? u"found"_s : u"MISSING"_s;
}

// The line of the database's schema version; false when the program cannot
// work with it.
bool reportSchema(const db::Connection& connection, QTextStream& out)
{
    const int program = db::programSchemaVersion();
    const db::SchemaVersion schema = db::readSchemaVersion(connection);
    out << "database schema: ";
    // Only a recorded version goes on to the comparison below. A database that is not checked
    // counts as usable, an unreadable or missing version does not.
    switch (schema.state) {
    case db::SchemaVersion::State::NotChecked:
        out << "not checked (the database is not PostgreSQL)\n";
        return true;
    case db::SchemaVersion::State::Unreadable:
        out << "UNREADABLE: " << schema.problem << '\n';
        return false;
    case db::SchemaVersion::State::Missing:
        out << "MISSING (this program needs version " << program
            << "): set up the database or bring it up to date with veks-central-db\n";
        return false;
    case db::SchemaVersion::State::Recorded:
        break;
    }
    out << "version " << schema.version << " (serves programs of " << schema.serves << " to " << schema.version
        << "; this program: " << program << ')';
    // With version 7 serving from 5, programs 5 to 7 fit, program 8 needs a newer database and
    // program 4 a newer program. The text comes from these comparisons and the result from
    // servesProgram(), so a change of the rule must reach both.
    if (program > schema.version)
        out << ": UNUSABLE, bring the database up to date with veks-central-db of this version";
    else if (program < schema.serves)
        out << ": UNUSABLE, install the newer version of the program";
    out << '\n';
    return schema.servesProgram(program);
}

} // namespace

int checkInstallation(const QString& folder, const std::optional<ReportFolders>& installed, QTextStream& out)
{
    Module1 state;
    const QString settingsProblem = readStartState(state, folder, installed);
    bool ready = settingsProblem.isEmpty();
    if (!ready)
        out << settingsProblem << '\n';

    // For what the program makes by itself: a missing folder or settings file is printed but
    // leaves the result as it is.
    const auto createdLater
        = [](bool there) { return there ? u"found"_s : u"missing: the program creates it at its first start"_s; };
    out << "working folder: " << folder << " (" << createdLater(QFileInfo(folder).isDir()) << ")\n";
    const bool settingsFound = !core::findSettingsFile(state.AppDir, state.IniName).isEmpty();
    out << "settings file: " << state.IniPath << " (" << createdLater(settingsFound) << ")\n";
    out << "database: " << db::shownConnectionString(state.DbConnectionString) << '\n';

    const QFileInfo tool(QDir(state.ReportToolDir).filePath(state.ReportToolExe));
    const bool toolFound = tool.isFile() && tool.isExecutable();
    ready = ready && toolFound;
    out << "report program: " << tool.filePath() << " (" << found(toolFound) << ")\n";
    for (const QString& name : templateNames()) {
        // Looked up for each name, so the templates may come from different folders.
        const QString dir = core::templateFolder(state.SiteReportDirs, state.ReportDir, name);
        const bool templateFound = core::ordinaryFileExists(dir, name);
        ready = ready && templateFound;
        out << "report template: " << QDir(dir).filePath(name) << " (" << found(templateFound) << ")\n";
    }

    // Never shown: the box is built only to read the button texts that Qt's translation supplies.
    // The ampersand marking the shortcut letter is removed before comparing, so "&Да" counts as
    // "Да", while an untranslated "&Yes" fails the check.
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
        const bool answers = connection.open(state.DbConnectionString);
        ready = ready && answers;
        out << "database connection: " << (answers ? u"answers"_s : u"NO ANSWER: "_s + connection.failure()) << '\n';
        // reportSchema() stands before the && so that its line is printed even when an earlier
        // check has failed; the other way round it would be skipped.
        if (answers)
            ready = reportSchema(connection, out) && ready;
    }
    out << (ready ? "ready\n" : "not ready\n");
    // main() returns this number as the exit status.
    return ready ? 0 : 1;
}

} // namespace app
