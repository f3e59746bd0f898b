/*
 * Runs the printing code against a real test database and checks three traces of a print: the row
 * stored in dbo.REPORT_PARAM, the messages shown and the command line a recorder script received.
 * One database serves the whole run, while the context, work folder, recorder and connection are
 * made anew around each test. A test first calls startWithSettings, which everything later depends
 * on, then prints either through ui::printWaybill directly or through the buttons of the windows.
 * The report program is a separate process, so a test waits for the recorder before reading what
 * it recorded.
 */
#include "app/program_windows.h"
#include "app/settings.h"
#include "core/report_print.h"
#include "db/connection.h"
#include "db/session.h"
#include "demo_data.h"
#include "gui_helpers.h"
#include "module1/module1.h"
#include "operations/form_opers.h"
#include "operations/form_time.h"
#include "report_recorder.h"
#include "test_database.h"
#include "ui/report_printing.h"
#include "work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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
    void programThatCannotStartSaysSo();
    void refusedParametersStartNothing();
    void waybillButtonPrintsTheCurrentOperation();
    void registryDialog();
    void registryDialogCancelled();
    void registryDialogClosesWhenAFileIsMissing();

private:
    // The settings file names the recorder and a template folder with a
    // blank in its name; then the program's start-up and a login.
    void startWithSettings(bool settingsFile);
    QString operationOfSize(int wagonSize);
    QString lastStored();
    Form_OPERS* openOperations();
    Form_TIME* openRegistryDialog();

    // Built once in initTestCase and kept between tests, so rows stored by earlier tests are still
    // there for later ones.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<ReportRecorder> m_recorder;
    // Opened by startWithSettings from the loaded settings; empty until then.
    std::unique_ptr<db::Connection> m_connection;
    // Set in init as a path only; the folder exists on disk once startWithSettings(true) has made
    // it.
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
    app::registerProgramWindows(m_test->context);
    // A fixed clock makes the default period of the registry dialog predictable: 2024-03-05,
    // whatever day the tests run.
    m_test->clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    m_folder = std::make_unique<WorkFolder>();
    m_recorder = std::make_unique<ReportRecorder>();
    m_reportDir = m_folder->path() + u"/Report templates"_s;
}

// Windows go first, while the context they were opened from still exists. The connection was built
// on the session, so it is dropped before the session is cleared, and the context itself goes
// last.
void TestPrinting::cleanup()
{
    closeAllWindows();
    m_connection.reset();
    m_test->session.clear();
    m_recorder.reset();
    m_folder.reset();
    m_test.reset();
}

