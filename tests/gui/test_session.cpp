#include "app/form_main.h"
#include "app/form_registration.h"
#include "app/termination_signals.h"
#include "db/command.h"
#include "db/connection.h"
#include "db/schema_version.h"
#include "db/session.h"
#include "gui_helpers.h"
#include "module1/module1.h"
#include "test_database.h"
#include "work_folder.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The database session of the real program: its connections act for the user
// logged in through it, logout ends the session in the database, and another
// process of the same database login gets no rights.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openConnectionActsForEachNewLogin();
    void logoutEndsTheSession();
    void connectionsBelongToTheirSession();
    void anotherProcessOfTheLoginGetsNoRights();
    void terminationSignalEndsLikeAnExit_data();
    void terminationSignalEndsLikeAnExit();
    void loginRefusesADatabaseOfAnotherSchema_data();
    void loginRefusesADatabaseOfAnotherSchema();

private:
    void logIn(const QString& login);
    QString newSealType(const db::Connection& connection, const QString& code);
    QString sessionsOf(const QString& login);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
    Form_Main* m_window = nullptr;
};

void TestSession::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(u"session"_s, QStringList { u"users.sql"_s });
    QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
}

void TestSession::init()
{
    QVERIFY2(m_db->reset({ u"users.sql"_s }), qPrintable(m_db->error()));
    m_test = std::make_unique<TestContext>();
    m_folder = std::make_unique<WorkFolder>();
    m_folder->writeSettings({ u"c:"_s, m_folder->path() + u"/Reports"_s, m_db->connectionString() });
    m_window = new Form_Main(m_test->context);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->load();
    m_window->show();
}

void TestSession::cleanup()
{
    closeAllWindows();
    m_folder.reset();
    m_test.reset();
}

// Through the real login dialog, with the password of the fixture.
void TestSession::logIn(const QString& login)
{
    QTest::mouseClick(child<QPushButton>(m_window, u"Comm_Registration"_s), Qt::LeftButton);
    auto* dialog = openWindow<Form_Registration>();
    QVERIFY(dialog);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Txt_Login"_s), login);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Txt_Psw"_s), login + u"-pw"_s);
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_OK"_s), Qt::LeftButton);
    QVERIFY2(m_test->messages.messages().isEmpty(), qPrintable(m_test->messages.messages().value(0).text));
}

// A change sent as the logged-in user: "accepted" or the refusal.
QString TestSession::newSealType(const db::Connection& connection, const QString& code)
{
    const db::CommandOutcome outcome
        = db::executeCommand(connection, u"Proc_Ins_SEALTYPE"_s, { code, u"Пломба"_s, m_test->state.UserId });
    return outcome.kind == db::CommandOutcome::Kind::Accepted ? u"accepted"_s : outcome.message;
}

QString TestSession::sessionsOf(const QString& login)
{
    return m_db->scalar(u"SELECT count(*) FROM dbo.USER_SESSIONS s JOIN dbo.USERS u ON u.U_ID = s.US_U_ID "
                        "WHERE u.U_LOGIN = '"_s
        + login + u'\'');
}

// A database the program cannot work with: the login says so in one message
// naming both versions and sends no password; nobody is logged in.
void TestSession::loginRefusesADatabaseOfAnotherSchema_data()
{
    const int program = db::programSchemaVersion();
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no version recorded") << u"DROP VIEW dbo.V_SCHEMA_VERSION"_s
                                         << db::missingSchemaVersionText(program);
    QTest::newRow("upgraded past this program")
        << u"SELECT dbo.record_schema_version(%1, %1)"_s.arg(program + 1)
        << u"База данных обновлена до версии схемы %1 и работает с программами версии схемы не ниже %1, а эта "
           "программа — версии %2. Установите на это рабочее место новую версию программы."_s.arg(program + 1)
               .arg(program);
}

void TestSession::loginRefusesADatabaseOfAnotherSchema()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QVERIFY2(m_db->execute(change), qPrintable(m_db->error()));
    const QString refusals = m_db->scalar(u"SELECT count(*) FROM dbo.LOGIN_REFUSALS"_s);
    QTest::mouseClick(child<QPushButton>(m_window, u"Comm_Registration"_s), Qt::LeftButton);
    auto* dialog = openWindow<Form_Registration>();
    QVERIFY(dialog);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Txt_Login"_s), u"admin"_s);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Txt_Psw"_s), u"wrong-pw"_s);
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_OK"_s), Qt::LeftButton);
    QCOMPARE(m_test->messages.messages().size(), 1);
    QCOMPARE(m_test->messages.messages().value(0).text, message);
    QCOMPARE(m_test->state.UserId, 0);
    // a password was checked nowhere
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM dbo.LOGIN_REFUSALS"_s), refusals);
}

