#pragma once

#include "db/row_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Rows that PostgreSQL sends as one text each, the text of the row as a
// composite value: one cell per row to fetch instead of one per column, which
// is where the ODBC driver spends its time.
namespace db {

// The query that gives each row of `sql` as one text, in the same order.
QString rowTextQuery(const QString& sql);

// How the cells of a row text are read.
struct RowTextColumn
{
    CellKind kind = CellKind::Text;
    bool boolean = false; // the server writes t and f
};

// Splits a row text such as (12,,"a b","say ""x""") into its cells and
// appends them to the store as one row, in the canonical texts the driver's
// own cells would have (a boolean as 1 or 0): an unquoted empty cell is NULL,
// "" the empty text. False when the text is not a row of these columns.
bool appendRowText(QByteArrayView rowText, const std::vector<RowTextColumn>& columns, RowStore& block);

} // namespace db
