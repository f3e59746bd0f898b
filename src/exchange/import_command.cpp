/*
 * Runs an import from the command line, from the parsed arguments to an exit code. runImport()
 * first opens and reads the file, so a bad file is reported before a login is asked for. It then
 * logs in, reads the existing records, makes a plan and either tries or stores its rows. The
 * report goes to `out`, while prompts and problems go to `err`, which keeps redirected output free
 * of them. Once the database session has begun, each way out has to end it.
 */
#include "import_command.h"

#include "core/access_rules.h"
#include "core/secret_memory.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/login.h"
#include "db/query.h"
#include "db/session.h"
#include "exchange/catalog_import.h"

#include <QDir>
#include <QStandardPaths>

#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// Flushed after each line, so that lines sent to two streams on one terminal appear in the order
// they were printed.
void print(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

// A line of `in`, without its line end; none at its end.
std::optional<QString> readLine(std::FILE* in)
{
    // Read byte by byte through the stream's own buffer, so that the login and the password can be
    // taken from it in turn.
    QByteArray line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n')
            return QString::fromLocal8Bit(line).remove(u'\r');
        line.append(char(c));
    }
    // Nothing at all before the end means no line; an empty line that has its line end comes back
    // as an empty text instead.
    if (line.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}

// The password from the terminal without showing it, or the next line of `in`.
std::optional<QString> readPassword(std::FILE* in, std::FILE* prompt)
{
    const int fd = fileno(in);
    termios saved {};
    // Without the saved state the echo could not be restored, so the input is then read like a
    // plain stream.
    const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (terminal) {
        std::fputs("Пароль: ", prompt);
        std::fflush(prompt);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards what was typed before the prompt, so stray keys do not become
        // part of the password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::optional<QString> password = readLine(in);
    if (terminal) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::fputc('\n', prompt);
    }
    return password;
}

// Line 3 of the settings file the program uses: in the current folder, or in
// the user's folder of the program; the default data source without one.
QString connectionString()
{
    const QString name = u"Project_VEKS.INI"_s;
    const QStringList folders { QDir::currentPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/veks"_s };
    // The current folder comes first. A folder without the file, or with one that yields no
    // values, passes the search on to the next.
    for (const QString& folder : folders) {
        const QString path = core::findSettingsFile(folder, name);
        if (path.isEmpty())
            continue;
        if (const std::optional<core::SettingsValues> values
            = core::readSettingsFile(path, { QString(), QString(), u"to_VEKS"_s }))
            return values->connectionString;
    }
    return u"to_VEKS"_s;
}

void printRows(const ImportPlan& plan, std::FILE* out)
{
    for (const PlanRow& row : plan.rows) {
        // Key and reason are filled in by one call: in two, a "%3" inside the key would be
        // replaced by the reason.
        if (row.notStored())
            print(out, u"Строка %1 (%2): %3"_s.arg(row.line).arg(row.key, row.reason));
    }
}

} // namespace

QString importUsage()
{
    // Listed from the catalogs themselves, so that the text names each one parseImportArguments()
    // can be given.
    QStringList names;
    for (Catalog catalog : allCatalogs())
        names.append(catalogSpec(catalog).name);
    return u"usage: veks-import CATALOG FILE [--dry-run] [--sheet NAME] [--all-or-nothing]\n"
           "                   [--refused FILE] [--login NAME]\n"
           "Imports the rows of a CSV file or an XLSX workbook into a catalog through its\n"
           "procedures, as the catalog's \"Импорт\" does, after a login with the password\n"
           "read from the terminal (or the next line of standard input).\n"
           "  CATALOG           "_s
        + names.join(u", "_s)
        + u"\n"
          "  --dry-run         check every row, in the database too, and store nothing\n"
          "  --sheet NAME      the sheet of a workbook (the first one otherwise)\n"
          "  --all-or-nothing  store the rows only when every one is accepted\n"
          "  --refused FILE    write the rows not stored, with their reasons, to FILE\n"
          "  --login NAME      the login (otherwise read first from standard input)\n"
          "  --version         print the version and end\n"
          "  --help, -h        print this text and end\n"
          "Exit codes: 0 every row accepted, 1 some refused, 2 a bad file or argument,\n"
          "no database or a refused login.\n"_s;
}

// Options and the two positional arguments may come in any order; a repeated option with a value
// keeps the last one. `problem` must point to a text, since it is written without a check.
std::optional<ImportArguments> parseImportArguments(const QStringList& arguments, QString* problem)
{
    ImportArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Takes the argument after an option and moves the loop past it. What follows is taken as
        // it is, even when it begins with a dash: "--sheet --dry-run" asks for a sheet named
        // "--dry-run".
        const auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                *problem = u"После %1 нужно значение."_s.arg(argument);
                return false;
            }
            into = arguments.at(++i);
            return true;
        };
        if (argument == u"--dry-run") {
            parsed.dryRun = true;
        } else if (argument == u"--all-or-nothing") {
            parsed.allOrNothing = true;
        } else if (argument == u"--sheet") {
            if (!value(parsed.sheet))
                return std::nullopt;
        } else if (argument == u"--refused") {
            if (!value(parsed.refusedFile))
                return std::nullopt;
        } else if (argument == u"--login") {
            if (!value(parsed.login))
                return std::nullopt;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            *problem = u"Неизвестный параметр: "_s + argument;
            return std::nullopt;
        } else {
            // A lone "-" lands here as well, since the check above wants more than the dash.
            positional.append(argument);
        }
    }
    if (positional.size() != 2) {
        *problem = u"Нужны справочник и файл."_s;
        return std::nullopt;
    }
    const std::optional<Catalog> catalog = catalogNamed(positional.at(0));
    if (!catalog) {
        *problem = u"Нет справочника «%1»."_s.arg(positional.at(0));
        return std::nullopt;
    }
    parsed.catalog = *catalog;
    parsed.file = positional.at(1);
    return parsed;
}

