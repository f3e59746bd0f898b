#include "app/settings.h"
#include "db/command.h"
#include "db/connection.h"
#include "db/login.h"
#include "db/proof.h"
#include "db/query.h"
#include "db/session.h"
#include "demo_data.h"
#include "gui_helpers.h"
#include "module1/module1.h"
#include "report_recorder.h"
#include "test_database.h"
#include "ui/report_printing.h"
#include "work_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// veks-report on the demo rack: the documents the program stored are written
// as PDF files whose text is checked with pdftotext.
class TestReportProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void waybillHoldsTheShipment_data();
    void waybillHoldsTheShipment();
    void registryTotalIsTheSumOfItsRows();
    void twoProgramsOfOneLoginPrintTheirOwn();
    void failuresHaveTheirExitCodes_data();
    void failuresHaveTheirExitCodes();
    void timeoutNamesTheReportsView();
    void secretsReachNeitherLogNorActivity();

private:
    struct Run
    {
        // Stays -1 when the process did not start, crashed or ran longer than a minute, so a
        // comparison with an expected code fails.
        int exitCode = -1;
        QString errors;
        QString text; // the PDF's text
    };
    // veks-report TEMPLATE /pdf FILE in `folder` (the work folder by
    // default), with this report key in its environment or none. The
    // template's path, or with bareName its name alone; `serverOptions` are
    // those of its connections (PGOPTIONS).
    Run runReport(const QString& templateName, const QString& key, const QString& folder = QString(),
        const QString& pdf = QString(), bool bareName = false, const QString& serverOptions = QString());
    // Prints the waybill of the operation as the program does; the report
    // key the program handed over.
    QString printWaybill(const QString& operation);
    QString field(const QString& operation, const QString& expression);

    // Created once in initTestCase; the objects below it are made anew by init.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<ReportRecorder> m_recorder;
    std::unique_ptr<db::Connection> m_connection;
    // Lives as long as the test object, so report.pdf in it is the same path for successive
    // starts. runReport removes the old file first.
    QTemporaryDir m_output;
};

// The demo loader answers with an error text, and an empty one means success. When a check fails
// here, Qt Test runs none of the test functions.
void TestReportProgram::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(u"report_program"_s);
    QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
    const QString demo = loadDemoData(*m_db);
    QVERIFY2(demo.isEmpty(), qPrintable(demo));
}

void TestReportProgram::init()
{
    m_test = std::make_unique<TestContext>();
    m_folder = std::make_unique<WorkFolder>();
    // Has to exist before the settings are written, because its folder is their first entry.
    m_recorder = std::make_unique<ReportRecorder>();
    // The connection string comes third, the line that failuresHaveTheirExitCodes replaces in a
    // file of its own.
    m_folder->writeSettings({ m_recorder->folder(), QStringLiteral(VEKS_REPORT_TEMPLATES), m_db->connectionString() });
    const QString login = startSession(*m_test, *m_db, u"operator"_s);
    QVERIFY2(login.isEmpty(), qPrintable(login));
    // Comes before the connection is opened, which takes DbConnectionString from the loaded state.
    app::loadSettings(m_test->state);
    m_connection = std::make_unique<db::Connection>(m_test->session);
    QVERIFY(m_connection->open(m_test->state.DbConnectionString));
}

void TestReportProgram::cleanup()
{
    // The connection was built with the session of m_test, so it goes first, then the session is
    // cleared, and the context that holds it is destroyed last.
    m_connection.reset();
    m_test->session.clear();
    m_recorder.reset();
    m_folder.reset();
    m_test.reset();
}

TestReportProgram::Run TestReportProgram::runReport(const QString& templateName, const QString& key,
    const QString& folder, const QString& pdf, bool bareName, const QString& serverOptions)
{
    Run run;
    const QString output = pdf.isEmpty() ? m_output.filePath(u"report.pdf"_s) : pdf;
    QFile::remove(output);
    QProcess report;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"VEKS_REPORT_KEY"_s);
    if (!key.isEmpty())
        environment.insert(u"VEKS_REPORT_KEY"_s, key);
    if (!serverOptions.isEmpty())
        environment.insert(u"PGOPTIONS"_s, serverOptions);
    report.setProcessEnvironment(environment);
    report.setWorkingDirectory(folder.isEmpty() ? m_folder->path() : folder);
    const QString templatePath
        = bareName ? templateName : QDir(QStringLiteral(VEKS_REPORT_TEMPLATES)).filePath(templateName);
    report.start(QStringLiteral(VEKS_REPORT_BINARY), { templatePath, u"/pdf"_s, output });
    if (!report.waitForFinished(60000) || report.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = report.exitCode();
    run.errors = QString::fromUtf8(report.readAllStandardError());
    if (run.exitCode != 0)
        return run;
    QProcess text;
    text.start(u"pdftotext"_s, { u"-layout"_s, output, u"-"_s });
    if (text.waitForFinished(60000))
        run.text = QString::fromUtf8(text.readAllStandardOutput());
    return run;
}

