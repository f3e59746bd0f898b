#include "repainting_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include <memory>

namespace db {

QueryResult whileRepainting(const Connection& connection, const std::function<QueryResult()>& statement)
{
    QCoreApplication* const application = QCoreApplication::instance();
    QThread* const owner = QThread::currentThread();
    if (!application || owner != application->thread() || !connection.isOpen())
        return statement();
    // A connection is used only on the thread its driver lives in.
    QSqlDriver* const driver = connection.database().driver();
    QueryResult result;
    const std::unique_ptr<QThread> runner(QThread::create([&] {
        result = statement();
        driver->moveToThread(owner);
    }));
    driver->moveToThread(runner.get());

    QEventLoop loop;
    QObject::connect(runner.get(), &QThread::finished, &loop, &QEventLoop::quit);
    bool cursorShown = false;
    QTimer cursor;
    cursor.setSingleShot(true);
    QObject::connect(&cursor, &QTimer::timeout, &loop, [&cursorShown] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            cursorShown = true;
        }
    });
    cursor.start(busyCursorDelayMs);
    runner->start();
    // Clicks and keys wait until the statement is done, so nothing is sent
    // twice and no window closes under it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits meanwhile.
    runner->wait();
    if (cursorShown)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

} // namespace db
