#pragma once

#include "db/row_set.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class QTableView;

namespace ui {

// How one grid column is shown. A width of 0 hides the column (identifiers).
struct GridColumn
{
    QString caption;
    int widthTwips = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A read-only table model over the rows of one list query.
class RowSetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowSetModel(QObject* parent = nullptr);

    void setRows(db::RowSet rows, QList<GridColumn> columns);
    const db::RowSet& rows() const { return m_rows; }
    // The value at a row and position; empty for a row that does not exist.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows.
    static QString displayText(const QVariant& value);

private:
    db::RowSet m_rows;
    QList<GridColumn> m_columns;
};

// Gives the grid the model's rows and sets every column's caption, width and
// alignment again, since a new binding resets them.
void bindGrid(QTableView* grid, RowSetModel* model, db::RowSet rows, const QList<GridColumn>& columns);

// Prepares a grid once: read-only, whole rows selected, one at a time.
void setUpGrid(QTableView* grid);

// The grid's current row, or -1 when it stands on none.
int currentRow(const QTableView* grid);
void setCurrentRow(QTableView* grid, int row);

} // namespace ui
