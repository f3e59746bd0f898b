#include "app/settings.h"
#include "core/report_print.h"
#include "db/connection.h"
#include "db/session.h"
#include "demo_data.h"
#include "gui_helpers.h"
#include "module1/module1.h"
#include "report_recorder.h"
#include "test_database.h"
#include "ui/report_printing.h"
#include "work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The program's side of printing: the parameters stored, the files checked
// and the report program started, here a script that records how it was
// started.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void waybillTemplateAndType_data();
    void waybillTemplateAndType();
    void bothMessagesWithTheDefaultFolders();
    void letterCaseOfTheProgramCounts();
    void registryWithTheEndBeforeTheStart();
    void refusedParametersStartNothing();

private:
    // The settings file names the recorder and a template folder with a
    // blank in its name; then the program's start-up and a login.
    void startWithSettings(bool settingsFile);
    QString operationOfSize(int wagonSize);
    QString lastStored();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<ReportRecorder> m_recorder;
    std::unique_ptr<db::Connection> m_connection;
    QString m_reportDir;
};

void TestPrinting::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(u"printing"_s);
    QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
    const QString demo = loadDemoData(*m_db);
    QVERIFY2(demo.isEmpty(), qPrintable(demo));
}

void TestPrinting::init()
{
    m_test = std::make_unique<TestContext>();
    m_folder = std::make_unique<WorkFolder>();
    m_recorder = std::make_unique<ReportRecorder>();
    m_reportDir = m_folder->path() + u"/Report templates"_s;
}

void TestPrinting::cleanup()
{
    closeAllWindows();
    m_connection.reset();
    db::session::clearSecret();
    m_recorder.reset();
    m_folder.reset();
    m_test.reset();
}

