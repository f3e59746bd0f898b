/*
 * Lets tests drive and read windows by object name, and logs a test user in without the login
 * dialog. Lookups go through child(), and most helpers accept a missing widget and return a
 * neutral answer, so a test doesn't crash on it. Qt Test's qFail() records a failure but doesn't
 * leave the test function, which is why helpers that call it also return false for the caller to
 * check.
 */
#include "gui_helpers.h"

#include "db/connection.h"
#include "db/login.h"
#include "db/session.h"
#include "module1/module1.h"
#include "test_database.h"
#include "ui/list_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

TestContext::TestContext()
    : context { state, session, clock, messages, windows, openers, pickTargets }
{
}

// Closes every unowned window before deleting any. Closing or deleting one may destroy others, so
// they are held by QPointer, which turns null then, and deleting null does nothing.
void closeAllWindows()
{
    // Owned windows go with their owners; only the unowned ones are deleted.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->close();
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // Carries out pending deleteLater() calls now; otherwise they would wait for an event loop and
    // could reach into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool click(const QObject* root, const QString& buttonName)
{
    auto* button = child<QPushButton>(root, buttonName);
    if (!button)
        return false;
    // Qt ignores clicks on a disabled widget, so without this check the test would fail later and
    // less clearly.
    if (!button->isEnabled()) {
        QTest::qFail(qPrintable(u"disabled button "_s + buttonName), __FILE__, __LINE__);
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool isEnabled(const QObject* root, const QString& name)
{
    auto* widget = child<QWidget>(root, name);
    return widget && widget->isEnabled();
}

// A missing widget counts as hidden, just as isEnabled() and isChecked() answer false for one.
bool isHidden(const QObject* root, const QString& name)
{
    auto* widget = child<QWidget>(root, name);
    return !widget || widget->isHidden();
}

bool isChecked(const QObject* root, const QString& name)
{
    auto* button = child<QAbstractButton>(root, name);
    return button && button->isChecked();
}

QString textOf(const QObject* root, const QString& name)
{
    // A combo box has no "text" property, so it is looked for first; anything else is read through
    // that property, which gives an empty text if the widget lacks it.
    if (auto* combo = root ? root->findChild<QComboBox*>(name) : nullptr)
        return combo->currentText();
    auto* widget = child<QWidget>(root, name);
    return widget ? widget->property("text").toString() : QString();
}

void setTextOf(const QObject* root, const QString& name, const QString& text)
{
    if (auto* box = child<QLineEdit>(root, name))
        box->setText(text);
}

void setChecked(const QObject* root, const QString& name, bool checked)
{
    if (auto* button = child<QAbstractButton>(root, name))
        button->setChecked(checked);
}

// Returns as soon as the rows are in, and fails the test after 30 seconds.
bool waitLoaded(const ui::ListWindow* list)
{
    if (!list) {
        QTest::qFail("no list window", __FILE__, __LINE__);
        return false;
    }
    if (QTest::qWaitFor([list] { return !list->isLoading(); }, 30000))
        return true;
    QTest::qFail(qPrintable(u"the rows of "_s + list->windowTitle() + u" never came"_s), __FILE__, __LINE__);
    return false;
}

// Sends the key events straight to the box, so it needs no focus.
void typeInto(QWidget* box, const QString& text)
{
    if (!box)
        return;
    for (const QChar c : text) {
        // Qt's codes for digits and Latin letters equal the ASCII codes of the digits and
        // capitals, so "a" is sent as key 0x41 with the text "a". Other characters, such as
        // Cyrillic letters, go as an unknown key and arrive through their text alone.
        const int key = c.isDigit() || (c.unicode() >= 'A' && c.unicode() <= 'Z') ? c.unicode()
            : (c.unicode() >= 'a' && c.unicode() <= 'z')                          ? c.toUpper().unicode()
            : c == u' '                                                           ? int(Qt::Key_Space)
            : c == u'.'                                                           ? int(Qt::Key_Period)
                                                                                  : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

void doubleClickRow(QTableView* grid, int row)
{
    if (!grid)
        return;
    // A hidden column has no area to click, so the first visible one is used.
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    // The position is relative to the viewport, which therefore receives the clicks. Nothing
    // scrolls here, so the row must already be in view.
    const QPoint centre = grid->visualRect(grid->model()->index(row, column)).center();
    // The first click makes the row current, as a user's would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

QString cellText(const QTableView* grid, int row, int column)
{
    if (!grid)
        return {};
    return grid->model()->index(row, column).data().toString();
}

QStringList columnTexts(const QTableView* grid, int column)
{
    QStringList texts;
    if (!grid)
        return texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(cellText(grid, row, column));
    return texts;
}

bool chooseItem(const QObject* root, const QString& comboName, const QString& item)
{
    auto* combo = child<QComboBox>(root, comboName);
    if (!combo)
        return false;
    // Matches the whole text, including case.
    const int index = combo->findText(item);
    if (index < 0) {
        QTest::qFail(qPrintable(u"no item "_s + item + u" in "_s + comboName), __FILE__, __LINE__);
        return false;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the user, so
    // it is emitted by hand. It also goes out when the item was already the current one.
    emit combo->activated(index);
    return true;
}

QString startSession(TestContext& test, TestDatabase& db, const QString& login)
{
    return startSession(test, db.connectionString(), login);
}

// Starts from a reset state each time. An empty login stops there, with nobody logged in;
// otherwise the answer is an empty text or the reason for the failure. The password follows from
// the login: "oper" logs in with "oper-pw".
QString startSession(TestContext& test, const QString& connectionString, const QString& login)
{
    Module1& state = test.state;
    state.reset(QDir::currentPath());
    state.DbConnectionString = connectionString;
    test.session.clear();
    if (login.isEmpty())
        return {};
    // Through the login procedure, as the login dialog does, and with its
    // session kept: the database accepts changes only over connections that
    // present the session of the acting user.
    db::Connection connection(test.session);
    if (!connection.open(state.DbConnectionString))
        return u"no connection to log in"_s;
    const db::LoginAnswer answer = db::registerUser(connection, login, login + u"-pw"_s);
    if (!answer.accepted)
        return u"login refused: "_s + answer.message;
    // Reached only by an accepted login, so a refused one leaves neither a session nor a user in
    // the state. The local connection ends with this function, while test.session remains for the
    // connections that the windows open.
    test.session.begin(connection, answer.session);
    state.logIn(answer.userId, answer.caption, answer.access);
    return {};
}
