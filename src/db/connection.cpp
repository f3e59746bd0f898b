/*
 * Keeps one ODBC connection in Qt's registry under a name unique in the process and looks it up by
 * that name at each use. open() and reopen() pass through connectDriver(), which runs openDriver()
 * and then presents the session, if there is one. openWithoutBlocking() runs openDriver() alone on
 * a temporary thread and presents the session once back on the caller's. A successful openDriver()
 * also notes the DBMS in a table shared by the process, which dbmsType() falls back on.
 */
#include "connection.h"

#include "db/connection_string.h"
#include "db/link_state.h"
#include "db/odbc.h"
#include "db/session.h"

#include <QEventLoop>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

QString nextConnectionName()
{
    // Raised before use, so the names start at veks-connection-1 and threads constructing at once
    // get different ones.
    static std::atomic<quint64> counter { 0 };
    return u"veks-connection-"_s + QString::number(++counter);
}

// Which DBMS each connection string reached, for the windows that open
// after it; connections open on threads of their own.
class ReachedDbms
{
public:
    void remember(const QString& connectionString, QSqlDriver::DbmsType type)
    {
        std::lock_guard lock(m_mutex);
        m_types.insert(connectionString, type);
    }
    QSqlDriver::DbmsType of(const QString& connectionString) const
    {
        std::lock_guard lock(m_mutex);
        return m_types.value(connectionString, QSqlDriver::UnknownDbms);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QSqlDriver::DbmsType> m_types;
};

ReachedDbms& reachedDbms()
{
    static ReachedDbms reached;
    return reached;
}

} // namespace

Connection::Connection()
    : m_name(nextConnectionName())
{
}

Connection::Connection(Session& session)
    : m_session(&session)
    , m_name(nextConnectionName())
{
}

Connection::~Connection()
{
    // Also runs when no open succeeded, so untrack() must accept a connection that was never
    // tracked.
    if (m_session)
        m_session->untrack(this);
    // The inner block ends the handle's life before removeDatabase(), which must find no handle
    // still in use.
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool Connection::open(const QString& connectionString)
{
    m_connectionString = connectionString;
    if (!connectDriver(connectionString))
        return false;
    if (m_session)
        m_session->track(this);
    return true;
}

bool Connection::openWithoutBlocking(const QString& connectionString, const std::function<void()>& meanwhile)
{
    m_connectionString = connectionString;
    QThread* const owner = QThread::currentThread();
    bool opened = false;
    // The references captured stay valid because this function waits for the thread. The driver is
    // moved from inside it, as a QObject can only be pushed away by the thread it lives on.
    const std::unique_ptr<QThread> opener(QThread::create([this, owner, &connectionString, &opened] {
        opened = openDriver(connectionString);
        // The connection belongs to the thread of its driver.
        if (QSqlDriver* driver = QSqlDatabase::database(m_name, false).driver())
            driver->moveToThread(owner);
    }));
    QEventLoop loop;
    // Connected before the start; the quit is queued to this thread, so one sent while `meanwhile`
    // runs takes effect in exec(). `meanwhile` must therefore not process events itself.
    QObject::connect(opener.get(), &QThread::finished, &loop, &QEventLoop::quit);
    m_opening = true;
    opener->start();
    if (meanwhile)
        meanwhile();
    // What the user does meanwhile waits for the window to be there.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() comes shortly before the thread really ends; `opened` is read and the QThread
    // destroyed only after that.
    opener->wait();
    m_opening = false;
    if (!opened)
        return false;
    if (m_session) {
        m_session->presentOn(*this);
        m_session->track(this);
    }
    return true;
}

bool Connection::reopen() const
{
    // The string is null until an open is attempted; a failed attempt leaves it set, so it can be
    // retried here.
    return !m_connectionString.isNull() && connectDriver(m_connectionString);
}

bool Connection::connectDriver(const QString& connectionString) const
{
    if (!openDriver(connectionString))
        return false;
    if (m_session)
        m_session->presentOn(*this);
    return true;
}

bool Connection::openDriver(const QString& connectionString) const
{
    // Removing the old entry lets addDatabase() create a fresh driver on the calling thread. The
    // temporary handle is gone by the end of its statement.
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_failure.clear();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    // No server was contacted here, so the link state stays as it was.
    if (!db.isValid()) {
        m_failure = u"the ODBC driver of Qt (QODBC) is not installed"_s;
        return false;
    }
    db.setDatabaseName(odbcConnectionString(connectionString));
    if (!db.open()) {
        m_failure = db.lastError().text().trimmed();
        if (m_failure.isEmpty())
            m_failure = u"the driver refused the connection without a message"_s;
        LinkState::reportUnreachable();
        return false;
    }
    LinkState::reportReachable();
    // A failed attempt leaves the earlier time in place.
    m_openedAt = LinkState::now();
    if (const QSqlDriver* driver = db.driver()) {
        // Keyed by the text as the caller gave it, without the appended attributes, so
        // lastReached() finds it by the same text.
        reachedDbms().remember(connectionString, driver->dbmsType());
        // while this connection is open, so that the driver logs nothing meanwhile
        if (driver->dbmsType() == QSqlDriver::PostgreSQL)
            odbc::keepDriverLogsOff(connectionString);
    }
    return true;
}

bool Connection::isOpen() const
{
    // The `false` keeps the lookup from opening a closed connection.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QString Connection::failure() const
{
    return m_failure;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlDriver::DbmsType Connection::dbmsType() const
{
    // m_opening is tested first, so a driver still connecting on the other thread is not touched.
    const QSqlDriver* driver = !m_opening && isOpen() ? database().driver() : nullptr;
    return driver ? driver->dbmsType() : lastReached(m_connectionString);
}

QSqlDriver::DbmsType Connection::lastReached(const QString& connectionString)
{
    return reachedDbms().of(connectionString);
}

} // namespace db
