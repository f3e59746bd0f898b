/*
 * Works through the user list and the dialogs for creating a user, editing one and changing a
 * password, using their widgets and a test database. Each test starts in a session of admin, opens
 * the list and selects a user by login, which makes that user current in the shared state; the
 * buttons and dialogs then act on that user. Results are read from the windows, the recorded
 * messages and the USERS table. Passwords are checked by trying to log in with them over a
 * separate connection.
 */
#include "catalogs/users/form_ins_users.h"
#include "catalogs/users/form_upd_psw_users.h"
#include "catalogs/users/form_upd_users.h"
#include "catalogs/users/form_users.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/login.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The user list and its three dialogs, for an administrator.
class TestCatalogUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listShowsTheUsers();
    void enablingRules_data();
    void enablingRules();
    void blockThenDelete();
    void passwords_data();
    void passwords();
    void levelFourKeepsItsLevel();

private:
    Form_Users* openList();
    QTableView* grid(Form_Users* list) { return child<QTableView>(list, u"DataGrid_Users"_s); }
    // Makes the user with this login the list's current row.
    void standOn(Form_Users* list, const QString& login);
    // Whether the login procedure accepts the password; the session it opens
    // is not taken up.
    bool logsIn(const QString& login, const QString& password);

    WindowFixture m_fx { u"catalog_users"_s, { u"users.sql"_s } };
};

void TestCatalogUsers::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogUsers::init()
{
    // Every test begins as admin; levelFourKeepsItsLevel then logs in again as another user.
    const QString error = m_fx.startTest(u"admin"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogUsers::cleanup()
{
    m_fx.finishTest();
}

Form_Users* TestCatalogUsers::openList()
{
    return m_fx.open<Form_Users>(ui::WindowKind::Users);
}

// Finds the row by the text in the login column, so tests don't depend on the order of the list,
// and confirms that the shared state followed the selection. A failed check here marks the test as
// failed but returns only from this helper, and the calling test goes on.
void TestCatalogUsers::standOn(Form_Users* list, const QString& login)
{
    QTableView* view = grid(list);
    QVERIFY(view);
    const int row = int(columnTexts(view, 0).indexOf(login));
    QVERIFY2(row >= 0, qPrintable(u"no user "_s + login));
    view->setCurrentIndex(view->model()->index(row, 0));
    QCOMPARE(m_fx.state().CurrentUser.U_LOGIN, login);
}

bool TestCatalogUsers::logsIn(const QString& login, const QString& password)
{
    // A connection of its own, local to the call, leaves the fixture's connection and the windows'
    // session alone. The result is also false when the connection can't be opened, not just when
    // the password is refused.
    db::Connection connection(m_fx.test().session);
    return connection.open(m_fx.state().DbConnectionString) && db::registerUser(connection, login, password).accepted;
}

void TestCatalogUsers::listShowsTheUsers()
{
    Form_Users* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список пользователей"_s);
    QTableView* view = grid(list);
    const QStringList captions { u"Login"_s, u"Фамилия"_s, u"Имя"_s, u"Тип"_s, u"Активный"_s };
    for (int column = 0; column < captions.size(); ++column)
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), captions.at(column));
    // Columns 5 to 7 follow the five captioned ones and stay hidden from the user.
    for (int hidden = 5; hidden < 8; ++hidden)
        QVERIFY(view->isColumnHidden(hidden));

    standOn(list, u"blocked"_s);
    const UserRecord& user = m_fx.state().CurrentUser;
    QCOMPARE(user.U_FAMALY, u"Блоков"_s);
    QCOMPARE(user.U_NAME, u"Семён"_s);
    QCOMPARE(user.AT_NAME, u"Оператор"_s);
    QCOMPARE(user.U_ACTIVE, u"Нет"_s);
    // The identifier is compared as text, because scalar returns a string.
    QCOMPARE(QString::number(user.U_ID), m_fx.db().scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'blocked'"_s));
    // The record carries both forms of a value: type 2 beside the name Оператор, and 0 in
    // U_KEY_ACTIVE beside Нет.
    QCOMPARE(user.U_ACCESS_ID, qint16(2));
    QCOMPARE(user.U_KEY_ACTIVE, qint16(0));

    // The grid picks nothing: a double-click or Enter opens and closes nothing.
    doubleClickRow(view, 0);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(openWindow<Form_Users>(), list);
    QVERIFY(!openWindow<Form_Upd_Users>());
}

// Removal is offered only for a user who is already blocked, so deleting an active one takes two
// steps, as blockThenDelete shows. The built-in administrator can only be given a new password.
void TestCatalogUsers::enablingRules_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("remove");
    QTest::newRow("the built-in administrator, identifier 1") << u"admin"_s << false << true << false;
    QTest::newRow("an active user") << u"oper"_s << true << true << false;
    QTest::newRow("a blocked user") << u"blocked"_s << true << true << true;
}