QString TestReportProgram::printWaybill(const QString& operation)
{
    // Forgets earlier starts, so that the wait and the key below belong to this print.
    m_recorder->clear();
    // Read from the operation itself, so that callers pass just its id and cannot combine it with
    // the wrong size.
    const int wagonSize = field(operation, u"W_SIZE"_s).toInt();
    ui::printWaybill(m_test->context, *m_connection, wagonSize, operation.toInt(), nullptr);
    // An empty key tells the caller that no program was started; the tests check for it before
    // they run the report.
    if (!m_recorder->waitForStart())
        return {};
    return m_recorder->reportKey();
}

QString TestReportProgram::field(const QString& operation, const QString& expression)
{
    return m_db->scalar(u"SELECT "_s + expression + u" FROM dbo.OPER_DETAILS WHERE OP_ID = "_s + operation);
}

void TestReportProgram::waybillHoldsTheShipment_data()
{
    QTest::addColumn<int>("wagonSize");
    QTest::addColumn<QString>("carKind");
    QTest::addColumn<bool>("bareName"); // the template named without its folder
    // The size selects the operation and must agree with the wording: size 1 expects the four-axle
    // text, size 3 the eight-axle one.
    QTest::newRow("four axles") << 1 << u"Цистерна четырехосная"_s << false;
    QTest::newRow("eight axles, the template's name alone") << 3 << u"Цистерна восьмиосная"_s << true;
}

void TestReportProgram::waybillHoldsTheShipment()
{
    QFETCH(int, wagonSize);
    QFETCH(QString, carKind);
    QFETCH(bool, bareName);
    const QString shipper = u"АО Нефтеналив-%1"_s.arg(wagonSize);
    QCOMPARE(m_db->scalar(u"UPDATE dbo.SETTINGS SET S_TEXT = '%1' WHERE S_NAME = 'SHIPPER_NAME' RETURNING S_TEXT"_s.arg(
                 shipper)),
        shipper);
    // A loaded car closed with two seals, and with a correction of its mass.
    const QString operation
        = m_db->scalar(u"SELECT OP_ID FROM dbo.OPER_DETAILS WHERE W_SIZE = %1 AND OP_MASSA_SHIP IS NOT NULL "
                       "AND OP_SEAL_NOMER2 <> '' ORDER BY OP_MASSA_DELTA NULLS LAST, OP_ID LIMIT 1"_s.arg(wagonSize));
    QVERIFY(!operation.isEmpty());
    const QString key = printWaybill(operation);
    QVERIFY(!key.isEmpty());

    const Run run = runReport(m_test->state.WaybillTemplate, key, QString(), QString(), bareName);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.text.contains(u"НАКЛАДНАЯ № "_s + field(operation, u"OP_NOMER"_s)));
    QVERIFY(run.text.contains(shipper));
    QVERIFY(run.text.contains(carKind));
    QVERIFY(run.text.contains(field(operation, u"W_NOMER"_s)));
    // In groups of three digits, which the PDF's text gives apart by a blank.
    const QString net = field(operation,
        u"replace(to_char(round(OP_MASSA_SHIP + coalesce(OP_MASSA_DELTA, 0)), 'FM999,999,999'), ',', ' ')"_s);
    QVERIFY2(run.text.contains(QRegularExpression(u"\\b"_s + net + u"\\b"_s)), qPrintable(net));
    QVERIFY(run.text.contains(field(operation, u"OP_SEAL_NOMER || ', ' || OP_SEAL_NOMER2"_s)));
}

