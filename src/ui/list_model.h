#pragma once

#include "db/row_store.h"
#include "ui/list_columns.h"

#include <QAbstractTableModel>

namespace ui {

// A read-only table model over the rows of a list as they arrive. Cell texts
// are made only for the cells a view asks for.
class ListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QList<ListColumn> columns, QObject* parent = nullptr);

    const db::RowStore& store() const { return m_store; }
    const QList<ListColumn>& columns() const { return m_columns; }

    // Empties the list for a new result with these columns.
    void reset(const QList<db::ResultColumn>& columns);
    // Appends the block's rows (taking them out of the block).
    void append(db::RowStore&& block);
    void clear();
    // Rows whose number in `column` is not 0 stand out (a warning colour);
    // -1: none do.
    void setMarkColumn(int column) { m_markColumn = column; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QList<ListColumn> m_columns;
    db::RowStore m_store;
    int m_markColumn = -1;
};

} // namespace ui