void TestPrinting::startWithSettings(bool settingsFile)
{
    if (settingsFile) {
        QVERIFY(QDir().mkpath(m_reportDir));
        for (const QString& name : { u"Waybill_4.fr3"_s, u"Waybill_8.fr3"_s, u"Reestr.fr3"_s }) {
            QFile file(m_reportDir + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_folder->writeSettings({ m_recorder->folder(), m_reportDir, m_db->connectionString() });
    }
    const QString login = startSession(*m_db, u"operator"_s);
    QVERIFY2(login.isEmpty(), qPrintable(login));
    app::loadSettings(module1());
    m_connection = std::make_unique<db::Connection>();
    QVERIFY(m_connection->open(module1().DbConnectionString));
}

QString TestPrinting::operationOfSize(int wagonSize)
{
    return m_db->scalar(
        u"SELECT OP_ID FROM dbo.V_OPERS WHERE W_SIZE = %1 AND OP_MASSA_SHIP IS NOT NULL ORDER BY OP_ID LIMIT 1"_s.arg(
            wagonSize));
}

QString TestPrinting::lastStored()
{
    return m_db->scalar(u"SELECT concat_ws(' ', TYPE_REP, OP_ID, START_TIME, END_TIME) FROM dbo.REPORT_PARAM "
                        "ORDER BY RP_STORED DESC LIMIT 1"_s);
}

void TestPrinting::waybillTemplateAndType_data()
{
    QTest::addColumn<int>("wagonSize");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("reportType");
    QTest::newRow("four axles") << 1 << u"Waybill_4.fr3"_s << 1;
    QTest::newRow("eight axles") << 3 << u"Waybill_8.fr3"_s << 2;
}

void TestPrinting::waybillTemplateAndType()
{
    QFETCH(int, wagonSize);
    QFETCH(QString, templateName);
    QFETCH(int, reportType);
    startWithSettings(true);
    const QString operation = operationOfSize(wagonSize);
    QVERIFY(!operation.isEmpty());
    const QString before = QDir::currentPath();

    ui::printWaybill(m_test->context, *m_connection, wagonSize, operation.toInt(), nullptr);

    QVERIFY(m_recorder->waitForStart());
    QVERIFY2(m_test->messages.messages().isEmpty(), qPrintable(m_test->messages.messages().value(0).text));
    QCOMPARE(module1().WaybillTemplate, templateName);
    QCOMPARE(m_recorder->arguments(), QStringList({ m_reportDir + u'/' + templateName, u"/show"_s }));
    // Started in the program's own folder, which stays current.
    QCOMPARE(m_recorder->currentFolder(), m_folder->path());
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(lastStored(), QString::number(reportType) + u' ' + operation);

    // The report key in the environment opens the stored parameters, and it
    // is not the session's secret.
    const QString key = m_recorder->reportKey();
    QVERIFY(!key.isEmpty());
    QVERIFY(key != db::session::presentation()->secret);
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM dbo.REPORT_PARAM WHERE RP_KEY_HASH = sha256(convert_to('"_s + key
                 + u"', 'UTF8')) AND OP_ID = "_s + operation),
        u"1"_s);
}

void TestPrinting::bothMessagesWithTheDefaultFolders()
{
    startWithSettings(false);
    const QString operation = operationOfSize(1);
    const QString before = QDir::currentPath();

    ui::printWaybill(m_test->context, *m_connection, 1, operation.toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).title, u"Внимание"_s);
    QCOMPARE(messages.at(0).text, u"Не найден файл ("_s + m_folder->path() + u"/Reports/Waybill_4.fr3) !"_s);
    QCOMPARE(messages.at(1).title, u"Внимание"_s);
    QCOMPARE(
        messages.at(1).text, u"Не найден файл ("_s + QCoreApplication::applicationDirPath() + u"/veks-report) !"_s);
    QCOMPARE(QDir::currentPath(), before);
    // The parameters were stored before the checks.
    QCOMPARE(lastStored(), u"1 "_s + operation);
}

void TestPrinting::letterCaseOfTheProgramCounts()
{
    m_recorder = std::make_unique<ReportRecorder>(u"Veks-Report"_s);
    startWithSettings(true);
    const QString before = QDir::currentPath();

    ui::printWaybill(m_test->context, *m_connection, 1, operationOfSize(1).toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, u"Не найден файл ("_s + m_recorder->folder() + u"/veks-report) !"_s);
    QVERIFY(m_recorder->staysUnstarted());
    QCOMPARE(QDir::currentPath(), before);
}

void TestPrinting::registryWithTheEndBeforeTheStart()
{
    startWithSettings(true);

    ui::printRegistry(m_test->context, *m_connection, u"  2024-03-06 00:00:00 "_s, u"2024-03-05 23:59:59"_s, nullptr);

    QVERIFY(m_recorder->waitForStart());
    QVERIFY(m_test->messages.messages().isEmpty());
    QCOMPARE(m_recorder->arguments(), QStringList({ m_reportDir + u"/Reestr.fr3"_s, u"/show"_s }));
    QCOMPARE(lastStored(), u"3 2024-03-06 00:00:00 2024-03-05 23:59:59"_s);
    QCOMPARE(module1().WaybillTemplate, u"Reestr.fr3"_s);

    // The next waybill chooses its own template again.
    m_recorder->clear();
    ui::printWaybill(m_test->context, *m_connection, 3, operationOfSize(3).toInt(), nullptr);
    QVERIFY(m_recorder->waitForStart());
    QCOMPARE(m_recorder->arguments().value(0), m_reportDir + u"/Waybill_8.fr3"_s);
}

void TestPrinting::refusedParametersStartNothing()
{
    startWithSettings(true);
    const QString missing = m_db->scalar(u"SELECT max(OP_ID) + 1000 FROM dbo.OPER_DETAILS"_s);

    ui::printWaybill(m_test->context, *m_connection, 1, missing.toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, u"Внимание!"_s);
    QCOMPARE(messages.at(0).text, u"Заказ не найден!"_s);
    QVERIFY(m_recorder->staysUnstarted());
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
