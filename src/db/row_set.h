#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace db {

// The rows of one query, read by position.
struct RowSet
{
    QStringList columns;
    QList<QVariantList> rows;

    qsizetype rowCount() const { return rows.size(); }
    qsizetype columnCount() const { return columns.size(); }
};

} // namespace db
