/*
 * Drives the main window and the registration dialog with mouse clicks and key strokes against a
 * test database, then checks the lamp, the buttons, the session state, the recorded messages and
 * the log. The database is made once for the class, while the context and the work folder are made
 * anew for each run of a test function. A test begins with start(), which writes the settings and
 * then loads and shows the main window; logIn() goes through openRegistration() and the dialog's
 * own controls. What the program did is then read from the window, from m_test and from the log.
 */
#include "app/form_main.h"
#include "app/form_registration.h"
#include "app/program_windows.h"
#include "catalogs/charges/form_charges.h"
#include "catalogs/orders/form_orderdat.h"
#include "catalogs/products/form_products.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/tanks/form_tanks.h"
#include "catalogs/wagons/form_wagons.h"
#include "core/event_log.h"
#include "db/session.h"
#include "gui_helpers.h"
#include "module1/module1.h"
#include "test_database.h"
#include "ui/translation.h"
#include "work_folder.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestFormMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lampGreenWithDatabase_data();
    void lampGreenWithDatabase();
    void lampRedWithoutDataSource();
    void startsLoggedOut();
    void buttonsAfterLogin_data();
    void buttonsAfterLogin();
    void refusedLoginKeepsSession_data();
    void refusedLoginKeepsSession();
    void enterInPasswordLogsIn();
    void passwordWithControlCharacterIsRefused();
    void cancelChangesNothing();
    void logOutDisablesButtons();
    void registrationWithoutDatabase_data();
    void registrationWithoutDatabase();
    void lostConnectionIsOpenedAnewForTheLogin();
    void standardButtonsAreRussian();
    void openWindowIsBroughtForward();
    void buttonsOpenTheirWindows();
    void unbuiltWindowButtonDoesNothing();
    void listsOpenClearOfTheButtons();
    void closingMainWindowKeepsOtherWindows();
    void resizeSpringsBack();
    void pictureStaysUnderTheButtons();

private:
    Form_Main* start(const QString& connectionString);
    Form_Registration* openRegistration(Form_Main* window);
    void logIn(Form_Main* window, const QString& login, const QString& password);

    // Lives as long as the test object, so the _data functions may use it. The two members below
    // exist only between init and cleanup.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
};