void TestPrinting::startWithSettings(bool settingsFile)
{
    // With false no settings file is written, and the program falls back on its default folders.
    if (settingsFile) {
        QVERIFY(QDir().mkpath(m_reportDir));
        for (const QString& name : { u"Waybill_4.fr3"_s, u"Waybill_8.fr3"_s, u"Reestr.fr3"_s }) {
            QFile file(m_reportDir + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Must be written before app::loadSettings below, which fills the state that later
        // supplies the connection string and the folders.
        m_folder->writeSettings({ m_recorder->folder(), m_reportDir, m_db->connectionString() });
    }
    const QString login = startSession(*m_test, *m_db, u"operator"_s);
    QVERIFY2(login.isEmpty(), qPrintable(login));
    app::loadSettings(m_test->state);
    m_connection = std::make_unique<db::Connection>(m_test->session);
    QVERIFY(m_connection->open(m_test->state.DbConnectionString));
}

// Takes the lowest OP_ID of the given wagon size that has a shipped mass, so repeated calls on
// unchanged data name the same operation.
QString TestPrinting::operationOfSize(int wagonSize)
{
    return m_db->scalar(
        u"SELECT OP_ID FROM dbo.V_OPERS WHERE W_SIZE = %1 AND OP_MASSA_SHIP IS NOT NULL ORDER BY OP_ID LIMIT 1"_s.arg(
            wagonSize));
}

// Reads the newest row as one string. concat_ws skips NULLs, so a waybill comes back as type and
// operation, such as "1 17", and a registry as type and period, with no gap for the missing
// operation.
QString TestPrinting::lastStored()
{
    return m_db->scalar(u"SELECT concat_ws(' ', TYPE_REP, OP_ID, START_TIME, END_TIME) FROM dbo.REPORT_PARAM "
                        "ORDER BY RP_STORED DESC LIMIT 1"_s);
}

Form_OPERS* TestPrinting::openOperations()
{
    auto* list = qobject_cast<Form_OPERS*>(m_test->openers.open(ui::WindowKind::Operations));
    // Null stands for two failures alike: no window of this type came, or its rows did not load.
    return list && waitLoaded(list) ? list : nullptr;
}

Form_TIME* TestPrinting::openRegistryDialog()
{
    Form_OPERS* list = openOperations();
    if (!list || !click(list, u"Comm_Registry"_s))
        return nullptr;
    return openWindow<Form_TIME>();
}

// The wagon size chooses both the template and the stored type: size 1 gives Waybill_4.fr3 and
// type 1, size 3 gives Waybill_8.fr3 and type 2.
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
    // value(0) yields a default message on an empty list, where at(0) would be out of range.
    QVERIFY2(m_test->messages.messages().isEmpty(), qPrintable(m_test->messages.messages().value(0).text));
    QCOMPARE(m_test->state.WaybillTemplate, templateName);
    QCOMPARE(m_recorder->arguments(), QStringList({ m_reportDir + u'/' + templateName, u"/show"_s }));
    // Started in the program's own folder, which stays current.
    QCOMPARE(m_recorder->currentFolder(), m_folder->path());
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(lastStored(), QString::number(reportType) + u' ' + operation);

    // The report key in the environment opens the stored parameters, and it
    // is not the session's secret.
    const QString key = m_recorder->reportKey();
    QVERIFY(!key.isEmpty());
    QVERIFY(key != m_test->session.secret());
    // The table holds a hash of the key, so the key is hashed by the database and compared there;
    // exactly one row for this operation must match.
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM dbo.REPORT_PARAM WHERE RP_KEY_HASH = dbo.secret_verifier('"_s + key
                 + u"') AND OP_ID = "_s + operation),
        u"1"_s);
}

