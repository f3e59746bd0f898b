/*
 * Shows a fetched result to the grid as a table model and works re-read rows into it without
 * losing the view's place. Outside applyLive the shown rows are those of m_store; while it runs
 * they are the references in m_shown, which point into m_store or m_fresh, and shownRow hides the
 * difference from the reading methods. applyLive signals replacements, removals and insertions
 * step by step, then compact folds both stores into one. replaceAll swaps the store in one layout
 * change and asks placeIn where each persistent index goes. Both searches by key rely on rows
 * sorted as LiveOrder says.
 */
#include "list_model.h"

#include <QBrush>
#include <QColor>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

void copyRow(const db::RowStore& from, int row, db::RowStore& to)
{
    for (int column = 0; column < from.columnCount(); ++column) {
        if (from.isNull(row, column))
            to.appendNull();
        else
            to.appendCell(from.utf8(row, column));
    }
}

// Null and empty text count as different. Both stores need the same columns, as only those of `a`
// are walked.
bool sameRow(const db::RowStore& a, int rowA, const db::RowStore& b, int rowB)
{
    for (int column = 0; column < a.columnCount(); ++column) {
        if (a.isNull(rowA, column) != b.isNull(rowB, column) || a.utf8(rowA, column) != b.utf8(rowB, column))
            return false;
    }
    return true;
}

qint64 identifier(const db::RowStore& store, int row, int column)
{
    return store.utf8(row, column).toLongLong();
}

// Numbers by value, anything else by its canonical text (date-times included).
int compareKeys(const db::RowStore& a, int rowA, const db::RowStore& b, int rowB, int column)
{
    const db::CellKind kind = a.columns().at(column).kind;
    if (kind == db::CellKind::Integer || kind == db::CellKind::Real) {
        const double x = a.number(rowA, column);
        const double y = b.number(rowB, column);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.utf8(rowA, column).compare(b.utf8(rowB, column));
}

} // namespace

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
    // An empty block would give beginInsertRows a last row below the first, and a block with
    // another number of columns would not fit the store.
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

db::Row ListModel::row(int row) const
{
    const auto [store, storeRow] = shownRow(row);
    return db::Row(*store, storeRow);
}

std::pair<const db::RowStore*, int> ListModel::shownRow(int row) const
{
    if (!m_applying)
        return { &m_store, row };
    const RowRef ref = m_shown[std::size_t(row)];
    // Row 0 of m_fresh is written -1 and row 4 is -5, so that 0 stays free for the store's first
    // row; -ref - 1 turns the reference back.
    return ref >= 0 ? std::pair { &m_store, ref } : std::pair { &m_fresh, -ref - 1 };
}

void ListModel::applyLive(db::RowStore& fresh, const QSet<qint64>& ids, const LiveOrder& order)
{
    // With identifiers an empty `fresh` still counts: the announced rows that did not come back
    // have to leave.
    if (fresh.columnCount() != m_store.columnCount() || (fresh.rowCount() == 0 && order.idColumn < 0))
        return;
    m_fresh = std::move(fresh);
    fresh = db::RowStore();
    m_shown.resize(std::size_t(m_store.rowCount()));
    // The references begin as the store's own rows in order, so turning on m_applying changes
    // nothing a view can see.
    std::iota(m_shown.begin(), m_shown.end(), 0);
    m_applying = true;
    const int lastColumn = columnCount() - 1;

    std::vector<int> added;
    if (order.idColumn >= 0) {
        QHash<qint64, int> freshRows;
        for (int row = 0; row < m_fresh.rowCount(); ++row)
            freshRows.insert(identifier(m_fresh, row, order.idColumn), row);
        std::vector<int> gone;
        for (int row = 0; row < m_store.rowCount(); ++row) {
            const qint64 id = identifier(m_store, row, order.idColumn);
            if (!ids.contains(id))
                continue;
            const auto found = freshRows.constFind(id);
            if (found == freshRows.cend()) {
                gone.push_back(row);
                continue;
            }
            m_shown[std::size_t(row)] = -*found - 1;
            // What stays in freshRows after this loop was matched by no shown row and is added
            // below.
            freshRows.erase(found);
            emit dataChanged(index(row, 0), index(row, lastColumn));
        }
        // From the last, each run of neighbours at once.
        for (auto last = gone.rbegin(); last != gone.rend();) {
            // With rows 2, 5, 6 and 7 gone, 5 to 7 leave in one step and 2 in the next; going
            // upwards from the end keeps the smaller row numbers in `gone` valid.
            auto first = last;
            while (std::next(first) != gone.rend() && *std::next(first) == *first - 1)
                ++first;
            beginRemoveRows({}, *first, *last);
            m_shown.erase(m_shown.begin() + *first, m_shown.begin() + *last + 1);
            endRemoveRows();
            last = std::next(first);
        }
        for (const int row : std::as_const(freshRows))
            added.push_back(row);
        // A hash gives its rows in no fixed order; sorting brings back the order they were read
        // in, which the stable sort below keeps for rows of one place.
        std::sort(added.begin(), added.end());
    } else {
        added.resize(std::size_t(m_fresh.rowCount()));
        std::iota(added.begin(), added.end(), 0);
    }

    std::vector<std::pair<int, int>> places; // position among the shown rows, re-read row
    for (const int row : added) {
        // All places are worked out before the first insertion, so they refer to the same state of
        // m_shown.
        const int position = insertPosition(row, order);
        if (position >= 0)
            places.emplace_back(position, row);
    }
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // From the last place, the rows of one place at once, so that the places
    // before it stay where they were.
    for (auto end = places.size(); end > 0;) {
        auto begin = end - 1;
        while (begin > 0 && places[begin - 1].first == places[end - 1].first)
            --begin;
        const int position = places[begin].first;
        beginInsertRows({}, position, position + int(end - begin) - 1);
        std::vector<RowRef> refs;
        for (auto i = begin; i < end; ++i)
            refs.push_back(-places[i].second - 1);
        m_shown.insert(m_shown.begin() + position, refs.begin(), refs.end());
        endInsertRows();
        end = begin;
    }
    // No signal is needed: the same rows stay in the same order, only their storage changes.
    compact();
}