namespace {

// The buttons that a login switches together. Com_USERS and Com_Journal are left out because they
// follow rules of their own; tests that mean the whole set add them.
const QStringList catalogButtons { u"Com_SealType"_s, u"Com_CHARGE"_s, u"Com_OPER"_s, u"Com_ORDERDAT"_s,
    u"Com_Products"_s, u"Com_Tanks"_s, u"Com_WAGONS"_s, u"Com_WagonType"_s, u"Com_ARCH"_s, u"Com_Seals"_s,
    u"Com_SCHEME"_s };

bool enabled(QWidget* window, const QString& button)
{
    return isEnabled(window, button);
}

// The path is asked for on each call, after init has changed the environment. A log that can't be
// opened gives an empty string, in which no secret would be found either, so tests check for an
// expected entry before they check that something is absent.
QString logText()
{
    QFile log(core::eventlog::filePath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace

void TestFormMain::initTestCase()
{
    m_db
        = std::make_unique<TestDatabase>(u"form_main"_s, QStringList { u"users.sql"_s, u"foreign_access_level.sql"_s });
    QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
}

void TestFormMain::init()
{
    m_test = std::make_unique<TestContext>();
    // Must exist before the variable below is set from its path. The environment belongs to the
    // whole process, so each run overwrites the value of the one before.
    m_folder = std::make_unique<WorkFolder>();
    // A log of this test function's own.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_folder->path() + u"/state"_s));
}

void TestFormMain::cleanup()
{
    // The windows were built from m_test->context, so they are closed before the context goes.
    closeAllWindows();
    m_folder.reset();
    m_test.reset();
}

Form_Main* TestFormMain::start(const QString& connectionString)
{
    // Written before the window is built and loaded, so that load() finds them. The connection
    // string is the third entry, which the data tables call line3.
    m_folder->writeSettings({ u"c:"_s, m_folder->path() + u"/Reports"_s, connectionString });
    auto* window = new Form_Main(m_test->context);
    // The window has no parent and the caller gets a bare pointer: closing the window is what
    // deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    window->showMaximized();
    return window;
}

// Returns the registration dialog that is open after the click, or null if there is none. One test
// relies on the null to show that the dialog was withheld, another on getting the same pointer
// twice.
Form_Registration* TestFormMain::openRegistration(Form_Main* window)
{
    QTest::mouseClick(child<QPushButton>(window, u"Comm_Registration"_s), Qt::LeftButton);
    return openWindow<Form_Registration>();
}

void TestFormMain::logIn(Form_Main* window, const QString& login, const QString& password)
{
    Form_Registration* dialog = openRegistration(window);
    // A failed QVERIFY returns from logIn alone: Qt Test records the failure, but the calling test
    // carries on with its next line.
    QVERIFY(dialog);
    typeInto(child<QLineEdit>(dialog, u"Txt_Login"_s), login);
    typeInto(child<QLineEdit>(dialog, u"Txt_Psw"_s), password);
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_OK"_s), Qt::LeftButton);
    // Holds for a refused login as well as an accepted one: the dialog is expected to close either
    // way. That lets refusedLoginKeepsSession use this method for both of its logins.
    QVERIFY(!openWindow<Form_Registration>());
}

void TestFormMain::lampGreenWithDatabase_data()
{
    QTest::addColumn<QString>("line3");
    // Qt Test calls a _data function after initTestCase but before init, so m_db can be used here,
    // while m_test and m_folder are still null.
    QTest::newRow("data-source name") << m_db->connectionString();
    QTest::newRow("DSN= with an attribute") << u"DSN=to_VEKS;Database="_s + m_db->name();
    // This form names no data source: server, port and user come from the environment of the test
    // run, and an unset variable becomes an empty string.
    QTest::newRow("driver string") << u"Driver=PostgreSQL Unicode;Servername="_s + qEnvironmentVariable("PGHOST")
            + u";Port="_s + qEnvironmentVariable("PGPORT") + u";Database="_s + m_db->name() + u";Username="_s
            + qEnvironmentVariable("VEKS_APP_LOGIN");
}

void TestFormMain::lampGreenWithDatabase()
{
    QFETCH(QString, line3);
    Form_Main* window = start(line3);
    QVERIFY(!isHidden(window, u"Shape_Green"_s));
    QVERIFY(isHidden(window, u"Shape_Red"_s));
    QCOMPARE(textOf(window, u"Label1"_s), u"Связь с базой данных установлена"_s);
    // The state of the connection is told by the lamp and the label alone, without a message box.
    QVERIFY(m_test->messages.messages().isEmpty());
}

void TestFormMain::lampRedWithoutDataSource()
{
    Form_Main* window = start(u"no_such_data_source"_s);
    QVERIFY(isHidden(window, u"Shape_Green"_s));
    QVERIFY(!isHidden(window, u"Shape_Red"_s));
    QCOMPARE(textOf(window, u"Label1"_s), u"Отсутствует связь с базой данных"_s);
    // A failed connection at start goes to the lamp and the log only. The message comes when the
    // user asks for the registration dialog, as registrationWithoutDatabase checks.
    QVERIFY(m_test->messages.messages().isEmpty());
    const QString log = logText();
    QVERIFY2(log.contains(u"data source no_such_data_source, no connection: "_s), qPrintable(log));
    // These words come from the ODBC driver manager, so this shows that the driver's reason
    // reaches the log and not just the program's own text.
    QVERIFY2(log.contains(u"Data source name not found"_s), qPrintable(log));
}

void TestFormMain::startsLoggedOut()
{
    // A leftover level that would enable every button, as the "level 3" row of buttonsAfterLogin
    // shows. The buttons must stay disabled all the same, since nobody has logged in.
    m_test->state.UserAccess = 3;
    Form_Main* window = start(m_db->connectionString());
    QCOMPARE(window->windowTitle(), u"Учет налива темных нефтепродуктов"_s);
    QCOMPARE(textOf(window, u"Lb_User_Name"_s), u"Пользователь: (не зарегистрирован)"_s);
    // QVERIFY2 with the button's name tells which button of the loop failed.
    for (const QString& button : catalogButtons + QStringList { u"Com_USERS"_s, u"Com_Journal"_s })
        QVERIFY2(!enabled(window, button), qPrintable(button));
    QVERIFY(enabled(window, u"Comm_Registration"_s));
    QVERIFY(enabled(window, u"Comm_EXIT"_s));
    QCOMPARE(m_test->state.UserId, 0);
    QCOMPARE(m_test->state.WagonTypeMode, Module1::WagonTypePick::Browse);
}

void TestFormMain::buttonsAfterLogin_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("users");
    QTest::addColumn<bool>("catalogs");
    QTest::addColumn<bool>("journal");
    // Levels 1 and 2 get the catalogs only, levels 3 and 4 get everything. The last three columns
    // are the expected state of Com_USERS, of the catalogButtons and of Com_Journal.
    QTest::newRow("level 1") << u"guest"_s << u"guest-pw"_s << u"Гостев Иван"_s << false << true << false;
    // Spaces around both login and password must not matter: the caption is the one that the plain
    // login gives.
    QTest::newRow("level 2, typed with spaces")
        << u"  oper "_s << u" oper-pw  "_s << u"Операторова Анна"_s << false << true << false;
    QTest::newRow("level 3") << u"admin"_s << u"admin-pw"_s << u"Админов Илья"_s << true << true << true;
    QTest::newRow("level 4") << u"chief"_s << u"chief-pw"_s << u"Главный Пётр"_s << true << true << true;
    // The login succeeds and the name is shown, yet no list button is enabled. A rule such as
    // "level 3 or higher" would fail here, and one such as "any level" would fail on the level 0
    // row.
    QTest::newRow("level 7") << u"seven"_s << u"seven-pw"_s << u"Седьмов Ян"_s << false << false << false;
    QTest::newRow("level 0") << u"nobody"_s << u"nobody-pw"_s << u"Никтоев Олег"_s << false << false << false;
}

void TestFormMain::buttonsAfterLogin()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, caption);
    QFETCH(bool, users);
    QFETCH(bool, catalogs);
    QFETCH(bool, journal);

