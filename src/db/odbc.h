#pragma once

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

// The native ODBC handles that the list fetch works on, owned and freed
// here. Texts go to the driver manager as UTF-8.
namespace db::odbc {

// The driver's messages of the handle's last call, one a line; the text of a
// busy database (db::busyDatabaseText) when the server gave up waiting.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Whether the handle's last call was refused for a lock or a statement
// timeout of the server (SQLSTATE 55P03, 57014).
bool waitedTooLong(SQLSMALLINT handleType, SQLHANDLE handle);

// Keeps psqlODBC's own logs off for the rest of the process, whatever its
// driver entry says (Debian's turns CommLog on). Every connection of the
// program turns them off (db::odbcConnectionString), but the driver turns
// them on again, as its entry says, whenever its last connection closes, and
// then logs that close. A connection refused after it was counted among
// those that turn them off is never counted out: one such is made here, once,
// on a server that cannot be there, from the data source of `settingsLine3`.
void keepDriverLogsOff(const QString& settingsLine3);

// A connection with an environment of its own.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An empty text, or the driver's reason.
    QString open(const QString& connectionString);
    void close();
    bool isOpen() const { return m_connection != SQL_NULL_HDBC; }
    // Whether the driver knows the server is gone.
    bool isLost() const;
    // The name of the DBMS on the other end ("PostgreSQL", ...).
    QString dbmsName() const;
    SQLHDBC handle() const { return m_connection; }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
};

// A statement with its outside values; freeing it closes its cursor.
class Statement
{
public:
    explicit Statement(const Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return m_statement; }
    // Prepares the SQL and binds the values in order: texts as UTF-8,
    // integers and doubles as themselves, an invalid value as NULL. The
    // prepared statement's result can be described before it runs.
    // An empty text, or the driver's reason.
    QString prepare(const QString& sql, const QVariantList& params);
    // Executes what was prepared; an empty text, or the driver's reason.
    QString execute();
    QString diagnostics() const { return odbc::diagnostics(SQL_HANDLE_STMT, m_statement); }

private:
    // Where a value waits for the driver until the statement has run.
    struct Value
    {
        QByteArray text;
        qint64 integer = 0;
        double real = 0.0;
        SQLLEN length = 0;
    };

    QString bind(SQLUSMALLINT position, const QVariant& param, Value& value);

    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::vector<Value> m_values;
};

} // namespace db::odbc