void TestCatalogUsers::enablingRules()
{
    QFETCH(QString, login);
    QFETCH(bool, update);
    QFETCH(bool, password);
    QFETCH(bool, remove);
    Form_Users* list = openList();
    QVERIFY(list);
    standOn(list, login);
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
    QCOMPARE(isEnabled(list, u"BTN_Update"_s), update);
    QCOMPARE(isEnabled(list, u"BTN_PSW"_s), password);
    QCOMPARE(isEnabled(list, u"BTN_Delete"_s), remove);
}

// Blocks oper through the edit dialog, which turns the delete button on, and then deletes the same
// user. The second half relies on the list standing on oper again after the save.
void TestCatalogUsers::blockThenDelete()
{
    Form_Users* list = openList();
    QVERIFY(list);
    standOn(list, u"oper"_s);
    auto* dialog = m_fx.openDialog<Form_Upd_Users>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение пользователя"_s);
    QCOMPARE(textOf(dialog, u"Txt_U_Login"_s), u"oper"_s);
    QVERIFY(!isEnabled(dialog, u"Txt_U_Login"_s));
    QCOMPARE(textOf(dialog, u"Txt_U_FAMALY"_s), u"Операторова"_s);
    QCOMPARE(textOf(dialog, u"Combo_Access"_s), u"Оператор"_s);
    QCOMPARE(child<QComboBox>(dialog, u"Combo_Access"_s)->count(), 3);
    QVERIFY(!isChecked(dialog, u"Check_KEY_ACTIVE"_s));

    // Another user becomes current meanwhile; the dialog keeps its own.
    standOn(list, u"guest"_s);
    // The box means the reverse of the column: it is clear for an active user, and ticking it
    // stores 0 in U_KEY_ACTIVE.
    setChecked(dialog, u"Check_KEY_ACTIVE"_s, true);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    QVERIFY(!openWindow<Form_Upd_Users>());
    // Reads the flag and the type together: "0 2" means the user is blocked and the type is still
    // 2, so the save changed nothing but the flag of these two.
    QCOMPARE(m_fx.db().scalar(u"SELECT U_KEY_ACTIVE || ' ' || U_ACCESS_ID FROM dbo.USERS WHERE U_LOGIN = 'oper'"_s),
        u"0 2"_s);
    // The list returns to the user that was saved, though guest was selected when the save began.
    // The tank list, by contrast, goes to its first row.
    QCOMPARE(m_fx.state().CurrentUser.U_LOGIN, u"oper"_s);

    QVERIFY(isEnabled(list, u"BTN_Delete"_s));
    // The answer has to be queued before the click, because the deletion asks its question while
    // the click is being handled.
    m_fx.test().messages.answerNext(true);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, u"Вы хотите удалить запись?"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.USERS WHERE U_LOGIN = 'oper'"_s), u"0"_s);
    QCOMPARE(m_fx.state().CurrentUser.U_LOGIN, u"admin"_s);
}

