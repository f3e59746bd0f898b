#include "connection.h"

#include "db/connection_string.h"
#include "db/link_state.h"
#include "db/session.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

QString nextConnectionName()
{
    static std::atomic<quint64> counter { 0 };
    return u"veks-connection-"_s + QString::number(++counter);
}

} // namespace

Connection::Connection()
    : m_name(nextConnectionName())
{
}

Connection::~Connection()
{
    session::untrack(this);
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
    session::track(this);
    return true;
}

bool Connection::reopen() const
{
    return !m_connectionString.isNull() && connectDriver(m_connectionString);
}

bool Connection::connectDriver(const QString& connectionString) const
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    if (!db.isValid())
        return false;
    db.setDatabaseName(odbcConnectionString(connectionString));
    if (!db.open()) {
        LinkState::reportUnreachable();
        return false;
    }
    LinkState::reportReachable();
    m_openedAt = LinkState::now();
    session::presentOn(db);
    return true;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

} // namespace db
