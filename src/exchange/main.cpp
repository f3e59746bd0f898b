/*
 * Runs one catalog import from the command line: it answers the version and help options itself,
 * parses the rest, and hands the result to runImport with the standard streams. The exit code is
 * that of the import.
 */
#include "core/event_log.h"
#include "core/secret_memory.h"
#include "exchange/import_command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// veks-import CATALOG FILE [--dry-run] ...: a catalog's import from a file,
// for administrators, as the catalog window's "Импорт" does it.
int main(int argc, char* argv[])
{
    // It holds a password and a session's secret.
    core::forbidCoreDumps();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"veks"_s);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The whole argument list is compared, so the option counts only when it stands alone; with
    // others it goes to the parser.
    if (arguments == QStringList { u"--version"_s }) {
        QTextStream(stdout) << "veks-import " << VEKS_VERSION << Qt::endl;
        return 0;
    }
    if (arguments == QStringList { u"--help"_s } || arguments == QStringList { u"-h"_s }) {
        QTextStream(stdout) << exchange::importUsage();
        return 0;
    }
    QString problem;
    const std::optional<exchange::ImportArguments> parsed = exchange::parseImportArguments(arguments, &problem);
    if (!parsed) {
        QTextStream(stderr) << "veks-import: " << problem << "\n" << exchange::importUsage();
        return int(exchange::ImportExit::Failed);
    }
    // Logged only once the arguments have parsed, so each start entry belongs to a real run of the
    // import.
    core::eventlog::write(u"veks-import started: "_s + arguments.join(u' '));
    const exchange::ImportExit exit = exchange::runImport(*parsed, stdin, stdout, stderr);
    core::eventlog::write(u"veks-import ended with code "_s + QString::number(int(exit)));
    return int(exit);
}
