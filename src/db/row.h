#pragma once

#include "db/row_store.h"

#include <QDateTime>
#include <QString>

namespace db {

// One row of a result, read by column position in the forms the program
// holds: an empty (NULL) cell reads as the empty text or 0.
class Row
{
public:
    Row(const RowStore& store, int row)
        : m_store(&store)
        , m_row(row)
    {
    }

    bool isNull(int column) const { return m_store->isNull(m_row, column); }
    QString text(int column) const { return m_store->text(m_row, column); }
    double number(int column) const { return m_store->number(m_row, column); }
    // Rounded halves to even; 0 when it does not fit.
    qint32 int32(int column) const;
    qint16 int16(int column) const;
    // A set flag reads as -1, a clear one as 0.
    qint16 flag(int column) const;
    // Invalid for NULL.
    QDateTime dateTime(int column) const { return m_store->dateTime(m_row, column); }

private:
    const RowStore* m_store;
    int m_row;
};

} // namespace db
