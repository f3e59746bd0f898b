/*
 * Prints the waybill, the registry and the shift summary through an external report program. Each
 * print function puts the chosen template's name into the shared state, stores the report type and
 * its parameters in the database, and calls startReport only when the database accepted them.
 * startReport reads the template's name back from that state, so it must be set first.
 */
#include "report_printing.h"

#include "core/event_log.h"
#include "core/report_print.h"
#include "core/text.h"
#include "db/command.h"
#include "db/session.h"
#include "ui/app_context.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// The title of the missing-file messages; without the "!" of the others.
QString missingFileTitle()
{
    return u"Внимание"_s;
}

// Turns the outcome into a go-ahead for the caller; anything but Accepted is shown to the user
// with the outcome's own message.
bool stored(AppContext& context, const db::CommandOutcome& outcome, QWidget* parent)
{
    if (outcome.kind == db::CommandOutcome::Kind::Accepted)
        return true;
    context.messages.warn(parent, titles::attention(), outcome.message);
    return false;
}

QProcessEnvironment reportEnvironment(const db::Session& session)
{
    // A copy of this program's environment, so the change below reaches the report program alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString key = core::reportKey(session.secret());
    // Without a key the variable is removed, since a value inherited from this program's own
    // environment would otherwise be passed on.
    if (key.isEmpty())
        environment.remove(core::reportKeyVariable());
    else
        environment.insert(core::reportKeyVariable(), key);
    return environment;
}

void startReport(AppContext& context, QWidget* parent)
{
    const Module1& state = context.state;
    const QString reportDir = core::templateFolder(state.SiteReportDirs, state.ReportDir, state.WaybillTemplate);
    const core::ReportCommand command
        = core::reportCommand(state.ReportToolDir, state.ReportToolExe, reportDir, state.WaybillTemplate);
    // Both files are looked up before any message, and the return comes after both warnings, so a
    // user who lacks both learns of both in one attempt.
    const bool templateFound = core::ordinaryFileExists(reportDir, state.WaybillTemplate);
    const bool toolFound = core::ordinaryFileExists(state.ReportToolDir, state.ReportToolExe);
    if (!templateFound) {
        context.messages.warn(
            parent, missingFileTitle(), core::missingFileMessage(core::reportPath(reportDir, state.WaybillTemplate)));
    }
    if (!toolFound)
        context.messages.warn(parent, missingFileTitle(), core::missingFileMessage(command.program));
    if (!templateFound || !toolFound)
        return;

    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setProcessEnvironment(reportEnvironment(context.session));
    // A detached process outlives the local QProcess object; the result tells only whether it
    // started, not whether the document was printed.
    const bool started = process.startDetached();
    // Written for a failed start too. The arguments are joined by blanks for reading only; the
    // process receives them as a separate list.
    core::eventlog::write(u"report program "_s + (started ? u"started: "_s : u"could not be started: "_s)
        + command.program + u' ' + command.arguments.join(u' '));
    if (!started) {
        context.messages.warn(
            parent, titles::attention(), u"Не удалось запустить программу отчетов ("_s + command.program + u") !"_s);
    }
}

// A document of a period.
void printPeriod(AppContext& context, const db::Connection& connection, const core::ReportChoice& choice,
    const QString& start, const QString& end, QWidget* parent)
{
    // Stays in the state even when the database refuses the parameters below.
    context.state.WaybillTemplate = choice.templateName;
    const db::CommandOutcome outcome = db::executeCommand(
        connection, u"Proc_Upd_Report_Param2"_s, { choice.reportType, core::trimSpaces(start), core::trimSpaces(end) });
    if (stored(context, outcome, parent))
        startReport(context, parent);
}

} // namespace

void printWaybill(
    AppContext& context, const db::Connection& connection, int wagonSize, qint32 operationId, QWidget* parent)
{
    // The car's size settles both the template and the report type stored with the operation's
    // identifier.
    const core::ReportChoice choice = core::waybillChoice(wagonSize);
    context.state.WaybillTemplate = choice.templateName;
    const db::CommandOutcome outcome
        = db::executeCommand(connection, u"Proc_Upd_Report_Param"_s, { choice.reportType, operationId });
    if (stored(context, outcome, parent))
        startReport(context, parent);
}

void printRegistry(
    AppContext& context, const db::Connection& connection, const QString& start, const QString& end, QWidget* parent)
{
    printPeriod(context, connection, core::registryChoice(), start, end, parent);
}

void printSummary(
    AppContext& context, const db::Connection& connection, const QString& start, const QString& end, QWidget* parent)
{
    printPeriod(context, connection, core::summaryChoice(), start, end, parent);
}

} // namespace ui