void TestReportProgram::registryTotalIsTheSumOfItsRows()
{
    const QString start
        = m_db->scalar(u"SELECT to_char(localtimestamp - interval '20 days', 'YYYY-MM-DD HH24:MI:SS')"_s);
    const QString end = m_db->scalar(u"SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"_s);
    ui::printRegistry(m_test->context, *m_connection, start, end, nullptr);
    QVERIFY(m_recorder->waitForStart());
    const QString shipments = m_db->scalar(
        u"SELECT count(*) FROM dbo.OPER_DETAILS WHERE dbo.dt19(OP_END_TIME) BETWEEN '%1' AND '%2'"_s.arg(start, end));
    QVERIFY(shipments.toInt() > 5);

    const Run run = runReport(u"Reestr.fr3"_s, m_recorder->reportKey());
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.text.contains(u"за период с "_s + start + u" по "_s + end));
    // Each row ends in its net mass and volume, their thousands apart by a
    // blank in the PDF's text; the total line in their sums.
    static const QRegularExpression figures(u"(\\d{1,3}(?: \\d{3})*)\\s+(\\d{1,3}(?: \\d{3})*),(\\d{3})(?:\\s|$)"_s);
    const auto whole = [](const QRegularExpressionMatch& match, int group) {
        return match.captured(group).remove(u' ').toLongLong();
    };
    qint64 massRows = 0;
    qint64 volumeRows = 0; // in litres, exact
    int rows = 0;
    int marked = 0;
    QString total;
    for (const QString& line : run.text.split(u'\n')) {
        const QRegularExpressionMatch match = figures.match(line);
        if (!match.hasMatch())
            continue;
        if (match.capturedStart(1) > 0 && line.at(match.capturedStart(1) - 1) == u'*')
            ++marked;
        if (line.contains(u"Итого"_s)) {
            total = line;
            QCOMPARE(whole(match, 1), massRows);
            QCOMPARE(whole(match, 2) * 1000 + match.captured(3).toLongLong(), volumeRows);
            continue;
        }
        ++rows;
        massRows += whole(match, 1);
        volumeRows += whole(match, 2) * 1000 + match.captured(3).toLongLong();
    }
    QVERIFY2(!total.isEmpty(), qPrintable(run.text));
    QCOMPARE(QString::number(rows), shipments);
    QVERIFY(total.contains(u"Итого цистерн: "_s + shipments));
    // A net mass outside the tolerance of its preset mass is marked (the
    // demo's overfills are).
    const QString outside
        = m_db->scalar(u"SELECT count(*) FROM dbo.report_shipment "
                       "WHERE OP_MASSA_MARK = '*' AND dbo.dt19(OP_END_TIME) BETWEEN '%1' AND '%2'"_s.arg(start, end));
    QVERIFY(outside.toInt() > 0);
    QCOMPARE(QString::number(marked), outside);
}

void TestReportProgram::twoProgramsOfOneLoginPrintTheirOwn()
{
    // The two operations have different wagon numbers, so the number found in a PDF tells whose
    // document was printed.
    const QString mine = m_db->scalar(u"SELECT min(OP_ID) FROM dbo.V_OPERS WHERE OP_LSTATE = 1"_s);
    const QString theirs
        = m_db->scalar(u"SELECT min(o.OP_ID) FROM dbo.V_OPERS o WHERE o.OP_LSTATE = 1 AND o.W_NOMER <> '%1'"_s.arg(
            field(mine, u"W_NOMER"_s)));
    const QString key = printWaybill(mine);
    QVERIFY(!key.isEmpty());
    // Another program on the same terminal server, with the same database
    // login and address, logs in and prints after this one.
    {
        // The block closes this connection before the reports are run; what it stored has to
        // outlive it.
        db::Connection other;
        QVERIFY(other.open(m_db->connectionString()));
        const db::LoginAnswer login = db::registerUser(other, u"admin"_s, u"admin-pw"_s);
        QVERIFY2(login.accepted, qPrintable(login.message));
        // The login's answer carries the session that is then proved on this same connection,
        // before the command that stores the report parameters.
        QCOMPARE(db::proveOn(other, u"Proc_USER_SESSION"_s, login.session).kind, db::CommandOutcome::Kind::Accepted);
        QCOMPARE(db::executeCommand(other, u"Proc_Upd_Report_Param"_s, { 2, theirs.toInt() }).kind,
            db::CommandOutcome::Kind::Accepted);
    }

    // The other program stored its parameters later, yet the key must lead to this one's waybill.
    // The absence of the other wagon number is checked as well.
    const Run own = runReport(u"Waybill_4.fr3"_s, key);
    QVERIFY2(own.exitCode == 0, qPrintable(own.errors));
    QVERIFY(own.text.contains(field(mine, u"W_NOMER"_s)));
    QVERIFY(!own.text.contains(field(theirs, u"W_NOMER"_s)));

    // Started by hand, without a key: the last document of the workstation.
    const Run byHand = runReport(u"Waybill_4.fr3"_s, QString());
    QVERIFY2(byHand.exitCode == 0, qPrintable(byHand.errors));
    QVERIFY(byHand.text.contains(field(theirs, u"W_NOMER"_s)));
}

