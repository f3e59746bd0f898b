#include "app/form_main.h"
#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "module1/module1.h"
#include "operations/form_opers.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The running program when its database server restarts, stops for a while,
// or drops a connection in the middle of a command. The server is one of
// this test's own (with_own_server.sh), which it stops and starts.
class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restartedServer_data();
    void restartedServer();
    void unreachableServerChangesNothing();
    void lampFollowsTheServer();
    void liveListFollowsTheServerBack();
    void lostAnswerIsNotRepeated();

private:
    static bool server(const QString& action);
    Form_SealType* openList() { return m_fx.open<Form_SealType>(ui::WindowKind::SealTypes); }
    Form_Ins_Upd_SealType* openCreateDialog(Form_SealType* list);
    QString created() { return m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-9'"_s); }
    QList<ui::MessageRecorder::Message> waitForMessages(int count);

    WindowFixture m_fx { u"reconnect"_s, { u"users.sql"_s, u"sealtypes.sql"_s } };
};

bool TestReconnect::server(const QString& action)
{
    QProcess control;
    control.start(u"bash"_s,
        { qEnvironmentVariable("VEKS_SOURCE_DIR") + u"/tests/failover/server.sh"_s, action,
            qEnvironmentVariable("VEKS_SERVER_DATA") });
    return control.waitForFinished(60000) && control.exitStatus() == QProcess::NormalExit && control.exitCode() == 0;
}

void TestReconnect::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VEKS_SERVER_DATA"), "run through with_own_server.sh");
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestReconnect::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestReconnect::cleanup()
{
    server(u"start"_s);
    m_fx.finishTest();
}

Form_Ins_Upd_SealType* TestReconnect::openCreateDialog(Form_SealType* list)
{
    Form_Ins_Upd_SealType* dialog = m_fx.openDialog<Form_Ins_Upd_SealType>(list, u"BTN_Insert"_s);
    if (dialog) {
        typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-9"_s);
        typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"Пломба"_s);
    }
    return dialog;
}

// The messages once `count` have come, and those still queued: the
// restored-link message is posted during the action and shown after it.
QList<ui::MessageRecorder::Message> TestReconnect::waitForMessages(int count)
{
    if (QTest::qWaitFor([&] { return m_fx.test().messages.messages().size() >= count; }, eventLimit))
        QCoreApplication::sendPostedEvents();
    return m_fx.test().messages.take();
}

void TestReconnect::restartedServer_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("the list is read again") << false;
    QTest::newRow("a create is saved") << true;
}

