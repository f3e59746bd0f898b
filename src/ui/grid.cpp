#include "grid.h"

#include "ui/twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

namespace ui {

namespace {

// Shows a cell's whole text as its tooltip only where the cell cuts it.
class CutTextToolTip final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!text.isEmpty() && sizeHint(cell, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
        // Removes a tooltip left over from another cell. Returning true keeps the base delegate
        // from showing one of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
};

// The header as tall as the caption that needs the most lines in its column.
void fitHeaderHeight(QTableView* grid, const QList<ListColumn>& columns)
{
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int textHeight = metrics.height();
    for (int i = 0; i < columns.size(); ++i) {
        if (grid->isColumnHidden(i))
            continue;
        // Only the width matters here, as it decides where the caption wraps; the height is what
        // the call finds out. A column narrower than its two margins still gets a width of 1.
        const QRect room(0, 0, qMax(1, grid->columnWidth(i) - 2 * margin), 0);
        textHeight = qMax(textHeight,
            metrics.boundingRect(room, Qt::AlignHCenter | Qt::TextWordWrap, columns.at(i).caption).height());
    }
    // A text height of 32 with a margin of 4 gives 32 + 8 + 2 = 42 pixels.
    header->setFixedHeight(textHeight + 2 * margin + 2);
}

// The column that takes the width the others leave. It follows the
// viewport, whose width is known only once the grid's own layout has run
// (the grid's resize comes before it) and changes with the scroll bar.
class ColumnFill final : public QObject
{
    Q_OBJECT
public:
    ColumnFill(QTableView* grid, int column, const QList<ListColumn>& columns)
        : QObject(grid)
        , m_grid(grid)
        , m_column(column)
        , m_columns(columns)
    {
        grid->viewport()->installEventFilter(this);
    }

    void fit()
    {
        const QScrollBar* bar = m_grid->verticalScrollBar();
        const int reserved
            = bar->isVisibleTo(m_grid) ? 0 : m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        int others = 0;
        for (int i = 0; m_grid->model() && i < m_grid->model()->columnCount(); ++i) {
            if (i != m_column && !m_grid->isColumnHidden(i))
                others += m_grid->columnWidth(i);
        }
        const int declared = twipsToPixels(m_columns.at(m_column).widthTwips, m_grid);
        m_grid->setColumnWidth(m_column, qMax(declared / 2, m_grid->viewport()->width() - reserved - others));
        // The caption wraps as the column's width lets it.
        fitHeaderHeight(m_grid, m_columns);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width())
                fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* const m_grid;
    const int m_column;
    const QList<ListColumn> m_columns;
};

} // namespace

void setUpGrid(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setHighlightSections(false);
    // A caption wider than its column goes on to a second line.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // A view does not take ownership of its delegate, so the grid is made its parent and deletes
    // it.
    grid->setItemDelegate(new CutTextToolTip(grid));
    // Hiding the grid during a search keeps the other controls in place.
    QSizePolicy policy = grid->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    grid->setSizePolicy(policy);
}

void layOutColumns(QTableView* grid, const QList<ListColumn>& columns)
{
    for (int i = 0; i < columns.size(); ++i) {
        const int width = columns.at(i).widthTwips;
        grid->setColumnHidden(i, width == 0);
        if (width > 0)
            grid->setColumnWidth(i, twipsToPixels(width, grid));
    }
    // A filling column fits the header to its width itself.
    if (auto* fill = grid->findChild<ColumnFill*>(QString(), Qt::FindDirectChildrenOnly))
        fill->fit();
    else
        fitHeaderHeight(grid, columns);
}

void fillWidthWith(QTableView* grid, int column, const QList<ListColumn>& columns)
{
    delete grid->findChild<ColumnFill*>(QString(), Qt::FindDirectChildrenOnly);
    (new ColumnFill(grid, column, columns))->fit();
}

int currentRow(const QTableView* grid)
{
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void setCurrentRow(QTableView* grid, int row)
{
    // A row outside the model, such as the -1 that currentRow returns, leaves the grid with no
    // current row.
    if (row < 0 || !grid->model() || row >= grid->model()->rowCount()) {
        grid->setCurrentIndex({});
        grid->clearSelection();
        return;
    }
    int column = 0;
    // A view does not scroll to a cell in a hidden column, so the first visible one is taken, or
    // the last column if all are hidden.
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    grid->setCurrentIndex(grid->model()->index(row, column));
}

} // namespace ui

#include "grid.moc"
