/*
 * Runs reads and commands over a connection that may break, opens it anew when it has, and tells
 * LinkState how the link fared. read() tries first and reopens only after a failure on a lost
 * connection; command() has makeAlive() look at the connection first, because its attempt may be
 * run only once. In both, isLost() tells a failure of the link from a refusal of the statement,
 * whose own error is returned unchanged.
 */
#include "reconnect.h"

#include "db/connection.h"
#include "db/link_state.h"
#include "db/query.h"
#include "db/repainting_wait.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <optional>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::Literals::StringLiterals;

namespace db::reconnect {

namespace {

QueryResult unreachable()
{
    LinkState::reportUnreachable();
    QueryResult result;
    result.error = unreachableText();
    return result;
}

// Opens a lost connection anew before anything is sent on it; a connection
// that answers is left alone. False when the server cannot be reached.
bool makeAlive(const Connection& connection, std::optional<qint64>& restoredFrom)
{
    if (connection.isOpen() && !isLost(connection.database())) {
        // The driver learns of a server that went away only by talking to it;
        // the windows repaint while a server that hangs keeps it waiting.
        const QueryResult probe = whileRepainting(connection, [&connection] {
            QueryResult answer;
            QSqlQuery query(connection.database());
            answer.ok = query.exec(u"SELECT 1"_s);
            return answer;
        });
        // A probe that fails on a connection not known as lost still counts as alive: the command
        // is then sent and gives its own error.
        if (probe.ok || !isLost(connection.database()))
            return true;
    }
    // Read before reopen(), so that it belongs to the connection that was lost. It reaches
    // restoredFrom only after a successful reopening, so an empty restoredFrom means that the old
    // connection was kept.
    const qint64 openedAt = connection.openedAt();
    if (!connection.reopen())
        return false;
    restoredFrom = openedAt;
    return true;
}

} // namespace

QString restoredText()
{
    return u"Связь с базой данных потеряна и восстановлена"_s;
}

QString unreachableText()
{
    return u"Нет связи с сервером базы данных. Ничего не изменено: повторите действие, когда связь восстановится."_s;
}

QString answerLostText(bool restored)
{
    const QString link
        = restored ? restoredText() + u". "_s : u"Связь с базой данных потеряна, сервер сейчас недоступен. "_s;
    return link + u"Команда могла быть выполнена или не выполнена: проверьте по списку, что сохранено в базе данных."_s;
}

QString fetchBrokenText()
{
    return u"Связь с базой данных потеряна во время чтения списка: показаны строки, полученные до обрыва. "
           "Обновите список, чтобы прочитать его полностью."_s;
}

bool isLost(const QSqlDatabase& database)
{
    if (!database.isOpen())
        return true;
    const QVariant handle = database.driver()->handle();
    // QODBC hands out its connection handle as a plain pointer.
    if (handle.metaType() != QMetaType::fromType<void*>() && qstrcmp(handle.typeName(), "SQLHANDLE") != 0)
        return false;
    // data() points at the handle stored inside the variant, hence the dereference.
    SQLHDBC connection = *static_cast<const SQLHDBC*>(handle.data());
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot answer counts as not lost, so the failure is treated as the statement's
    // own and nothing is reopened.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

QueryResult read(const Connection& connection, const Attempt& attempt)
{
    QueryResult result = attempt();
    if (result.ok || !isLost(connection.database())) {
        if (result.ok)
            LinkState::reportReachable();
        return result;
    }
    const qint64 openedAt = connection.openedAt();
    if (!connection.reopen())
        return unreachable();
    // The second attempt is the last: if it fails as well, its result goes to the caller as it is.
    result = attempt();
    if (result.ok)
        LinkState::reportRestored(openedAt);
    return result;
}

QueryResult command(const Connection& connection, const Attempt& attempt)
{
    std::optional<qint64> restoredFrom;
    if (!makeAlive(connection, restoredFrom))
        return unreachable();
    QueryResult result = attempt();
    if (result.ok || !isLost(connection.database())) {
        // After a reopening the restored link is reported even when the database refused the
        // command, since the refusal itself came over the new link.
        if (restoredFrom)
            LinkState::reportRestored(*restoredFrom);
        else if (result.ok)
            LinkState::reportReachable();
        return result;
    }
    // Reopened for the next action only; the attempt is not run again here.
    const bool reopened = connection.reopen();
    if (reopened)
        LinkState::reportReachable();
    else
        LinkState::reportUnreachable();
    result.answerLost = true;
    result.error = answerLostText(reopened);
    return result;
}

} // namespace db::reconnect