    Form_Main* window = start(m_db->connectionString());
    logIn(window, login, password);

    // value(0) gives a default message when the list is empty, so the text can be built even when
    // the check passes.
    QVERIFY2(m_test->messages.messages().isEmpty(), qPrintable(m_test->messages.messages().value(0).text));
    QCOMPARE(textOf(window, u"Lb_User_Name"_s), u"Пользователь: "_s + caption);
    QCOMPARE(enabled(window, u"Com_USERS"_s), users);
    for (const QString& button : catalogButtons)
        QVERIFY2(enabled(window, button) == catalogs, qPrintable(button));
    QCOMPARE(enabled(window, u"Com_Journal"_s), journal);
    QVERIFY(enabled(window, u"Comm_Registration"_s));
    QVERIFY(enabled(window, u"Comm_EXIT"_s));
    // The id in the session must be that of the user's row in the database. The login is trimmed
    // because one row types it with spaces, and it is pasted between quotes, so a login in the
    // table must not contain a quote itself. scalar() is compared as text, hence QString::number.
    QCOMPARE(m_db->scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = '"_s + login.trimmed() + u'\''),
        QString::number(m_test->state.UserId));
}

void TestFormMain::refusedLoginKeepsSession_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // The password belongs to another user. An unknown login gets the same text as a wrong
    // password, so the message doesn't tell which of the two was wrong.
    QTest::newRow("wrong password") << u"admin"_s << u"oper-pw"_s << u"Неверное имя пользователя или пароль!"_s;
    QTest::newRow("unknown login") << u"stranger"_s << u"oper-pw"_s << u"Неверное имя пользователя или пароль!"_s;
    QTest::newRow("empty login and password") << QString() << QString() << u"Неверное имя пользователя или пароль!"_s;
    QTest::newRow("blocked user") << u"blocked"_s << u"blocked-pw"_s << u"Пользователь заблокирован!"_s;
    QTest::newRow("a password typed as the login")
        << u"Kx7-secret-pw"_s << u"oper-pw"_s << u"Неверное имя пользователя или пароль!"_s;
}