// The rows fix what the codes mean: 2 for a template that cannot be read, 3 for missing settings
// or no database, 4 for stored parameters that are absent or belong to another document, 5 for a
// PDF that cannot be written.
void TestReportProgram::failuresHaveTheirExitCodes_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("settings"); // line 3 of the settings file; "-" for none
    QTest::addColumn<QString>("key"); // "own" for the program's
    QTest::addColumn<QString>("pdf"); // where the PDF goes; empty for the default
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unreadable template") << u"Missing.fr3"_s << u"to_VEKS"_s << u"own"_s << QString() << 2
                                         << u"Не удается прочитать шаблон отчета"_s;
    QTest::newRow("no settings file") << u"Waybill_4.fr3"_s << u"-"_s << u"own"_s << QString() << 3
                                      << u"Не найден файл настроек"_s;
    QTest::newRow("no database") << u"Waybill_4.fr3"_s << u"no_such_data_source"_s << u"own"_s << QString() << 3
                                 << u"Нет соединения с базой данных SQL!"_s;
    QTest::newRow("an unknown report key") << u"Waybill_4.fr3"_s << u"to_VEKS"_s << u"0123"_s << QString() << 4
                                           << u"Параметры отчета, сохраненные программой, не найдены"_s;
    QTest::newRow("a waybill stored, the registry asked for")
        << u"Reestr.fr3"_s << u"to_VEKS"_s << u"own"_s << QString() << 4 << u"а шаблон печатает реестр"_s;
    QTest::newRow("a PDF that cannot be written")
        << u"Waybill_4.fr3"_s << u"to_VEKS"_s << u"own"_s << u"/nonexistent/folder/x.pdf"_s << 5
        << u"Не удается записать файл"_s;
}

void TestReportProgram::failuresHaveTheirExitCodes()
{
    QFETCH(QString, templateName);
    QFETCH(QString, settings);
    QFETCH(QString, key);
    QFETCH(QString, pdf);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Printed for every row, also where its key is not used. For the unknown key this matters: a
    // stored document exists, and the program must still report 4 instead of printing the last
    // one.
    const QString ownKey = printWaybill(m_db->scalar(u"SELECT min(OP_ID) FROM dbo.V_OPERS WHERE W_SIZE = 1"_s));
    QVERIFY(!ownKey.isEmpty());
    // A fresh folder instead of the work folder of init, whose valid settings would hide the
    // failures wanted here.
    QTemporaryDir folder;
    if (settings != u"-"_s) {
        QFile file(folder.filePath(u"Project_VEKS.INI"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((u"\r\n\r\n"_s + settings + u"\r\n"_s).toUtf8());
    }

    const Run run = runReport(templateName, key == u"own"_s ? ownKey : key, folder.path(), pdf);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
}

// The database stops a report's statement when its time is up (here it
// waits for the archive, which another connection holds): the message names
// what was read, not a busy database that saved nothing.
void TestReportProgram::timeoutNamesTheReportsView()
{
    const QString key = printWaybill(m_db->scalar(u"SELECT min(OP_ID) FROM dbo.V_OPERS WHERE W_SIZE = 1"_s));
    QVERIFY(!key.isEmpty());
    QProcess holder;
    holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_db->name(), u"-c"_s, u"BEGIN"_s, u"-c"_s,
            u"LOCK TABLE dbo.OPERS_ARCHIV IN ACCESS EXCLUSIVE MODE"_s, u"-c"_s, u"SELECT pg_sleep(600)"_s });
    QTRY_COMPARE_WITH_TIMEOUT(
        m_db->scalar(u"SELECT EXISTS (SELECT 1 FROM pg_locks WHERE relation = "
                     "'dbo.opers_archiv'::regclass AND granted AND mode = 'AccessExclusiveLock')"_s),
        u"t"_s, 30000);
    const Run run = runReport(u"Waybill_4.fr3"_s, key, QString(), QString(), false, u"-c statement_timeout=300"_s);
    m_db->scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                 "WHERE datname = current_database() AND query = 'SELECT pg_sleep(600)'"_s);
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.errors.contains(u"Данные отчета не прочитаны: запрос к dbo.V_REPORT_WAYBILL не выполнен за время"_s),
        qPrintable(run.errors));
    QVERIFY2(!run.errors.contains(db::busyDatabaseText()), qPrintable(run.errors));
}

