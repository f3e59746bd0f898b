#pragma once

#include "db/row.h"
#include "db/row_store.h"
#include "ui/list_columns.h"

#include <QAbstractTableModel>
#include <QSet>

#include <vector>

namespace ui {

// How a live list places the rows it re-reads.
struct LiveOrder
{
    // The column of the identifier that an announcement carries; -1 when
    // the list does not show it: its rows never change and are only added.
    int idColumn = -1;
    // The column the list is ordered by, and the direction.
    int orderColumn = 0;
    bool descending = false;
};

// A read-only table model over the rows of a list as they arrive. Cell texts
// are made only for the cells a view asks for.
class ListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QList<ListColumn> columns, QObject* parent = nullptr);

    // The rows in the shown order (outside applyLive).
    const db::RowStore& store() const { return m_store; }
    // A shown row, also while applyLive runs.
    db::Row row(int row) const;
    const QList<ListColumn>& columns() const { return m_columns; }

    // Empties the list for a new result with these columns.
    void reset(const QList<db::ResultColumn>& columns);
    // Appends the block's rows (taking them out of the block).
    void append(db::RowStore&& block);
    void clear();
    // Puts re-read rows in place: a shown row of the same identifier is
    // replaced, a new one goes where the order puts it, and a shown row of
    // `ids` that did not come back leaves (the views keep their current row,
    // selection and scroll position through the model's signals). Takes the
    // rows out of `fresh`.
    void applyLive(db::RowStore& fresh, const QSet<qint64>& ids, const LiveOrder& order);
    // The list read again whole, in its order, instead of the rows shown.
    // The current row and the selection stay on their rows, or go to the
    // row in the place of one that left; the scroll position stays. Takes
    // the rows out of `fresh`.
    void replaceAll(db::RowStore& fresh, const LiveOrder& order);
    // Rows whose number in `column` is not 0 stand out (a warning colour);
    // -1: none do.
    void setMarkColumn(int column) { m_markColumn = column; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A shown row while applyLive runs: a row of the store (from 0 up), or
    // of the re-read rows (-1 down).
    using RowRef = int;
    std::pair<const db::RowStore*, int> shownRow(int row) const;
    // Where a new row goes among the shown rows; -1 when an equal row is
    // already shown (a list without identifiers).
    int insertPosition(int freshRow, const LiveOrder& order) const;
    // The store again in the shown order, the re-read rows in it.
    void compact();
    // The row of `fresh` that shows the shown row `row`, or the one in its
    // place when it left.
    int placeIn(const db::RowStore& fresh, int row, const LiveOrder& order) const;

    const QList<ListColumn> m_columns;
    db::RowStore m_store;
    int m_markColumn = -1;
    db::RowStore m_fresh;
    std::vector<RowRef> m_shown;
    bool m_applying = false; // while applyLive runs, the rows shown are m_shown
};

} // namespace ui
