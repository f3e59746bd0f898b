#include "list_model.h"

#include <QBrush>
#include <QColor>

namespace ui {

ListModel::ListModel(QList<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void ListModel::reset(const QList<db::ResultColumn>& columns)
{
    beginResetModel();
    m_store = db::RowStore(columns);
    endResetModel();
}

void ListModel::append(db::RowStore&& block)
{
    if (block.rowCount() == 0 || block.columnCount() != m_store.columnCount())
        return;
    const int first = m_store.rowCount();
    beginInsertRows({}, first, first + block.rowCount() - 1);
    m_store.appendBlock(std::move(block));
    endInsertRows();
}

void ListModel::clear()
{
    beginResetModel();
    m_store = db::RowStore();
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_store.rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_store.rowCount() || index.column() >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_store.displayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && m_markColumn >= 0 && m_store.number(index.row(), m_markColumn) != 0.0)
        return QBrush(QColor(255, 205, 160));
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns.at(section).caption;
}

} // namespace ui