void TestFormMain::refusedLoginKeepsSession()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);

    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"oper"_s, u"oper-pw"_s);
    const qint32 operId = m_test->state.UserId;
    // Makes sure the first login worked. Otherwise the later comparison could hold with 0 on both
    // sides.
    QVERIFY(operId > 0);

    logIn(window, login, password);

    const QList<ui::MessageRecorder::Message> shown = m_test->messages.take();
    // take() returns what was recorded since the start, so a single message also shows that the
    // first login raised none.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, message);
    QCOMPARE(m_test->state.UserId, operId);
    const QString log = logText();
    QVERIFY2(log.contains(u"login refused: "_s + message), qPrintable(log));
    // what was typed as the login may be a password: the log keeps none of it
    for (const QString& secret : { u"oper-pw"_s, password, m_test->session.secret(), login }) {
        // contains() is true for an empty string in any text, so the row with empty login and
        // password would fail without this test.
        if (!secret.isEmpty())
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }
    // QCOMPARE wants both sides of the same type, hence the qint16. Level 2 is that of the first
    // login, so the refused one changed neither the rights nor, below, the caption and the
    // buttons.
    QCOMPARE(m_test->state.UserAccess, qint16(2));
    QCOMPARE(textOf(window, u"Lb_User_Name"_s), u"Пользователь: Операторова Анна"_s);
    QVERIFY(enabled(window, u"Com_OPER"_s));
}

void TestFormMain::enterInPasswordLogsIn()
{
    Form_Main* window = start(m_db->connectionString());
    Form_Registration* dialog = openRegistration(window);
    QVERIFY(dialog);
    auto* password = child<QLineEdit>(dialog, u"Txt_Psw"_s);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    typeInto(child<QLineEdit>(dialog, u"Txt_Login"_s), u"admin"_s);
    QTest::keyClicks(password, u"admin-pw"_s);
    // Return is pressed in the password field itself and Comm_OK isn't clicked, so the key alone
    // has to finish the login.
    QTest::keyClick(password, Qt::Key_Return);

    QVERIFY(!openWindow<Form_Registration>());
    QCOMPARE(m_test->state.UserAccess, qint16(3));
    QVERIFY(enabled(window, u"Com_Journal"_s));
}

void TestFormMain::passwordWithControlCharacterIsRefused()
{
    Form_Main* window = start(m_db->connectionString());
    Form_Registration* dialog = openRegistration(window);
    QVERIFY(dialog);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Txt_Login"_s), u"admin"_s);
    // Pasted: the right password, NUL and junk.
    setTextOf(dialog, u"Txt_Psw"_s, u"admin-pw"_s + QChar(0) + u"junk"_s);
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_OK"_s), Qt::LeftButton);

    // The part before the NUL is the right password. Code that stopped at the NUL, as C strings
    // do, would let the user in, so the text has to be refused as a whole.
    const QList<ui::MessageRecorder::Message> shown = m_test->messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text,
        u"Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s);
    // Still 0 as after the start: the refusal left no half-made session.
    QCOMPARE(m_test->state.UserId, 0);
    QVERIFY(!enabled(window, u"Com_OPER"_s));
}

void TestFormMain::cancelChangesNothing()
{
    Form_Main* window = start(m_db->connectionString());
    Form_Registration* dialog = openRegistration(window);
    QVERIFY(dialog);
    typeInto(child<QLineEdit>(dialog, u"Txt_Login"_s), u"admin"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_Psw"_s), u"admin-pw"_s);
    // Login and password are valid, so only the choice of button keeps the user logged out.
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_Escape"_s), Qt::LeftButton);

    QVERIFY(!openWindow<Form_Registration>());
    QCOMPARE(m_test->state.UserId, 0);
    QVERIFY(!enabled(window, u"Com_OPER"_s));
    QVERIFY(m_test->messages.messages().isEmpty());
}

void TestFormMain::logOutDisablesButtons()
{
    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"admin"_s, u"admin-pw"_s);
    // Shows that the button was enabled before, so the loop at the end proves a change and not
    // just the state at start.
    QVERIFY(enabled(window, u"Com_USERS"_s));

    // Despite its name, the button ends the session and not the program: the window is still there
    // to be read below.
    QTest::mouseClick(child<QPushButton>(window, u"Comm_EXIT"_s), Qt::LeftButton);

    QCOMPARE(m_test->state.UserId, 0);
    QCOMPARE(m_test->state.UserAccess, qint16(0));
    QCOMPARE(textOf(window, u"Lb_User_Name"_s), u"Пользователь: (не зарегистрирован)"_s);
    for (const QString& button : catalogButtons + QStringList { u"Com_USERS"_s, u"Com_Journal"_s })
        QVERIFY2(!enabled(window, button), qPrintable(button));
}

