/*
 * Turns one command line into a printed report and an exit code. main answers the calls that need
 * no report, prepares the Qt application and parses the arguments; run then goes from template to
 * settings, database, data and output, and stops at the first step that fails. The template is
 * parsed before the database is opened, because its kind decides which data is read. Failures end
 * in fail, which reports the message and gives the code that main returns.
 */
#include "core/event_log.h"
#include "core/report_print.h"
#include "core/secret_memory.h"
#include "db/connection.h"
#include "db/query.h"
#include "report/report_arguments.h"
#include "report/report_data.h"
#include "report/report_render.h"
#include "report/report_template.h"
#include "ui/messages.h"
#include "ui/translation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

// veks-report TEMPLATE [/show] [/pdf FILE]: fills a report template with the
// report parameters stored in the database and shows it in a print preview
// or writes it as a PDF file. Started by the program in its working folder,
// whose settings file names the database.
namespace {

// Scans the raw arguments because the answer is needed before QApplication exists and again when
// parsing has failed. Letter case is ignored, so "/SHOW" counts too.
bool asksForPreview(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstricmp(argv[i], "/show") == 0)
            return true;
    }
    return false;
}

// Returns the exit code, so callers can report and leave in one statement. With `show` set it
// opens a message box, which needs an existing QApplication.
int fail(const report::Failure& failure, bool show)
{
    QTextStream(stderr) << "veks-report: " << failure.message << Qt::endl;
    core::eventlog::write(
        u"ended with code "_s + QString::number(static_cast<int>(failure.code)) + u": "_s + failure.message);
    if (show) {
        ui::BoxMessages messages;
        messages.warn(nullptr, ui::titles::attention(), failure.message);
    }
    return static_cast<int>(failure.code);
}

report::Failure templateFailure(const QString& path, const QString& problem)
{
    return { report::ExitCode::Template, u"Шаблон отчета ("_s + path + u") не годится: "_s + problem + u'.' };
}

int run(const report::Arguments& arguments)
{
    const bool show = arguments.show;
    const report::ConnectionSetting setting = report::connectionSetting(QDir::currentPath());
    // A bare template name lies in the template folder of the settings, as
    // in the program's own call.
    QString templatePath = arguments.templatePath;
    // With the folder "/srv/forms", "bill.html" becomes "/srv/forms/bill.html", while
    // "./bill.html" has a slash and is used as given. When the settings could not be read the
    // folder is empty and the name also stays unchanged.
    if (!templatePath.contains(u'/') && !setting.templateFolder.isEmpty())
        templatePath = QDir(setting.templateFolder).filePath(templatePath);
    QFile file(templatePath);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(
            { report::ExitCode::Template, u"Не удается прочитать шаблон отчета ("_s + templatePath + u") !"_s }, show);
    const report::ParsedTemplate parsed = report::parseTemplate(QString::fromUtf8(file.readAll()));
    if (!parsed.parsed)
        return fail(templateFailure(templatePath, parsed.problem), show);

    // Tested only now, though the settings were read first: up to here just the template folder
    // was needed, and a bad template is reported ahead of bad settings.
    if (setting.failure.code != report::ExitCode::Done)
        return fail(setting.failure, show);
    db::Connection connection;
    if (!connection.open(setting.connectionString))
        return fail({ report::ExitCode::Database, db::noConnectionReport(connection, setting.connectionString) }, show);

    // The report key comes from the environment, so it is not among the arguments that main writes
    // to the event log. An unset variable gives an empty key, and readReportData then skips
    // presenting it.
    const report::ReadData read = report::readReportData(
        connection, parsed.parsed->kind, qEnvironmentVariable(qPrintable(core::reportKeyVariable())));
    if (!read.data)
        return fail(read.failure, show);
    const report::FilledTemplate filled = report::fillTemplate(*parsed.parsed, read.data->fields, read.data->rows);
    if (!filled.problem.isEmpty())
        return fail(templateFailure(templatePath, filled.problem), show);

    const report::Document document(filled.html, parsed.parsed->landscape);
    // The PDF is written before the preview opens, so a file that cannot be written ends the run
    // without a preview.
    if (!arguments.pdfPath.isEmpty() && !report::writePdf(document, arguments.pdfPath))
        return fail({ report::ExitCode::Output, u"Не удается записать файл ("_s + arguments.pdfPath + u") !"_s }, show);
    if (show)
        report::showPreview(document);
    core::eventlog::write(u"ended with code 0"_s);
    return static_cast<int>(report::ExitCode::Done);
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes before everything else, so that it is already in force when run reads the connection
    // string and the report key.
    core::forbidCoreDumps();
    // This and the help text are answered before QApplication is created, so they work without a
    // display.
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << "veks-report " << VEKS_VERSION << Qt::endl;
        return 0;
    }
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        QTextStream(stdout) << report::usageText();
        return 0;
    }
    // Started by hand without a template: what --help says, as a wrong command line.
    if (argc == 1) {
        QTextStream(stderr) << report::usageText();
        return static_cast<int>(report::ExitCode::Usage);
    }
    // A PDF alone needs no window, nor a display.
    if (!asksForPreview(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, because the constructor reads it to
    // choose the platform plugin. A value already set by the caller is kept.
    QApplication application(argc, argv);
    ui::installQtTranslation(application);
    application.setWindowIcon(QIcon::fromTheme(u"veks"_s));

    // Logged before parsing, so a command line that is then refused can still be found in the log.
    core::eventlog::write(u"started: "_s + QApplication::arguments().mid(1).join(u' '));
    const report::ParsedArguments parsed = report::parseArguments(QApplication::arguments().mid(1));
    // Without parsed arguments there is no `show` value to use, so the raw ones are scanned for
    // it.
    if (!parsed.arguments)
        return fail(parsed.failure, asksForPreview(argc, argv));
    return run(*parsed.arguments);
}
