#pragma once

#include "db/row_store.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Reading results of Qt's SQL layer into a row store.
namespace db {

// The result's columns, with the kind each column's type gives.
QList<ResultColumn> resultColumns(const QSqlQuery& query);

// Appends the query's current row to the store.
void appendCurrentRow(const QSqlQuery& query, RowStore& store);

// Prepares the statement, binds the outside values in order and executes it;
// an empty text, or the driver's reason.
QString prepareAndExec(QSqlQuery& query, const QString& sql, const QVariantList& params);

// The driver's message of the query's last error; never empty, so that an
// error the driver gave no words for is not taken for success.
QString lastErrorText(const QSqlQuery& query);

} // namespace db