void TestCatalogUsers::passwords_data()
{
    QTest::addColumn<bool>("creating");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal"); // empty: saved
    const QString differ = u"Введенные пароли не совпадают!"_s;
    const QString empty = u"Пароль не может быть пустым!"_s;
    QTest::newRow("new user, passwords differ") << true << u"секрет 1"_s << u"секрет 2"_s << differ;
    // Spaces alone count as no password, so this gives the message for an empty one and not the
    // one for differing input.
    QTest::newRow("new user, no password") << true << u"  "_s << QString() << empty;
    // Both inputs become "секрет 1" once the outer spaces are removed, so they match; the space
    // inside belongs to the password.
    QTest::newRow("new user, surrounding spaces") << true << u"  секрет 1"_s << u"секрет 1 "_s << QString();
    // The two inputs differ only in the case of the first letter, which is enough for a refusal.
    QTest::newRow("new password, passwords differ") << false << u"новый"_s << u"Новый"_s << differ;
    QTest::newRow("new password, none") << false << QString() << QString() << empty;
    QTest::newRow("new password, surrounding spaces") << false << u"новый "_s << u" новый"_s << QString();
    // bcrypt reads 72 bytes; 36 Cyrillic letters are 72 bytes of UTF-8
    const QString tooLong = u"Пароль слишком длинный: не более 72 байт (72 латинских или 36 русских букв)!"_s;
    // U+044F takes two bytes in UTF-8, so 36 of them make exactly 72 bytes.
    const QString longest = QString(36, QChar(0x044F));
    // The outer spaces don't count towards the limit: each input is 73 bytes as typed but 72 after
    // trimming, and is accepted.
    QTest::newRow("new user, 72 bytes") << true << u' ' + longest << longest + u' ' << QString();
    // One Latin letter adds a single byte, 72 + 1 = 73, the smallest length that is refused.
    QTest::newRow("new user, 73 bytes") << true << longest + u'x' << longest + u'x' << tooLong;
    QTest::newRow("new password, 73 bytes") << false << u'x' + longest << u'x' + longest << tooLong;
}