void ListModel::replaceAll(db::RowStore& fresh, const LiveOrder& order)
{
    if (fresh.columnCount() != m_store.columnCount())
        return;
    // One layout change instead of a signal per row: a long list read again
    // costs the window no more than its new rows.
    emit layoutAboutToBeChanged();
    // Taken after layoutAboutToBeChanged, on which the selection model records its selection as
    // persistent indexes, and while m_store still holds the old rows that placeIn compares.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        const int row = placeIn(fresh, index.row(), order);
        // The two lists must match entry by entry, so an index without a row gets an invalid one
        // instead of being left out.
        after.append(row >= 0 ? createIndex(row, index.column()) : QModelIndex());
    }
    m_store = std::move(fresh);
    fresh = db::RowStore();
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// A binary search by key, then a check of the rows sharing that key. If 20 left and `fresh` holds
// 10 and 30, ascending, `low` is 1 and the row of 30 takes the place; a 40 that left gives 2, past
// the end, and is held to the last row, 1.
int ListModel::placeIn(const db::RowStore& fresh, int row, const LiveOrder& order) const
{
    if (fresh.rowCount() == 0)
        return -1;
    // The first row of `fresh` that does not come before the shown one.
    int low = 0;
    int high = fresh.rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int comparison = compareKeys(fresh, middle, m_store, row, order.orderColumn);
        if (order.descending ? comparison > 0 : comparison < 0)
            low = middle + 1;
        else
            high = middle;
    }
    const auto same = [&](int freshRow) {
        return order.idColumn >= 0 ? fresh.utf8(freshRow, order.idColumn) == m_store.utf8(row, order.idColumn)
                                   : sameRow(fresh, freshRow, m_store, row);
    };
    for (int candidate = low;
         candidate < fresh.rowCount() && compareKeys(fresh, candidate, m_store, row, order.orderColumn) == 0;
         ++candidate) {
        if (same(candidate))
            return candidate;
    }
    // A row whose key changed is found by its identifier.
    if (order.idColumn >= 0) {
        for (int candidate = 0; candidate < fresh.rowCount(); ++candidate) {
            if (same(candidate))
                return candidate;
        }
    }
    return qMin(low, fresh.rowCount() - 1);
}

// Rows of an equal key stay ahead of the new one: 20 put among 10, 20, 20, 30, ascending, gets
// position 3.
int ListModel::insertPosition(int freshRow, const LiveOrder& order) const
{
    // The first shown row that comes after the new one.
    const auto after = [&](int shown) {
        const auto [store, row] = shownRow(shown);
        const int comparison = compareKeys(*store, row, m_fresh, freshRow, order.orderColumn);
        return order.descending ? comparison < 0 : comparison > 0;
    };
    int low = 0;
    int high = int(m_shown.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (after(middle))
            high = middle;
        else
            low = middle + 1;
    }
    if (order.idColumn < 0) {
        // The rows of the same key before it: one of them may be this one.
        for (int shown = low - 1; shown >= 0; --shown) {
            const auto [store, row] = shownRow(shown);
            if (compareKeys(*store, row, m_fresh, freshRow, order.orderColumn) != 0)
                break;
            if (sameRow(*store, row, m_fresh, freshRow))
                return -1;
        }
    }
    return low;
}

void ListModel::compact()
{
    std::size_t top = 0;
    while (top < m_shown.size() && m_shown[top] < 0)
        ++top;
    // With three stored rows, -1, -2, 0, 1, 2 qualifies: top is 2 and the rest is the whole store
    // in order. A store row that left or a re-read one further down makes the rows be copied one
    // by one.
    bool onlyTop = m_shown.size() - top == std::size_t(m_store.rowCount());
    for (std::size_t i = top; onlyTop && i < m_shown.size(); ++i)
        onlyTop = m_shown[i] == RowRef(i - top);
    db::RowStore rows(m_store.columns());
    if (onlyTop) {
        // New rows at the top only: the store's blocks move behind them.
        for (std::size_t i = 0; i < top; ++i)
            copyRow(m_fresh, -m_shown[i] - 1, rows);
        rows.appendBlock(std::move(m_store));
    } else {
        for (const RowRef ref : m_shown) {
            if (ref >= 0)
                copyRow(m_store, ref, rows);
            else
                copyRow(m_fresh, -ref - 1, rows);
        }
    }
    m_store = std::move(rows);
    m_fresh = db::RowStore();
    m_shown.clear();
    m_applying = false;
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_applying ? int(m_shown.size()) : m_store.rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const auto [store, row] = shownRow(index.row());
    if (role == Qt::DisplayRole)
        return shownText(*store, row, index.column(), m_columns.at(index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    // The marking column is read from the row's own store, so a row re-read during applyLive is
    // coloured by its new value.
    if (role == Qt::BackgroundRole && m_markColumn >= 0 && store->number(row, m_markColumn) != 0.0)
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
