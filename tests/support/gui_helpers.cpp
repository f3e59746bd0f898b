#include "gui_helpers.h"

#include "db/connection.h"
#include "db/login.h"
#include "db/session.h"
#include "module1/module1.h"
#include "test_database.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void click(const QObject* root, const QString& buttonName)
{
    auto* button = child<QPushButton>(root, buttonName);
    if (!button->isEnabled())
        throw std::runtime_error("disabled button " + buttonName.toStdString());
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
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
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    const QPoint centre = grid->visualRect(grid->model()->index(row, column)).center();
    // The first click makes the row current, as a user's would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

QString cellText(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

void startSession(TestDatabase& db, const QString& login)
{
    Module1& state = module1();
    state.reset(QDir::currentPath());
    state.DbConnectionString = db.connectionString();
    db::session::clearSecret();
    if (login.isEmpty())
        return;
    // Through the login procedure, as the login dialog does, and with its
    // session kept: the database accepts changes only over connections that
    // present the session of the acting user.
    db::Connection connection;
    if (!connection.open(state.DbConnectionString))
        throw std::runtime_error("no connection to log in");
    const db::LoginAnswer answer = db::registerUser(connection, login, login + u"-pw"_s);
    if (!answer.accepted)
        throw std::runtime_error("login refused: " + answer.message.toStdString());
    db::session::begin(connection, answer.session);
    state.UserId = answer.userId;
    state.UserCaption = answer.caption;
    state.UserAccess = answer.access;
}