void TestFormMain::registrationWithoutDatabase_data()
{
    QTest::addColumn<QString>("line3");
    QTest::addColumn<QString>("shownSource");
    QTest::addColumn<QString>("driverSays");
    QTest::newRow("no such data source") << u"no_such_data_source"_s << u"no_such_data_source"_s
                                         << u"Data source name not found"_s;
    // The shown source is the string without its password: neither the key nor the value may reach
    // the user, and the test checks the log for the value too.
    QTest::newRow("a password in the string") << u"DSN=no_such_data_source;PWD=hunter2-secret"_s
                                              << u"no_such_data_source"_s << u"Data source name not found"_s;
    // Here the data source exists and the refusal comes from the server. The shown source loses
    // "DSN=" but keeps the Database part, and the driver's text must name the missing database.
    QTest::newRow("a server that refuses") << u"DSN=to_VEKS;Database=no_such_db"_s << u"to_VEKS;Database=no_such_db"_s
                                           << u"\"no_such_db\" does not exist"_s;
}

void TestFormMain::registrationWithoutDatabase()
{
    QFETCH(QString, line3);
    QFETCH(QString, shownSource);
    QFETCH(QString, driverSays);
    Form_Main* window = start(line3);
    // Without a connection the click must not open the dialog; the message checked below takes its
    // place.
    QVERIFY(!openRegistration(window));

    const QList<ui::MessageRecorder::Message> shown = m_test->messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Учет налива темных нефтепродуктов"_s);
    const QStringList lines = shown.at(0).text.split(u'\n');
    // The message is read line by line: the headline first, the data source on the third line, the
    // driver's words on the fourth. value() gives an empty string for a missing line, so a shorter
    // message fails the comparison instead of reading past the end.
    QCOMPARE(lines.value(0), u"Нет соединения с базой данных SQL!"_s);
    QCOMPARE(lines.value(2), u"Источник данных: "_s + shownSource);
    QVERIFY2(lines.value(3).contains(driverSays), qPrintable(shown.at(0).text));
    QCOMPARE(m_test->state.UserId, 0);

    const QString log = logText();
    QVERIFY2(log.contains(u"no connection to the database: Источник данных: "_s + shownSource), qPrintable(log));
    QVERIFY2(log.contains(driverSays), qPrintable(log));
    // Checked after the two entries above were found, so an unreadable log can't pass for one
    // without the password.
    QVERIFY(!log.contains(u"hunter2-secret"_s));
}

void TestFormMain::lostConnectionIsOpenedAnewForTheLogin()
{
    Form_Main* window = start(m_db->connectionString());
    Form_Registration* dialog = openRegistration(window);
    QVERIFY(dialog);
    // Ends every other connection to this database, the program's included. The pid condition
    // spares the connection that runs the statement, and the datname condition spares other
    // databases. It is done with the dialog already open, so the loss first shows when OK is
    // clicked.
    QVERIFY(m_db->execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
    typeInto(child<QLineEdit>(dialog, u"Txt_Login"_s), u"admin"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_Psw"_s), u"admin-pw"_s);
    QTest::mouseClick(child<QPushButton>(dialog, u"Comm_OK"_s), Qt::LeftButton);
    // Waits for the message while events are processed, because the server ends the connections on
    // its own time.
    QTRY_COMPARE(m_test->messages.messages().size(), 1);

    const QList<ui::MessageRecorder::Message> shown = m_test->messages.take();
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Связь с базой данных потеряна и восстановлена"_s);
    // The same click must complete the login over the new connection: the user sees a notice but
    // needn't type anything again.
    QCOMPARE(m_test->state.UserAccess, qint16(3));
    QVERIFY(enabled(window, u"Com_USERS"_s));
}

void TestFormMain::standardButtonsAreRussian()
{
    // Must come before the box is built, since QMessageBox sets the texts of its standard buttons
    // when it creates them.
    ui::installQtTranslation(*qApp);
    QMessageBox box(
        QMessageBox::Question, u"Внимание!"_s, u"Вы хотите удалить запись?"_s, QMessageBox::Yes | QMessageBox::No);
    // The text may hold an ampersand that marks the shortcut key, so it is removed before the
    // comparison.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Да"_s);
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), u"Нет"_s);
}

