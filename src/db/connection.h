#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

#include <functional>

namespace db {

class Session;

// One database connection, owned by one window: it is closed and forgotten
// when its owner destroys it.
class Connection
{
public:
    // A connection that presents no session.
    Connection();
    // A connection that presents the session each time it opens, for as long
    // as the session lives.
    explicit Connection(Session& session);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the ODBC data source or connection string; false on any failure.
    // The credentials come from the data source, never from the program.
    bool open(const QString& connectionString);
    // The same, with the driver's connecting done on a thread of its own
    // while this thread's event loop goes on (without user input), so that
    // the other windows keep painting and their lists keep arriving.
    // `meanwhile` runs on this thread once the connecting is under way.
    bool openWithoutBlocking(const QString& connectionString, const std::function<void()>& meanwhile = {});
    bool isOpen() const;
    // Opens the connection anew with the connection string it was opened
    // with and presents the session again; the object stays the same for
    // its owner. False when the database cannot be reached.
    bool reopen() const;
    // Why the last open failed, in the driver's words; empty after a success.
    QString failure() const;

    QSqlDatabase database() const;
    // The DBMS of the open connection; before it is open, the one that the
    // last connection opened with the same connection string reached.
    QSqlDriver::DbmsType dbmsType() const;
    // The DBMS that the last connection opened with this connection string
    // reached in this process; UnknownDbms when none has been opened.
    static QSqlDriver::DbmsType lastReached(const QString& connectionString);
    // When the driver's connection was last opened (LinkState::now()).
    qint64 openedAt() const { return m_openedAt; }

private:
    friend class Session;

    // Opens the driver's connection and presents the session on it.
    bool connectDriver(const QString& connectionString) const;
    // Adds the connection on the calling thread and opens it; on failure
    // `m_failure` says why.
    bool openDriver(const QString& connectionString) const;

    Session* m_session = nullptr;
    QString m_name;
    QString m_connectionString;
    // While the driver connects on a thread of its own, this thread leaves it alone.
    bool m_opening = false;
    mutable qint64 m_openedAt = 0;
    mutable QString m_failure;
};

} // namespace db
