/*
 * Builds a PostgreSQL database by copying a template, loads fixture files into it and runs SQL
 * against it, all through the command-line tools dropdb, createdb and psql. Each of these goes
 * through run(), which turns a failed start, a timeout or a non-zero exit into false and a text in
 * m_error. The constructor builds through reset() too, and the destructor drops the database
 * again.
 */
#include "test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

// The process id keeps runs side by side apart: "list" in process 4711 becomes list_4711. A failed
// reset() shows here only in isReady() and error().
TestDatabase::TestDatabase(const QString& name, const QStringList& fixtures)
    : m_name(name + u'_' + QString::number(QCoreApplication::applicationPid()))
{
    reset(fixtures);
}

TestDatabase::~TestDatabase()
{
    run(u"dropdb"_s, { u"--if-exists"_s, u"--force"_s, m_name });
}

bool TestDatabase::reset(const QStringList& fixtures)
{
    const QString templateDb = qEnvironmentVariable("VEKS_TEMPLATE_DB", u"veks_template"_s);
    const QString dataDir = qEnvironmentVariable("VEKS_TEST_DATA");
    // Each step needs the one before, and && stops at the first failure, so m_error keeps its
    // cause. --force ends sessions still open, which would otherwise block the drop.
    m_ready = run(u"dropdb"_s, { u"--if-exists"_s, u"--force"_s, m_name })
        && run(u"createdb"_s, { u"-T"_s, templateDb, m_name }) && pointDataSourceHere();
    for (const QString& fixture : fixtures) {
        if (!m_ready)
            break;
        // ON_ERROR_STOP makes psql stop with a non-zero exit at the first bad statement; without
        // it the script would run on and the failure go unnoticed.
        m_ready = run(u"psql"_s,
            { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"--single-transaction"_s, u"-d"_s, m_name, u"-f"_s,
                dataDir + u'/' + fixture });
    }
    return m_ready;
}

// The test script's data source file, with this database in place of its
// own, becomes the data source file of this process.
bool TestDatabase::pointDataSourceHere()
{
    QFile shared(qEnvironmentVariable("ODBCINI"));
    if (!shared.open(QIODevice::ReadOnly)) {
        m_error = u"ODBCINI does not name a readable data source file"_s;
        return false;
    }
    // Read whole before anything is written: after a first successful call ODBCINI already names
    // the copy in m_odbcDir, so both are the same file.
    QString text = QString::fromUtf8(shared.readAll());
    text.replace(
        QRegularExpression(u"^Database\\s*=.*$"_s, QRegularExpression::MultilineOption), u"Database = "_s + m_name);
    QFile own(m_odbcDir.filePath(u"odbc.ini"_s));
    if (!own.open(QIODevice::WriteOnly) || own.write(text.toUtf8()) < 0) {
        m_error = u"cannot write "_s + own.fileName();
        return false;
    }
    qputenv("ODBCINI", own.fileName().toLocal8Bit());
    return true;
}

QString TestDatabase::scalar(const QString& sql)
{
    QString output;
    run(u"psql"_s, { u"-X"_s, u"-q"_s, u"-At"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_name, u"-c"_s, sql },
        &output);
    return output.section(u'\n', 0, 0);
}

QStringList TestDatabase::rows(const QString& sql)
{
    QString output;
    if (!run(u"psql"_s, { u"-X"_s, u"-q"_s, u"-At"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_name, u"-c"_s, sql },
            &output))
        return {};
    return output.split(u'\n', Qt::SkipEmptyParts);
}

bool TestDatabase::executeFile(const QString& path, const QStringList& variables)
{
    QStringList arguments { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_name, u"-f"_s, path };
    for (const QString& variable : variables)
        arguments << u"-v"_s << variable;
    return run(u"psql"_s, arguments);
}

bool TestDatabase::execute(const QString& sql)
{
    return run(u"psql"_s, { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_name, u"-c"_s, sql });
}

bool TestDatabase::executeAsRack(const QString& sql)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // libpq hands PGOPTIONS to the server as the session starts, so the role holds before the
    // first statement; only this copy of the environment changes, not later calls.
    environment.insert(u"PGOPTIONS"_s, u"-c role=veks_rack"_s);
    return run(u"psql"_s, { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_name, u"-c"_s, sql }, nullptr,
        environment);
}

bool TestDatabase::run(
    const QString& program, const QStringList& arguments, QString* output, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started; the limit is 120 seconds.
    if (!process.waitForFinished(120000)) {
        m_error = program + u": "_s + process.errorString();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = program + u": "_s + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}
