#include "query.h"

#include "core/bound_text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

QString errorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty())
        return driver;
    if (driver.isEmpty())
        return database;
    return database + u"\n"_s + driver;
}

// The one place where result rows are fetched, so that the way of fetching can
// change without touching any window.
RowSet fetchRows(QSqlQuery& query)
{
    RowSet set;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int i = 0; i < columns; ++i)
        set.columns.append(record.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        set.rows.append(std::move(row));
    }
    return set;
}

} // namespace

QueryResult runQuery(const Connection& connection, const QString& sql, const QVariantList& params)
{
    QueryResult result;
    if (!connection.isOpen()) {
        result.error = u"Нет соединения с базой данных SQL!"_s;
        return result;
    }
    for (const QVariant& value : params) {
        if (value.typeId() == QMetaType::QString) {
            result.error = core::boundTextProblem(value.toString());
            if (!result.error.isEmpty())
                return result;
        }
    }
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        result.error = errorText(query.lastError());
        return result;
    }
    for (const QVariant& value : params) {
        // An empty text is sent as the empty text, never as NULL.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString(u""_s));
        else
            query.addBindValue(value);
    }
    if (!query.exec()) {
        result.error = errorText(query.lastError());
        return result;
    }
    result.rows = fetchRows(query);
    if (query.lastError().isValid()) {
        result.error = errorText(query.lastError());
        result.rows = {};
        return result;
    }
    result.ok = true;
    return result;
}

QueryResult callProcedure(const Connection& connection, const QString& procedure, const QVariantList& params)
{
    QStringList marks;
    for (qsizetype i = 0; i < params.size(); ++i)
        marks.append(u"?"_s);
    return runQuery(connection, u"{call dbo."_s + procedure + u'(' + marks.join(u", "_s) + u")}"_s, params);
}

} // namespace db
