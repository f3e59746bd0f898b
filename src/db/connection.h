#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// One database connection, owned by one window: it is closed and forgotten
// when its owner destroys it.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the ODBC data source or connection string; false on any failure.
    // The credentials come from the data source, never from the program.
    bool open(const QString& connectionString);
    bool isOpen() const;
    // Why the last open failed, in the driver's words; empty after a success.
    QString failure() const;

    QSqlDatabase database() const;

private:
    QString m_name;
    QString m_failure;
};

} // namespace db
