/*
 * Wraps the ODBC C interface in a connection that owns its environment and connection handles and
 * a statement that prepares, binds and executes one SQL text. Failures travel as display text, and
 * an empty string means success. A connection has to be opened before a statement is made on it,
 * and prepare has to succeed before execute. Error text is read from the handle that failed, so it
 * is fetched before that handle is freed.
 */
#include "odbc.h"

#include "db/connection_string.h"
#include "db/query.h"

#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace db::odbc {

// Walks the diagnostic records, numbered from 1, until the driver has no more. In PostgreSQL 55P03
// is a lock that was not available and 57014 a cancelled statement, which is also how a statement
// timeout ends.
bool waitedTooLong(SQLSMALLINT handleType, SQLHANDLE handle)
{
    // A SQLSTATE is five characters plus the terminating zero.
    SQLCHAR state[6];
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &nativeError, nullptr, 0, &length)); ++record) {
        const QByteArray code(reinterpret_cast<const char*>(state), 5);
        if (code == "55P03" || code == "57014")
            return true;
    }
    return false;
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    // One matching record replaces the whole driver text with the busy message.
    if (waitedTooLong(handleType, handle))
        return busyDatabaseText();
    QStringList messages;
    SQLCHAR state[6];
    SQLINTEGER nativeError = 0;
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQLGetDiagRec(handleType, handle, record, state, &nativeError, message, SQLSMALLINT(sizeof message), &length)
         == SQL_SUCCESS;
         ++record) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(message)).trimmed();
        if (!text.isEmpty())
            messages.append(text);
    }
    // The fallback keeps the answer from being empty, which callers would take for success.
    return messages.isEmpty() ? u"Ошибка драйвера ODBC"_s : messages.join(u'\n');
}

Connection::~Connection()
{
    close();
}

void keepDriverLogsOff(const QString& settingsLine3)
{
    // The first caller's settings line is the one used. Later calls do nothing, even if the first
    // one returned early, because a normal return from the lambda uses up the flag.
    static std::once_flag once;
    std::call_once(once, [&settingsLine3] {
        // Freed never: freeing them would count the connection out.
        SQLHENV environment = SQL_NULL_HENV;
        SQLHDBC connection = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
            return;
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)))
            return;
        // No server listens on a socket in a folder that does not exist, and
        // an empty pqopt names no other.
        QByteArray text
            = (driverManagerConnectionString(settingsLine3) + u";Servername=/nonexistent/veks;pqopt="_s).toUtf8();
        // The result is not read, since this attempt is meant to fail.
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()),
            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    });
}

QString Connection::open(const QString& connectionString)
{
    // Reopening drops the previous handles first, so they do not leak when the members are
    // overwritten.
    close();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment)))
        return u"Ошибка драйвера ODBC"_s;
    // ODBC wants the version declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection))) {
        // There is no connection handle yet, so the reason lies on the environment, and close()
        // would free it.
        const QString error = odbc::diagnostics(SQL_HANDLE_ENV, m_environment);
        close();
        return error;
    }
    QByteArray text = connectionString.toUtf8();
    const SQLRETURN result = SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
        SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(result))
        return {};
    const QString error = odbc::diagnostics(SQL_HANDLE_DBC, m_connection);
    // This handle never connected. Freeing and clearing it here makes close() skip SQLDisconnect
    // and release only the environment.
    SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = SQL_NULL_HDBC;
    close();
    return error;
}

// Goes from the inside out, because an environment cannot be freed while a connection is allocated
// from it. Cleared handles make a repeated call harmless.
void Connection::close()
{
    if (m_connection != SQL_NULL_HDBC) {
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        m_connection = SQL_NULL_HDBC;
    }
    if (m_environment != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        m_environment = SQL_NULL_HENV;
    }
}

// A connection that is not open, or whose state cannot be read, counts as lost.
bool Connection::isLost() const
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!isOpen() || !SQL_SUCCEEDED(SQLGetConnectAttr(m_connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return true;
    return dead == SQL_CD_TRUE;
}

QString Connection::dbmsName() const
{
    SQLCHAR name[128];
    SQLSMALLINT length = 0;
    if (!isOpen() || !SQL_SUCCEEDED(SQLGetInfo(m_connection, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

Statement::Statement(const Connection& connection)
{
    // A constructor cannot return the error, so the null handle carries it to prepare().
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &m_statement)))
        m_statement = SQL_NULL_HSTMT;
}

// Must run before the connection closes, as SQLDisconnect also frees the statements still on it.
Statement::~Statement()
{
    if (m_statement != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

QString Statement::prepare(const QString& sql, const QVariantList& params)
{
    if (m_statement == SQL_NULL_HSTMT)
        return u"Ошибка драйвера ODBC"_s;
    QByteArray text = sql.toUtf8();
    if (!SQL_SUCCEEDED(SQLPrepare(m_statement, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()))))
        return diagnostics();
    // Sized once before binding: the driver keeps the addresses of these values until execution,
    // and growing the container later could move them.
    m_values.assign(params.size(), {});
    for (qsizetype i = 0; i < params.size(); ++i) {
        // ODBC counts parameters from 1, so params.at(0) goes to position 1.
        const QString error = bind(SQLUSMALLINT(i + 1), params.at(i), m_values[i]);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString Statement::execute()
{
    const SQLRETURN result = SQLExecute(m_statement);
    // A query without rows answers SQL_NO_DATA; it is no failure.
    if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA)
        return {};
    return diagnostics();
}

QString Statement::bind(SQLUSMALLINT position, const QVariant& param, Value& value)
{
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    switch (param.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // A null goes out as a VARCHAR with no data; only the length indicator tells the driver.
        value.length = SQL_NULL_DATA;
        break;
    case QMetaType::QString:
        // An empty text is sent as the empty text, never as NULL.
        value.text = param.toString().toUtf8();
        value.length = value.text.size();
        // Sizes are UTF-8 bytes, not characters: "Ж" gives length 2 and size 2. An empty text has
        // length 0 but size 1, so the declared column size is never zero.
        size = SQLULEN(qMax<qsizetype>(value.text.size(), 1));
        data = value.text.data();
        bufferLength = value.length;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // The SQL type the values had through Qt's driver, so that the
        // server resolves the same functions (LEFT(text, integer)).
        cType = SQL_C_SBIGINT;
        // Only Short is declared SMALLINT; a UShort of 65535 would not fit there, but fits
        // INTEGER.
        sqlType = param.typeId() == QMetaType::Short ? SQL_SMALLINT : SQL_INTEGER;
        value.integer = param.toLongLong();
        data = &value.integer;
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        cType = SQL_C_SBIGINT;
        // A UInt can reach 4294967295, beyond INTEGER, hence BIGINT.
        sqlType = SQL_BIGINT;
        value.integer = param.toLongLong();
        data = &value.integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        value.real = param.toDouble();
        data = &value.real;
        break;
    default:
        // Other types, bool and dates among them, are refused, so callers convert them first.
        return u"Значение типа %1 не может быть параметром запроса."_s.arg(QString::fromLatin1(param.typeName()));
    }
    // Only addresses are handed over here; the driver reads the data and the length when the
    // statement executes.
    const SQLRETURN result = SQLBindParameter(
        m_statement, position, SQL_PARAM_INPUT, cType, sqlType, size, 0, data, bufferLength, &value.length);
    return SQL_SUCCEEDED(result) ? QString() : diagnostics();
}

} // namespace db::odbc
