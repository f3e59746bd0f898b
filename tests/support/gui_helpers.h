#pragma once

#include "ui/app_context.h"
#include "ui/message_recorder.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <stdexcept>

// The services a window gets, with the messages recorded instead of shown.
struct TestContext
{
    ui::MessageRecorder messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context { messages, windows, openers, pickTargets };
};

// The control called `name` under `root`; a missing control fails the test
// with its name.
template <class T> T* child(const QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString());
    return found;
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

// Clicks a push button of the window; a disabled button fails the test.
void click(const QObject* root, const QString& buttonName);

// Types the text into a box key by key, as a keyboard would, key filters
// included; unlike QTest::keyClicks it types any letter.
void typeInto(QWidget* box, const QString& text);

// Double-clicks a row of a grid, as the user picks it.
void doubleClickRow(QTableView* grid, int row);

// The text of a grid cell as the user sees it.
QString cellText(const QTableView* grid, int row, int column);

class TestDatabase;

// The start state of the program with the data source to_VEKS as the
// connection and this user logged in (its password is the login + "-pw").
void startSession(TestDatabase& db, const QString& login);
