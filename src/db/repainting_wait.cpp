#include "repainting_wait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace db {

namespace {

// Touched on the window's thread only.
std::vector<const Connection*>& waitedOn()
{
    static std::vector<const Connection*> connections;
    return connections;
}

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The connection is waited on while this lives.
class Waiting
{
public:
    explicit Waiting(const Connection& connection)
        : m_connection(&connection)
    {
        waitedOn().push_back(m_connection);
    }
    ~Waiting() { waitedOn().erase(std::find(waitedOn().begin(), waitedOn().end(), m_connection)); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const Connection* m_connection;
};

} // namespace

bool isWaitingOn(const Connection& connection)
{
    return onWindowThread() && std::count(waitedOn().begin(), waitedOn().end(), &connection) > 0;
}

QueryResult whileRepainting(const Connection& connection, const std::function<QueryResult()>& statement)
{
    if (!onWindowThread() || !connection.isOpen())
        return statement();
    QThread* const owner = QThread::currentThread();
    // A connection is used only on the thread its driver lives in.
    QSqlDriver* const driver = connection.database().driver();
    QueryResult result;
    const std::unique_ptr<QThread> runner(QThread::create([&] {
        result = statement();
        driver->moveToThread(owner);
    }));
    driver->moveToThread(runner.get());

    const Waiting waiting(connection);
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
