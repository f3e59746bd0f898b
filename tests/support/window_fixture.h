#pragma once

#include "gui_helpers.h"
#include "test_database.h"
#include "ui/list_window.h"
#include "work_folder.h"

#include <QStringList>

#include <memory>

// What a window test starts from: a database of its own and an empty
// start-up folder, and for every test function the database anew in the
// fixtures' state, a fresh program context with every window of the program
// and a user logged in.
class WindowFixture
{
public:
    WindowFixture(QString name, QStringList fixtures);

    // For initTestCase: an empty text, or what went wrong.
    QString setUp();
    // For init: an empty text, or what went wrong.
    QString startTest(const QString& login = QStringLiteral("oper"));
    // For cleanup: closes every window.
    void finishTest();
    // Within a test: the start state again with another user logged in; an
    // empty text, or what went wrong.
    QString logIn(const QString& login);

    TestDatabase& db() { return *m_db; }
    TestContext& test() { return *m_test; }
    // The program's shared state in this test.
    Module1& state() { return m_test->state; }

    // Opens a window as its button would and, for a list, waits for its rows;
    // nullptr when it did not open.
    template <class Window> Window* open(ui::WindowKind kind)
    {
        auto* window = qobject_cast<Window*>(m_test->openers.open(kind));
        if (auto* list = qobject_cast<ui::ListWindow*>(window); list && !waitLoaded(list))
            return nullptr;
        return window;
    }

    // Presses a button of a list and returns the dialog it opened.
    template <class Dialog> Dialog* openDialog(QWidget* list, const QString& button)
    {
        if (!click(list, button))
            return nullptr;
        return openWindow<Dialog>();
    }

private:
    QString m_name;
    QStringList m_fixtures;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<TestContext> m_test;
};