// Runs both password dialogs through the same steps: open, fill in the two boxes, save, then check
// either the refusal or the stored password. Only the opening and a few of the final checks depend
// on which dialog it is.
void TestCatalogUsers::passwords()
{
    QFETCH(bool, creating);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    const QString login = creating ? u"newbie"_s : u"guest"_s;
    Form_Users* list = openList();
    QVERIFY(list);
    // An existing user is selected even when creating, so the empty login and type checked below
    // show that the new-user dialog takes nothing from the current row.
    standOn(list, u"guest"_s);
    // The base type lets the code after the branch handle either dialog.
    ui::EditDialog* dialog = nullptr;
    if (creating) {
        dialog = m_fx.openDialog<Form_Ins_Users>(list, u"BTN_Insert"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Создание пользователя"_s);
        QVERIFY(textOf(dialog, u"Txt_U_Login"_s).isEmpty());
        QVERIFY(textOf(dialog, u"Combo_Access"_s).isEmpty());
        typeInto(child<QLineEdit>(dialog, u"Txt_U_Login"_s), login);
        typeInto(child<QLineEdit>(dialog, u"Txt_U_FAMALY"_s), u"Новикова"_s);
    } else {
        dialog = m_fx.openDialog<Form_Upd_Psw_Users>(list, u"BTN_PSW"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Изменение пароля"_s);
        QCOMPARE(textOf(dialog, u"Label6"_s), u"Новый пароль:"_s);
        QCOMPARE(textOf(dialog, u"Txt_U_Login"_s), login);
        QCOMPARE(textOf(dialog, u"Combo_Access"_s), u"Гость"_s);
        // Everything except the two password boxes is for display and must be disabled.
        for (const QString& shownOnly :
            { u"Txt_U_Login"_s, u"Txt_U_FAMALY"_s, u"Txt_U_NAME"_s, u"Combo_Access"_s, u"Check_KEY_ACTIVE"_s })
            QVERIFY2(!isEnabled(dialog, shownOnly), qPrintable(shownOnly));
    }
    auto* box1 = child<QLineEdit>(dialog, u"Txt_U_PSW1"_s);
    auto* box2 = child<QLineEdit>(dialog, u"Txt_U_PSW2"_s);
    QVERIFY(box1 && box2);
    QCOMPARE(box1->echoMode(), QLineEdit::Password);
    QCOMPARE(box2->echoMode(), QLineEdit::Password);
    QVERIFY(box1->text().isEmpty() && box2->text().isEmpty());
    typeInto(box1, first);
    typeInto(box2, second);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    // Takes the messages before the branch, since both outcomes are judged by them: exactly one
    // for a refusal, none for a save.
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();

    if (!refusal.isEmpty()) {
        // The dialog stays open with its input.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, refusal);
        QCOMPARE(openWindow<ui::EditDialog>(), dialog);
        QCOMPARE(textOf(dialog, u"Txt_U_Login"_s), login);
        QCOMPARE(box1->text(), first);
        // A refusal must leave the database as it was: no new user was added, or the old password
        // of guest still works.
        if (creating)
            QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.USERS WHERE U_LOGIN = 'newbie'"_s), u"0"_s);
        else
            QVERIFY(logsIn(login, u"guest-pw"_s));
        // Closing the dialog empties the passwords.
        const QPointer<QLineEdit> kept(box1);
        QVERIFY(click(dialog, u"Comm_Exit"_s));
        QVERIFY(kept);
        QVERIFY(box1->text().isEmpty());
        QVERIFY(box2->text().isEmpty());
        return;
    }
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
    QVERIFY(!openWindow<ui::EditDialog>());
    QCOMPARE(m_fx.state().CurrentUser.U_LOGIN, login);
    // Sent without the spaces around it.
    QVERIFY(logsIn(login, core::trimSpaces(first)));
    // Every accepted data row has an outer space in its first input, so the untrimmed text must be
    // refused. A new accepted row without such a space would fail here.
    QVERIFY(!logsIn(login, first));
    if (creating) {
        // The type left empty makes a guest.
        QCOMPARE(m_fx.state().CurrentUser.U_ACCESS_ID, qint16(1));
        QCOMPARE(m_fx.state().CurrentUser.U_FAMALY, u"Новикова"_s);
    } else {
        // The old password must stop working, not just the new one start.
        QVERIFY(!logsIn(login, u"guest-pw"_s));
    }
}

// Editing a user of level 4 must not lower the level, even though the dialog shows no type for
// that user. An empty type means something else in the new-user dialog, where it gives level 1.
void TestCatalogUsers::levelFourKeepsItsLevel()
{
    QVERIFY(m_fx.logIn(u"chief"_s).isEmpty());
    // The row has to exist before the list is opened, because standOn looks for the login among
    // the loaded rows. Nobody logs in as chief2 here, so 'x' is enough for the hash column.
    QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_ACCESS_ID, U_PSW_HASH) "
                              "VALUES ('chief2', 'Второй', 4, 'x')"_s));
    Form_Users* list = openList();
    QVERIFY(list);
    standOn(list, u"chief2"_s);
    auto* dialog = m_fx.openDialog<Form_Upd_Users>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    // The type box is empty and the test leaves it so; only the surname is changed before saving.
    QVERIFY(textOf(dialog, u"Combo_Access"_s).isEmpty());
    setTextOf(dialog, u"Txt_U_FAMALY"_s, u"Заместитель"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    // The new surname shows that the save took place, and the 4 after it that the empty type box
    // did not overwrite the level.
    QCOMPARE(m_fx.db().scalar(u"SELECT U_FAMALY || ' ' || U_ACCESS_ID FROM dbo.USERS WHERE U_LOGIN = 'chief2'"_s),
        u"Заместитель 4"_s);
}

QTEST_MAIN(TestCatalogUsers)
#include "test_catalog_users.moc"