void TestPrinting::bothMessagesWithTheDefaultFolders()
{
    startWithSettings(false);
    const QString operation = operationOfSize(1);
    const QString before = QDir::currentPath();

    ui::printWaybill(m_test->context, *m_connection, 1, operation.toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    // Two messages show that a missing template does not end the checks: the report program is
    // looked for as well.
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
    // Replaced before startWithSettings, because that call writes the recorder's folder into the
    // settings file.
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

void TestPrinting::programThatCannotStartSaysSo()
{
    // Copied to the workstation without its executable bit.
    startWithSettings(true);
    const QString program = m_recorder->folder() + u"/veks-report"_s;
    // The file still exists, so the check for missing files passes and the failure comes from the
    // start itself, with its own title and text.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));

    ui::printWaybill(m_test->context, *m_connection, 1, operationOfSize(1).toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, u"Внимание!"_s);
    QCOMPARE(messages.at(0).text, u"Не удалось запустить программу отчетов ("_s + program + u") !"_s);
    QVERIFY(m_recorder->staysUnstarted());
}

void TestPrinting::refusedParametersStartNothing()
{
    startWithSettings(true);
    // An id 1000 above the highest one in the table belongs to no operation there.
    const QString missing = m_db->scalar(u"SELECT max(OP_ID) + 1000 FROM dbo.OPER_DETAILS"_s);

    ui::printWaybill(m_test->context, *m_connection, 1, missing.toInt(), nullptr);

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, u"Внимание!"_s);
    QCOMPARE(messages.at(0).text, u"Заказ не найден!"_s);
    QVERIFY(m_recorder->staysUnstarted());
}

void TestPrinting::waybillButtonPrintsTheCurrentOperation()
{
    startWithSettings(true);
    Form_OPERS* list = openOperations();
    QVERIFY(list);
    // A copy taken before the click, so the expectations below rest on the operation that was
    // current when the button was pressed.
    const OperationRecord current = m_test->state.CurrentOperation;
    QVERIFY(current.OP_ID > 0);

    QVERIFY(click(list, u"Comm_Delivery"_s));

    QVERIFY(m_recorder->waitForStart());
    // The check of the tests where nothing starts sees this start.
    QVERIFY(!m_recorder->staysUnstarted());
    // The demo data decides which operation is current, so the expected template and type are
    // derived from its size.
    const QString templateName = current.W_SIZE == 1 ? u"Waybill_4.fr3"_s : u"Waybill_8.fr3"_s;
    QCOMPARE(m_recorder->arguments(), QStringList({ m_reportDir + u'/' + templateName, u"/show"_s }));
    QCOMPARE(lastStored(), QString::number(current.W_SIZE == 1 ? 1 : 2) + u' ' + QString::number(current.OP_ID));
    QVERIFY(m_test->messages.messages().isEmpty());
}

void TestPrinting::registryDialog()
{
    startWithSettings(true);
    Form_TIME* dialog = openRegistryDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Период времени"_s);
    // Today by the program's clock.
    QCOMPARE(textOf(dialog, u"Txt_Start_Time"_s), u"2024-03-05 00:00:00"_s);
    QCOMPARE(textOf(dialog, u"Txt_End_Time"_s), u"2024-03-05 23:59:59"_s);

    // An end before the start is stored and printed all the same.
    setTextOf(dialog, u"Txt_End_Time"_s, u" 2024-03-04 23:59:59 "_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));

    QVERIFY(m_recorder->waitForStart());
    QCOMPARE(m_recorder->arguments(), QStringList({ m_reportDir + u"/Reestr.fr3"_s, u"/show"_s }));
    // The end was typed with blanks around it, and the stored value reads back without them.
    QCOMPARE(lastStored(), u"3 2024-03-05 00:00:00 2024-03-04 23:59:59"_s);
    // The registry's template goes into the same state field as a waybill's, which is why the next
    // waybill is tried below.
    QCOMPARE(m_test->state.WaybillTemplate, u"Reestr.fr3"_s);
    QVERIFY(!openWindow<Form_TIME>());

    // The next waybill chooses its own template again.
    m_recorder->clear();
    QVERIFY(click(openWindow<Form_OPERS>(), u"Comm_Delivery"_s));
    QVERIFY(m_recorder->waitForStart());
    // Either waybill template will do here; what matters is that Reestr.fr3 has not stayed in use.
    QVERIFY(m_recorder->arguments().value(0).contains(u"/Waybill_"_s));
}

void TestPrinting::registryDialogCancelled()
{
    startWithSettings(true);
    // Earlier tests may have left rows, so cancelling is proved by an unchanged newest row, not by
    // an empty table.
    const QString before = lastStored();
    Form_TIME* dialog = openRegistryDialog();
    QVERIFY(dialog);

    QVERIFY(click(dialog, u"Comm_Exit"_s));

    QVERIFY(!openWindow<Form_TIME>());
    QVERIFY(m_recorder->staysUnstarted());
    QCOMPARE(lastStored(), before);
}

void TestPrinting::registryDialogClosesWhenAFileIsMissing()
{
    startWithSettings(true);
    // Removed after startWithSettings has created it. The recorder script stays in place, so one
    // message is expected and not two.
    QVERIFY(QFile::remove(m_reportDir + u"/Reestr.fr3"_s));
    Form_TIME* dialog = openRegistryDialog();
    QVERIFY(dialog);

    QVERIFY(click(dialog, u"Comm_Save"_s));

    const QList<ui::MessageRecorder::Message> messages = m_test->messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, u"Не найден файл ("_s + m_reportDir + u"/Reestr.fr3) !"_s);
    QVERIFY(!openWindow<Form_TIME>());
    // The parameters are stored before the files are checked, so the untouched default period is
    // in the table although nothing was printed.
    QCOMPARE(lastStored(), u"3 2024-03-05 00:00:00 2024-03-05 23:59:59"_s);
    QVERIFY(m_recorder->staysUnstarted());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here for its meta-object code to be compiled.
QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
