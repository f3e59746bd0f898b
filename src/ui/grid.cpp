#include "grid.h"

#include "ui/twips.h"

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace ui {

RowSetModel::RowSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RowSetModel::setRows(db::RowSet rows, QList<GridColumn> columns)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    endResetModel();
}

QVariant RowSetModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= m_rows.columnCount())
        return {};
    return m_rows.rows.at(row).at(column);
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rowCount());
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columnCount());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount() || index.column() >= m_rows.columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(m_rows.rows.at(index.row()).at(index.column()));
    if (role == Qt::TextAlignmentRole && index.column() < m_columns.size())
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    return {};
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    if (section >= 0 && section < m_rows.columnCount())
        return m_rows.columns.at(section);
    return {};
}

QString RowSetModel::displayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s);
    case QMetaType::QDate:
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    default:
        return value.toString();
    }
}

void setUpGrid(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

void bindGrid(QTableView* grid, RowSetModel* model, db::RowSet rows, const QList<GridColumn>& columns)
{
    model->setRows(std::move(rows), columns);
    if (grid->model() != model)
        grid->setModel(model);
    for (int i = 0; i < model->columnCount(); ++i) {
        const int width = i < columns.size() ? columns.at(i).widthTwips : 0;
        grid->setColumnHidden(i, width == 0);
        if (width > 0)
            grid->setColumnWidth(i, twipsToPixels(width, grid));
    }
}

int currentRow(const QTableView* grid)
{
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void setCurrentRow(QTableView* grid, int row)
{
    if (row < 0 || !grid->model() || row >= grid->model()->rowCount()) {
        grid->setCurrentIndex({});
        grid->clearSelection();
        return;
    }
    int column = 0;
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    grid->setCurrentIndex(grid->model()->index(row, column));
}

} // namespace ui
