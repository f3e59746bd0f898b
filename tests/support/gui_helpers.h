#pragma once

#include "event_limit.h"
#include "message_recorder.h"
#include "test_clock.h"
#include "ui/app_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace ui {
class ListWindow;
}

// The state and services a window gets, with the messages recorded instead
// of shown and a clock the test can set.
struct TestContext
{
    TestContext();

    Module1 state;
    db::Session session;
    TestClock clock;
    ui::MessageRecorder messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context;
};

// What stands in for a missing control of an abstract class.
template <class T> struct StandIn
{
    using type = T;
};
template <> struct StandIn<QAbstractButton>
{
    using type = QPushButton;
};

// The control called `name` under `root`. A missing control fails the test
// with its name and gives a stand-in of that class, shown nowhere, so that the
// test function goes on to its next check instead of the whole test program
// crashing on a null pointer.
template <class T> T* child(const QObject* root, const QString& name)
{
    if (T* found = root ? root->findChild<T*>(name) : nullptr)
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no control ") + name), __FILE__, __LINE__);
    // One per class for the whole run: a failed test may leave it changed,
    // which no passing test ever sees.
    static T* const standIn = new typename StandIn<T>::type;
    return standIn;
}

// The open top-level window of this class, or nullptr.
template <class T> T* openWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Closes and destroys every top-level window, so a test leaves nothing behind.
void closeAllWindows();

// Clicks a push button of the window. A missing or disabled button fails the
// test with its name and gives false, which the caller verifies.
[[nodiscard]] bool click(const QObject* root, const QString& buttonName);

// What the named control is and shows; a missing control fails the test.
bool isEnabled(const QObject* root, const QString& name);
bool isHidden(const QObject* root, const QString& name);
bool isChecked(const QObject* root, const QString& name);
// The text of a box, label, button or combo box.
QString textOf(const QObject* root, const QString& name);

// Waits until the list's rows are all in and any search or positioning is
// done; false (the test failed) when that does not happen in time.
[[nodiscard]] bool waitLoaded(const ui::ListWindow* list);

// Puts the text into a box or ticks a box at once, as a paste or a click
// would; nothing for a missing control (the test has failed already).
void setTextOf(const QObject* root, const QString& name, const QString& text);
void setChecked(const QObject* root, const QString& name, bool checked);

// Types the text into a box key by key, as a keyboard would, key filters
// included; unlike QTest::keyClicks it types any letter. Nothing for a
// missing box (the test has failed already).
void typeInto(QWidget* box, const QString& text);

// Double-clicks a row of a grid, as the user picks it.
void doubleClickRow(QTableView* grid, int row);

// The text of a grid cell as the user sees it.
QString cellText(const QTableView* grid, int row, int column);
// The texts of a grid column as the user sees them, top to bottom.
QStringList columnTexts(const QTableView* grid, int column);

// Chooses the item of a combo box as the user picks it; a missing control or
// item fails the test and gives false, which the caller verifies.
[[nodiscard]] bool chooseItem(const QObject* root, const QString& comboName, const QString& item);

class TestDatabase;

// Puts the test's state to the start state of the program with the test
// database as the connection and this user logged in (its password is the
// login + "-pw"); an empty text, or what went wrong.
[[nodiscard]] QString startSession(TestContext& test, TestDatabase& db, const QString& login);
// The same with any connection of the settings file.
[[nodiscard]] QString startSession(TestContext& test, const QString& connectionString, const QString& login);