void TestFormMain::openWindowIsBroughtForward()
{
    Form_Main* window = start(m_db->connectionString());
    Form_Registration* first = openRegistration(window);
    QVERIFY(first);
    // The typed login serves as a mark: finding it after the second click shows that the open
    // dialog was neither replaced nor cleared.
    typeInto(child<QLineEdit>(first, u"Txt_Login"_s), u"admin"_s);
    Form_Registration* second = openRegistration(window);
    QCOMPARE(second, first);
    QCOMPARE(textOf(second, u"Txt_Login"_s), u"admin"_s);
}

void TestFormMain::buttonsOpenTheirWindows()
{
    // Gives the buttons their windows. Without an opener a click does nothing, as
    // unbuiltWindowButtonDoesNothing checks.
    app::registerProgramWindows(m_test->context);
    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"oper"_s, u"oper-pw"_s);

    QTest::mouseClick(child<QPushButton>(window, u"Com_WAGONS"_s), Qt::LeftButton);
    auto* wagons = openWindow<Form_WAGONS>();
    QVERIFY(wagons);
    QTest::mouseClick(child<QPushButton>(window, u"Com_SealType"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_SealType>());
    // Another list was opened in between, so this click has to find the first one again and return
    // the same object, not a second copy.
    QTest::mouseClick(child<QPushButton>(window, u"Com_WAGONS"_s), Qt::LeftButton);
    QCOMPARE(openWindow<Form_WAGONS>(), wagons);

    QTest::mouseClick(child<QPushButton>(window, u"Com_Tanks"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_Tanks>());
    QTest::mouseClick(child<QPushButton>(window, u"Com_Products"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_Products>());
    QTest::mouseClick(child<QPushButton>(window, u"Com_CHARGE"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_CHARGES>());
    QTest::mouseClick(child<QPushButton>(window, u"Com_ORDERDAT"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_OrderDat>());
    QVERIFY(m_test->messages.messages().isEmpty());
}

void TestFormMain::unbuiltWindowButtonDoesNothing()
{
    // A program whose only window is the seal-type list.
    m_test->openers.setOpener(ui::WindowKind::SealTypes, [this]() -> QWidget* {
        return m_test->windows.open<Form_SealType>([this] { return new Form_SealType(m_test->context); });
    });
    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"oper"_s, u"oper-pw"_s);

    // Counting the top-level widgets catches a window of any class, which openWindow with one type
    // would miss.
    const int before = QApplication::topLevelWidgets().size();
    QTest::mouseClick(child<QPushButton>(window, u"Com_Tanks"_s), Qt::LeftButton);
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    QVERIFY(m_test->messages.messages().isEmpty());
    // The counterpart: the button with an opener does work, so the dead click above wasn't due to
    // the login or to the way of clicking.
    QTest::mouseClick(child<QPushButton>(window, u"Com_SealType"_s), Qt::LeftButton);
    QVERIFY(openWindow<Form_SealType>());
}

void TestFormMain::listsOpenClearOfTheButtons()
{
    app::registerProgramWindows(m_test->context);
    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"oper"_s, u"oper-pw"_s);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Starts empty and grows to the rectangle around all the named controls; uniting with a null
    // rectangle gives the other one.
    QRect buttons;
    for (const QString& name : catalogButtons + QStringList { u"Com_USERS"_s, u"Com_Journal"_s, u"Lb_User_Name"_s }) {
        auto* control = child<QWidget>(window, name);
        QVERIFY(control);
        // Mapped to screen coordinates, because the frame of a list window is in screen
        // coordinates while a control's position is relative to its parent.
        buttons |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }

    QTest::mouseClick(child<QPushButton>(window, u"Com_WAGONS"_s), Qt::LeftButton);
    auto* wagons = openWindow<Form_WAGONS>();
    QVERIFY(wagons);
    QVERIFY2(!wagons->frameGeometry().intersects(buttons),
        qPrintable(u"the list covers the buttons: %1,%2"_s.arg(wagons->frameGeometry().top()).arg(buttons.bottom())));

    // Two lists opened from the main window that would stand on the same spot:
    // the second does not hide the first one's title bar.
    for (const QString& button : { u"Com_SealType"_s, u"Com_Tanks"_s }) {
        // Opening a list may take the focus, so the main window is made active again before each
        // click. Otherwise the second list might not count as opened from it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    }
    auto* sealTypes = openWindow<Form_SealType>();
    auto* tanks = openWindow<Form_Tanks>();
    QVERIFY(sealTypes && tanks);
    QVERIFY(!tanks->frameGeometry().intersects(buttons));
    QVERIFY(tanks->frameGeometry().topLeft() != sealTypes->frameGeometry().topLeft());
}

void TestFormMain::closingMainWindowKeepsOtherWindows()
{
    Form_Main* window = start(m_db->connectionString());
    QVERIFY(openRegistration(window));
    window->close();
    // A window with WA_DeleteOnClose is deleted by a posted event. Sending that event now really
    // destroys the main window, so the check below would notice a dialog that was deleted along
    // with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openWindow<Form_Registration>());
}

void TestFormMain::resizeSpringsBack()
{
    Form_Main* window = start(m_db->connectionString());
    // start() shows the window maximized, so it has to be put back to normal before a size can be
    // set.
    window->showNormal();
    window->resize(400, 200);
    QCoreApplication::processEvents();
    // 15915 by 6270 twips at 96 dpi.
    QTRY_VERIFY(window->frameGeometry().width() >= 1061);
    // There are 1440 twips to an inch, so at 96 dpi 15 of them make a pixel: 15915 / 15 = 1061 and
    // 6270 / 15 = 418. The 400 by 200 asked for is smaller, so the window has to grow back.
    QVERIFY(window->frameGeometry().height() >= 418);

    window->resize(1500, 900);
    QCoreApplication::processEvents();
    QTRY_COMPARE(window->width(), 1500);
    const QWidget* picture = child<QWidget>(window, u"Image1"_s);
    // The picture keeps its distance from the right and bottom edges, measured from the outer
    // frame and not from the client area.
    QCOMPARE(picture->x(), window->frameGeometry().width() - 200);
    // Dividing by 15.0 keeps the fraction until the end: with a frame 900 high, 900 - 206.67 =
    // 693.33 gives 693, whereas whole-number division would give 694.
    QCOMPARE(picture->y(), qRound(window->frameGeometry().height() - 3100 / 15.0));
}

void TestFormMain::pictureStaysUnderTheButtons()
{
    Form_Main* window = start(m_db->connectionString());
    logIn(window, u"admin"_s, u"admin-pw"_s);
    window->showNormal();
    // Shrinks the window to its smallest size, where the picture, placed from the right and bottom
    // edges, overlaps the journal button.
    window->resize(400, 200);
    QCoreApplication::processEvents();
    const auto* journal = child<QPushButton>(window, u"Com_Journal"_s);
    const QRect shared = child<QWidget>(window, u"Image1"_s)->geometry().intersected(journal->geometry());
    QTRY_VERIFY(!shared.isEmpty());
    // childAt returns the topmost child at a point, so in the middle of the overlap it must find
    // the button: a picture above it would hide the button and take its clicks.
    QCOMPARE(window->childAt(shared.center()), journal);
}

QTEST_MAIN(TestFormMain)
#include "test_form_main.moc"