// A careless administrator logs every statement with its values, and the
// data source asks for statements with their values written into the text:
// still neither the server's log nor pg_stat_activity holds the password
// typed at the login, the session's secret or the report key that the
// program and veks-report (two processes) use.
void TestReportProgram::secretsReachNeitherLogNorActivity()
{
    QFile log(qEnvironmentVariable("VEKS_TEST_WORK") + u"/pgdata/server.log"_s);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    // Random for each run, so a match in the log can only come from this test and not from an
    // older entry.
    const QString password = u"pw-"_s + QString::number(QRandomGenerator::global()->generate64(), 36);
    // This statement carries the password in its text. It runs before the logging is switched on
    // and before the log position is taken below.
    QVERIFY(m_db->execute(u"INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_PSW_HASH) "
                          "VALUES ('hunted', 2, public.crypt('%1', public.gen_salt('bf', 4)))"_s.arg(password)));
    // Settings made by ALTER DATABASE hold for sessions that begin afterwards, so the connections
    // opened further down are logged in full.
    const QString database = u"ALTER DATABASE "_s + m_db->name();
    for (const QString& setting : { u"log_statement = 'all'"_s, u"log_min_duration_statement = 0"_s,
             u"log_parameter_max_length = -1"_s, u"log_parameter_max_length_on_error = -1"_s })
        QVERIFY(m_db->execute(database + u" SET "_s + setting));
    // Meant for veks-report, which starts later as a new process. The appended line falls into the
    // last section of the file.
    QFile dataSource(qEnvironmentVariable("ODBCINI"));
    QVERIFY(dataSource.open(QIODevice::Append));
    dataSource.write("UseServerSidePrepare = 0\n");
    dataSource.close();
    // Reading begins at the present end of the log, which leaves out the INSERT above and the
    // output of earlier tests.
    log.seek(log.size());

    // This process read the data source file before; its connection asks
    // the same in its connection string.
    db::Connection connection(m_test->session);
    QVERIFY(connection.open(m_db->connectionString() + u";UseServerSidePrepare=0"_s));
    const db::LoginAnswer login = db::registerUser(connection, u"hunted"_s, password);
    QVERIFY2(login.accepted, qPrintable(login.message));
    // Switches the context from the operator of init to this login before the waybill is printed,
    // so the secret searched for is that of the session in use.
    m_test->session.begin(connection, login.session);
    const QString operation = m_db->scalar(u"SELECT min(OP_ID) FROM dbo.OPER_DETAILS"_s);
    const QString key = printWaybill(operation);
    QVERIFY(!key.isEmpty());
    const Run run = runReport(u"Waybill_4.fr3"_s, key);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // a wrong password makes the login's statement an error as well
    QVERIFY(!db::registerUser(connection, u"hunted"_s, password + u'x').accepted);

    // The last statement of every connection stays in pg_stat_activity: the
    // refused login's, were its values written into its text.
    const QString activity
        = m_db->scalar(u"SELECT string_agg(query, ' | ') FROM pg_stat_activity WHERE datname = current_database()"_s);
    const QString written = QString::fromUtf8(log.readAll());
    // The calls must be in the log. Otherwise the absence of the secrets would only show that
    // nothing was logged. Case is ignored because the spelling in the statement may differ.
    for (const QString& call : { u"Proc_USER_REGISTRATION"_s, u"Proc_USER_SESSION"_s, u"Proc_REPORT_SESSION"_s })
        QVERIFY2(written.contains(call, Qt::CaseInsensitive), qPrintable(call));
    // On a match the log check prints the secret alone, since the log text would be too long for a
    // message.
    for (const QString& secret : { password, login.session, key }) {
        QVERIFY2(!activity.contains(secret), qPrintable(activity));
        QVERIFY2(!written.contains(secret), qPrintable(secret));
    }
    // Sessions that begin after this log as the server's own configuration says.
    for (const QString& setting : { u"log_statement"_s, u"log_min_duration_statement"_s, u"log_parameter_max_length"_s,
             u"log_parameter_max_length_on_error"_s })
        QVERIFY(m_db->execute(database + u" RESET "_s + setting));
}

QTEST_MAIN(TestReportProgram)
#include "test_report_program.moc"