// The order of steps matters: the login line is read before the password line, and the rows are
// planned against the records read within the session.
ImportExit runImport(const ImportArguments& arguments, std::FILE* in, std::FILE* out, std::FILE* err)
{
    const auto fail = [err](const QString& why) {
        print(err, u"veks-import: "_s + why);
        return ImportExit::Failed;
    };
    OpenedTable opened = openTable(arguments.file, arguments.sheet);
    // The first opening shows which sheets there are. When the user named none, the workbook is
    // opened again at the sheet that has the catalog's key column.
    if (opened.source && opened.workbook && arguments.sheet.isEmpty())
        opened = openTable(arguments.file, sheetFor(arguments.catalog, arguments.file, opened.sheets));
    if (!opened.source)
        return fail(opened.error);
    NoProgress progress;
    const TableRows table = readRows(*opened.source, progress);
    if (!table.problem.isEmpty())
        return fail(table.problem);
    // Asked before the login, so that a file meant for another catalog costs the user no password.
    if (const std::optional<Catalog> other = otherCatalogOf(arguments.catalog, table.header)) {
        return fail(u"это, похоже, файл справочника «%1», а не «%2»."_s.arg(
            catalogSpec(*other).title, catalogSpec(arguments.catalog).title));
    }
    // Choices saved earlier for unknown headers apply here too. A conflict between columns is not
    // checked yet; makePlan() passes it on as the plan's problem.
    const HeaderMapping mapping = mapHeader(arguments.catalog, table.header, ColumnMemory().load(arguments.catalog));

    // The login, as the program's: the database checks the password.
    QString login = arguments.login;
    if (login.isEmpty()) {
        if (isatty(fileno(in))) {
            std::fputs("Логин: ", err);
            std::fflush(err);
        }
        // An ended input gives an empty login, which is refused below together with a missing
        // password.
        login = readLine(in).value_or(QString());
    }
    login = core::trimSpaces(login);
    std::optional<QString> typed = readPassword(in, err);
    // An empty password is let through to the database; only one that could not be read at all
    // stops here.
    if (login.isEmpty() || !typed)
        return fail(u"Не указаны логин и пароль."_s);
    QString password = core::trimSpaces(*typed);
    core::wipe(*typed);

    const QString connection = connectionString();
    db::Session session;
    db::Connection database(session);
    if (!database.open(connection)) {
        // The password is wiped on this way out as well as after registerUser(), as it has no use
        // beyond the login.
        core::wipe(password);
        return fail(db::noConnectionReport(database, connection));
    }
    const db::LoginAnswer answer = db::registerUser(database, login, password);
    core::wipe(password);
    if (!answer.accepted)
        return fail(answer.message);
    session.begin(database, answer.session);
    // From here on a return has to go through this, or the session begun above would not be ended.
    const auto finish = [&](ImportExit exit) {
        session.end(connection);
        return exit;
    };
    // Checked before the catalog is read, as a user who may not change it has nothing to import; a
    // dry run is refused too.
    if (!core::allowsChanges(answer.access)) {
        finish(ImportExit::Failed);
        return fail(u"Пользователю %1 не разрешено изменять справочники."_s.arg(login));
    }

    QString error;
    const std::optional<ExistingRecords> existing
        = readExisting(connection, db::fetchPathOf(database), arguments.catalog, &error);
    if (!existing) {
        finish(ImportExit::Failed);
        return fail(error);
    }
    ImportPlan plan = makePlan(arguments.catalog, table, mapping, *existing);
    if (!plan.problem.isEmpty()) {
        finish(ImportExit::Failed);
        return fail(plan.problem);
    }
    print(out, opened.source->description() + u", строк: "_s + QString::number(table.records.size()));
    for (const QString& note : plan.notes)
        print(out, note);
    QString stopped;
    // Both branches finish before anything is summed up, because the summary, the list of rows and
    // the refused file tell what came of the run.
    if (arguments.dryRun) {
        stopped = tryRows(database, answer.userId, plan, progress);
        print(out, summaryText(plan, false) + u" Ничего не сохранено (--dry-run)."_s);
    } else {
        const StoreOutcome outcome = storeRows(
            database, answer.userId, plan, arguments.allOrNothing ? Commit::AllOrNothing : Commit::EachRow, progress);
        stopped = outcome.stopped;
        print(out,
            summaryText(plan, true) + (outcome.rolledBack ? u" Ничего не сохранено (--all-or-nothing)."_s : QString()));
    }
    printRows(plan, out);
    if (!stopped.isEmpty())
        print(err, u"veks-import: "_s + stopped);
    // A refused file that cannot be written is only reported; the exit code still tells about the
    // rows.
    if (!arguments.refusedFile.isEmpty() && !writeRefusedRows(plan, arguments.refusedFile, opened.workbook, &error))
        print(err, u"veks-import: не удалось записать "_s + arguments.refusedFile + u": "_s + error);
    // A run that stopped early gives exit code 1 even when no row counts as not stored.
    const bool allAccepted = plan.countNotStored() == 0;
    return finish(allAccepted && stopped.isEmpty() ? ImportExit::Accepted : ImportExit::Refused);
}

} // namespace exchange
