/*
 * Runs statements with bound values and collects the whole answer in memory. runQuery and
 * callProcedure both turn away a connection that is already waiting and values that cannot be
 * bound, then hand runOnce, wrapped in the repainting wait, to the reconnect layer; they differ in
 * its rule, one for reads and one for commands. Failures come back as a text in the result, with
 * ok left false.
 */
#include "query.h"

#include "core/bound_text.h"
#include "core/event_log.h"
#include "db/cells.h"
#include "db/connection_string.h"
#include "db/reconnect.h"
#include "db/repainting_wait.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace db {

QString noConnectionText()
{
    return u"Нет соединения с базой данных SQL!"_s;
}

QString busyDatabaseText()
{
    return u"База данных занята другой работой и не выполнила команду вовремя: ничего не сохранено. "
           "Повторите позже."_s;
}

QString noConnectionReport(const Connection& connection, const QString& connectionString)
{
    const QString details
        = u"Источник данных: "_s + shownConnectionString(connectionString) + u'\n' + connection.failure();
    core::eventlog::write(u"no connection to the database: "_s + details);
    return noConnectionText() + u"\n\n"_s + details;
}

QString boundValuesProblem(const QVariantList& params)
{
    // Only texts are checked, and the first problem found is returned.
    for (const QVariant& value : params) {
        if (value.typeId() == QMetaType::QString) {
            if (QString problem = core::boundTextProblem(value.toString()); !problem.isEmpty())
                return problem;
        }
    }
    return {};
}

namespace {

QueryResult runOnce(const Connection& connection, const QString& sql, const QVariantList& params)
{
    QueryResult result;
    // Checked inside the attempt, so that a repeated one sees the connection as it is then.
    if (!connection.isOpen()) {
        result.error = noConnectionText();
        return result;
    }
    QSqlQuery query(connection.database());
    result.error = prepareAndExec(query, sql, params);
    if (!result.error.isEmpty())
        return result;
    result.rows = RowStore(resultColumns(query));
    while (query.next())
        appendCurrentRow(query, result.rows);
    // next() returns false at the end and on an error alike. After an error the rows read so far
    // are dropped, so that a partial answer is not taken for a whole one.
    if (query.lastError().isValid()) {
        result.error = lastErrorText(query);
        result.rows = {};
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QueryResult runQuery(const Connection& connection, const QString& sql, const QVariantList& params)
{
    if (isWaitingOn(connection))
        return { false, {}, busyDatabaseText() };
    if (const QString problem = boundValuesProblem(params); !problem.isEmpty())
        return { false, {}, problem };
    return reconnect::read(
        connection, [&] { return whileRepainting(connection, [&] { return runOnce(connection, sql, params); }); });
}

QueryResult callProcedure(const Connection& connection, const QString& procedure, const QVariantList& params)
{
    if (isWaitingOn(connection))
        return { false, {}, busyDatabaseText() };
    if (const QString problem = boundValuesProblem(params); !problem.isEmpty())
        return { false, {}, problem };
    QStringList marks;
    for (qsizetype i = 0; i < params.size(); ++i)
        marks.append(u"?"_s);
    // Two parameters give {call dbo.X(?, ?)}, none gives {call dbo.X()}.
    const QString call = u"{call dbo."_s + procedure + u'(' + marks.join(u", "_s) + u")}"_s;
    // A procedure may change data, so it goes by the rule for commands: running it a second time
    // could do its work twice.
    return reconnect::command(
        connection, [&] { return whileRepainting(connection, [&] { return runOnce(connection, call, params); }); });
}

} // namespace db