void TestReconnect::restartedServer()
{
    QFETCH(bool, save);
    Form_SealType* list = openList();
    QVERIFY(list);
    Form_Ins_Upd_SealType* dialog = save ? openCreateDialog(list) : nullptr;
    QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЗПУ-8', 'Пломба')"_s));
    QVERIFY(server(u"restart"_s));

    if (save)
        QVERIFY(click(dialog, u"Comm_Save"_s));
    else
        list->refresh();
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = waitForMessages(1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Связь с базой данных потеряна и восстановлена"_s);
    QCOMPARE(list->rowCount(), save ? 5 : 4);
    // The session lives in the database: the new connection acts for the user.
    QCOMPARE(created(), save ? u"1"_s : u"0"_s);
}

void TestReconnect::unreachableServerChangesNothing()
{
    Form_SealType* list = openList();
    QVERIFY(list);
    Form_Ins_Upd_SealType* dialog = openCreateDialog(list);
    QVERIFY(dialog);
    QVERIFY(server(u"stop"_s));

    QVERIFY(click(dialog, u"Comm_Save"_s));
    QList<ui::MessageRecorder::Message> shown = waitForMessages(1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text,
        u"Нет связи с сервером базы данных. Ничего не изменено: повторите действие, когда связь восстановится."_s);
    QCOMPARE(openWindow<Form_Ins_Upd_SealType>(), dialog);
    QCOMPARE(textOf(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-9"_s);

    QVERIFY(server(u"start"_s));
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    shown = waitForMessages(1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, u"Связь с базой данных потеряна и восстановлена"_s);
    QCOMPARE(created(), u"1"_s);
}

void TestReconnect::lampFollowsTheServer()
{
    auto* window = new Form_Main(m_fx.test().context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(window->load());
    window->show();
    QLabel* label = child<QLabel>(window, u"Label1"_s);
    QWidget* green = child<QWidget>(window, u"Shape_Green"_s);
    QCOMPARE(label->text(), u"Связь с базой данных установлена"_s);

    QVERIFY(server(u"stop"_s));
    // Nothing tells the lamp until the program next talks to the database.
    QVERIFY(green->isVisible());
    QVERIFY(!openList());
    QTRY_VERIFY_WITH_TIMEOUT(!green->isVisible(), eventLimit);
    QVERIFY(child<QWidget>(window, u"Shape_Red"_s)->isVisible());
    QCOMPARE(label->text(), u"Отсутствует связь с базой данных"_s);
    QCOMPARE(m_fx.test().messages.take().size(), 1);

    QVERIFY(server(u"start"_s));
    QVERIFY(openList());
    QTRY_VERIFY_WITH_TIMEOUT(green->isVisible(), eventLimit);
    QCOMPARE(label->text(), u"Связь с базой данных установлена"_s);
}

// A live list's listener is the program's own probe: the lamp and the list
// follow the server away and back without any action of the user's.
void TestReconnect::liveListFollowsTheServerBack()
{
    auto* window = new Form_Main(m_fx.test().context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(window->load());
    window->show();
    QWidget* green = child<QWidget>(window, u"Shape_Green"_s);
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->isLive(), eventLimit);
    const QString title = list->windowTitle();

    QVERIFY(server(u"stop"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!green->isVisible(), eventLimit);
    QCOMPARE(child<QLabel>(window, u"Label1"_s)->text(), u"Отсутствует связь с базой данных"_s);
    QVERIFY(!list->isLive());
    QCOMPARE(list->windowTitle(), title + u" — не обновляется, данные могут быть устаревшими"_s);

    QVERIFY(server(u"start"_s));
    QTRY_VERIFY_WITH_TIMEOUT(green->isVisible(), eventLimit);
    QTRY_VERIFY_WITH_TIMEOUT(list->isLive(), eventLimit);
    QCOMPARE(list->windowTitle(), title);
    QCOMPARE(child<QLabel>(window, u"Label1"_s)->text(), u"Связь с базой данных установлена"_s);
    // Nothing was said: the user did nothing that failed.
    QCOMPARE(m_fx.test().messages.take().size(), 0);
}

void TestReconnect::lostAnswerIsNotRepeated()
{
    Form_SealType* list = openList();
    QVERIFY(list);
    Form_Ins_Upd_SealType* dialog = openCreateDialog(list);
    QVERIFY(dialog);
    // Another session holds the table, so the create waits inside the
    // database; that session then ends the waiting connection, as a server
    // lost in the middle of a command would.
    QProcess holder;
    holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_fx.db().name(), u"-c"_s,
            u"BEGIN; LOCK TABLE dbo.SEALTYPE IN SHARE MODE; SELECT pg_advisory_lock(7); "
            "DO $$ BEGIN FOR i IN 1..200 LOOP "
            "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE datname = current_database() AND wait_event_type = 'Lock'; "
            "EXIT WHEN FOUND; PERFORM pg_sleep(0.05); END LOOP; END $$; COMMIT;"_s });
    QTRY_COMPARE_WITH_TIMEOUT(
        m_fx.db().scalar(u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = 7"_s), u"1"_s,
        eventLimit);

    QVERIFY(click(dialog, u"Comm_Save"_s));
    // It ended while the save waited for it, or ends now.
    QVERIFY(holder.state() == QProcess::NotRunning || holder.waitForFinished(20000));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = waitForMessages(1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text,
        u"Связь с базой данных потеряна и восстановлена. Команда могла быть выполнена или не выполнена: "
        "проверьте по списку, что сохранено в базе данных."_s);
    // Not sent again: the list shows what was stored, and the dialog is done.
    QCOMPARE(created(), u"0"_s);
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(list->rowCount(), 3);
}

QTEST_MAIN(TestReconnect)
#include "test_reconnect.moc"