void TestSession::openConnectionActsForEachNewLogin()
{
    // A window's connection, opened while nobody is logged in.
    db::Connection window(m_test->session);
    QVERIFY(window.open(m_test->state.DbConnectionString));

    logIn(u"oper"_s);
    QCOMPARE(newSealType(window, u"А-1"_s), u"accepted"_s);

    const qint32 operId = m_test->state.UserId;
    logIn(u"admin"_s);
    QCOMPARE(newSealType(window, u"А-2"_s), u"accepted"_s);
    QCOMPARE(sessionsOf(u"oper"_s), u"0"_s);
    const db::CommandOutcome asOperator
        = db::executeCommand(window, u"Proc_Ins_SEALTYPE"_s, { u"А-3"_s, u"Пломба"_s, operId });
    QCOMPARE(asOperator.message, u"Пользователь не зарегистрирован на этом рабочем месте!"_s);
}

void TestSession::logoutEndsTheSession()
{
    db::Connection window(m_test->session);
    QVERIFY(window.open(m_test->state.DbConnectionString));
    logIn(u"admin"_s);
    const qint32 adminId = m_test->state.UserId;
    QCOMPARE(sessionsOf(u"admin"_s), u"1"_s);

    QTest::mouseClick(child<QPushButton>(m_window, u"Comm_EXIT"_s), Qt::LeftButton);

    QCOMPARE(sessionsOf(u"admin"_s), u"0"_s);
    // The window stays open; even a change that names the administrator is refused now.
    const db::CommandOutcome outcome
        = db::executeCommand(window, u"Proc_Ins_SEALTYPE"_s, { u"А-4"_s, u"Пломба"_s, adminId });
    QCOMPARE(outcome.message, u"Пользователь не зарегистрирован на этом рабочем месте!"_s);
    QVERIFY(m_test->messages.messages().isEmpty());
}

// A login reaches only the connections of its own session; a connection that
// outlives its session goes on without one.
void TestSession::connectionsBelongToTheirSession()
{
    auto other = std::make_unique<db::Session>();
    db::Connection elsewhere(*other);
    QVERIFY(elsewhere.open(m_test->state.DbConnectionString));
    logIn(u"oper"_s);
    const QString refused = u"Пользователь не зарегистрирован на этом рабочем месте!"_s;
    QCOMPARE(newSealType(elsewhere, u"Б-1"_s), refused);

    other.reset();
    QVERIFY(elsewhere.reopen());
    QCOMPARE(newSealType(elsewhere, u"Б-2"_s), refused);
}

void TestSession::anotherProcessOfTheLoginGetsNoRights()
{
    logIn(u"admin"_s);
    const QString raiseGuest = u"SELECT res_msg FROM dbo.Proc_Upd_USER("_s
        + m_db->scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'guest'"_s)
        + u", 'guest', 'Иван', 'Гостев', 3, 1, "_s + QString::number(m_test->state.UserId) + u')';
    // psql of the workstation's own database login, on the same machine.
    QProcess psql;
    psql.start(u"psql"_s,
        { u"-X"_s, u"-At"_s, u"-U"_s, qEnvironmentVariable("VEKS_APP_LOGIN"), u"-d"_s, m_db->name(), u"-c"_s,
            raiseGuest });
    QVERIFY(psql.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(),
        u"Пользователь не зарегистрирован на этом рабочем месте!"_s);
    QCOMPARE(m_db->scalar(u"SELECT U_ACCESS_ID FROM dbo.USERS WHERE U_LOGIN = 'guest'"_s), u"1"_s);
}

void TestSession::terminationSignalEndsLikeAnExit_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The system ends the program: its windows close and its event loop ends,
// after which main() ends the session as at any exit.
void TestSession::terminationSignalEndsLikeAnExit()
{
    QFETCH(int, signalNumber);
    logIn(u"oper"_s);
    QCOMPARE(sessionsOf(u"oper"_s), u"1"_s);
    const QPointer<Form_Main> window(m_window);
    app::TerminationSignals terminationSignals;
    QTimer::singleShot(0, [signalNumber] { ::raise(signalNumber); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window || !window->isVisible());
    m_test->session.end(m_test->state.DbConnectionString);
    QCOMPARE(sessionsOf(u"oper"_s), u"0"_s);
}

QTEST_MAIN(TestSession)
#include "test_session.moc"
