#include "connection.h"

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
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    if (!db.isValid())
        return false;
    db.setDatabaseName(connectionString);
    return db.open();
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
