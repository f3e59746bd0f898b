/*
 * Takes one of three courses from the command line: print a text and end, check the installation,
 * or run the program. A normal run enters the user's folder if asked, takes the lock, and only
 * then builds the application, the shared state and the main window. The session is ended after
 * the event loop returns.
 */
#include "app/form_main.h"
#include "app/installation.h"
#include "app/installation_check.h"
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "app/start_options.h"
#include "app/termination_signals.h"
#include "core/clock.h"
#include "core/secret_memory.h"
#include "db/session.h"
#include "module1/module1.h"
#include "ui/translation.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    core::forbidCoreDumps();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const app::StartOptions options = app::parseStartOptions(arguments);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Tested first, so an unknown argument wins even beside --help; its status 2 differs from the
    // 1 of a failed start or check.
    if (!options.error.isEmpty()) {
        err << "veks: unknown argument " << options.error << '\n' << app::usageText();
        return 2;
    }
    if (options.help) {
        out << app::usageText();
        return 0;
    }
    if (options.version) {
        out << "veks " << VEKS_VERSION << '\n';
        return 0;
    }
    QCoreApplication::setApplicationName(u"veks"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VEKS_VERSION));
    // Branches off before the folder is entered and the lock taken, so the check also works while
    // the program runs.
    if (options.checkInstallation) {
        // The check shows no window, so it needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt picks its platform while this object is built, so the variable has to be set by now.
        QApplication application(argc, argv);
        ui::installQtTranslation(application);
        if (!options.userFolder)
            return app::checkInstallation(QDir::currentPath(), std::nullopt, out);
        return app::checkInstallation(
            app::userFolderToCheck(), app::installedReportFolders(QCoreApplication::applicationDirPath()), out);
    }
    if (options.userFolder) {
        // Has to come before the main window loads, which reads the settings from the current
        // folder.
        const QString problem = app::enterUserFolder();
        if (!problem.isEmpty()) {
            err << "veks: " << problem << '\n';
            return 1;
        }
    }

    // Holds the lock until main() returns, so it must stay a local of main() and not of a smaller
    // block.
    app::SingleInstance instance;
    switch (instance.acquire()) {
    case app::SingleInstance::Outcome::Acquired:
        break;
    case app::SingleInstance::Outcome::HeldByAnother:
        return 0;
    case app::SingleInstance::Outcome::Failed:
        err << "veks: cannot make sure that no other copy runs: " << instance.problem()
            << "; the program does not start.\n";
        return 1;
    }

    QApplication application(argc, argv);
    ui::installQtTranslation(application);
    application.setWindowIcon(QIcon::fromTheme(u"veks"_s));
    std::optional<app::ReportFolders> installed;
    if (options.userFolder)
        installed = app::installedReportFolders(QCoreApplication::applicationDirPath());

    app::TerminationSignals terminationSignals;
    // Declared after the application and so destroyed before it.
    app::Program program(application);

    // On the heap because the window deletes itself when closed; the pointer must not be used
    // after exec().
    auto* mainWindow = new Form_Main(program.context);
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->load(installed);
    mainWindow->showMaximized();
    const int status = application.exec();
    program.session.end(program.state.DbConnectionString);
    return status;
}
