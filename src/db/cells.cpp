/*
 * Runs statements through Qt's SQL layer and turns their results into the text cells of a
 * RowStore. A statement is first prepared and executed, then the metadata of its result gives each
 * column a kind, and each row's values are written as UTF-8 text by that kind. Failures travel as
 * texts, where an empty one means success, so the error path must never produce an empty text.
 */
#include "cells.h"

#include "db/odbc.h"
#include "db/query.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Any type not listed falls to Text, so cellText() writes it through QVariant's own string
// conversion.
CellKind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return CellKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Real;
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    case QMetaType::QDate:
        return CellKind::Date;
    case QMetaType::QTime:
        return CellKind::Time;
    case QMetaType::Bool:
        return CellKind::Boolean;
    default:
        return CellKind::Text;
    }
}

QByteArray cellText(const QVariant& value, CellKind kind)
{
    switch (kind) {
    case CellKind::Integer:
        return QByteArray::number(value.toLongLong());
    // Seventeen significant digits are enough for any double to read back as the same value; 0.1
    // becomes 0.10000000000000001.
    case CellKind::Real:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case CellKind::DateTime: {
        const QDateTime time = value.toDateTime();
        // Milliseconds are written only when there are some: 12:30:05.250 keeps its fraction,
        // while 12:30:05 ends at the seconds.
        const QString format = time.time().msec() ? u"yyyy-MM-dd HH:mm:ss.zzz"_s : u"yyyy-MM-dd HH:mm:ss"_s;
        return time.toString(format).toUtf8();
    }
    case CellKind::Date:
        return value.toDate().toString(u"yyyy-MM-dd"_s).toUtf8();
    case CellKind::Time:
        return value.toTime().toString(u"HH:mm:ss"_s).toUtf8();
    case CellKind::Boolean:
        return value.toBool() ? "1" : "0";
    case CellKind::Text:
        break;
    }
    return value.toString().toUtf8();
}

} // namespace

QList<ResultColumn> resultColumns(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    QList<ResultColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append({ record.fieldName(i), kindOf(record.field(i).metaType()) });
    return columns;
}

// The store decides how many columns are read and with which kind, so it must have been made with
// this query's columns in the same order. The query must stand on a row.
void appendCurrentRow(const QSqlQuery& query, RowStore& store)
{
    for (int i = 0; i < store.columnCount(); ++i) {
        const QVariant value = query.value(i);
        // NULL is sorted out before the conversion, which would turn a null number into 0.
        if (value.isNull())
            store.appendNull();
        else
            store.appendCell(cellText(value, store.columns().at(i).kind));
    }
}

QString lastErrorText(const QSqlQuery& query)
{
    // QODBC's statement handle still holds the diagnostics of the failed call.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The cast below reads the raw handle, so the variant must hold exactly an SQLHANDLE.
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
        const SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
        if (statement && odbc::waitedTooLong(SQL_HANDLE_STMT, statement))
            return busyDatabaseText();
    }
    const QSqlError error = query.lastError();
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty() && driver.isEmpty())
        return u"База данных не выполнила запрос и не сообщила причину."_s;
    if (database.isEmpty())
        return driver;
    if (driver.isEmpty())
        return database;
    return database + u"\n"_s + driver;
}

QString prepareAndExec(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    // Forward-only mode has to be chosen before the statement is prepared and executed.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return lastErrorText(query);
    for (const QVariant& value : params) {
        // An empty text is sent as the empty text, never as NULL.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString(u""_s));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        return lastErrorText(query);
    return {};
}

} // namespace db
