#include "placement.h"

#include <QLayout>
#include <QScreen>
#include <QTableView>

namespace ui {

namespace {

// How far a window opened over its opener stands from the opener's corner.
constexpr int cascade = 30;
// The room between a window and what it keeps clear.
constexpr int gap = 6;

// The window system's frame around a window, as it is around the opener;
// a window not shown yet has none.
QMargins frameMargins(const QWidget* opener)
{
    const QRect inner = opener->geometry();
    const QRect outer = opener->frameGeometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom() };
}

// The top-left that brings the rectangle onto the screen, as little moved
// as can be; a window larger than the screen keeps its top-left corner on it.
QPoint ontoScreen(QPoint at, const QSize& size, const QRect& screen)
{
    at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
    at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
    return at;
}

qint64 coveredArea(const QRect& window, const QList<QRect>& keepClear)
{
    qint64 area = 0;
    for (const QRect& kept : keepClear) {
        const QRect covered = window.intersected(kept);
        area += qint64(covered.width()) * covered.height();
    }
    return area;
}

} // namespace

void placeBeside(QWidget* window, const QWidget* opener, const QList<QRect>& keepClear)
{
    if (!opener || !opener->isVisible())
        return;
    const QScreen* screen = opener->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (window->layout())
        window->layout()->activate();
    const QSize size = window->size().grownBy(frameMargins(opener));
    const QRect from = opener->frameGeometry();

    // Beside the opener: right, left, below, above, moved along its side
    // only as far as the screen needs.
    const QPoint along = ontoScreen(from.topLeft(), size, available);
    const QPoint beside[] = {
        { from.right() + 1 + gap, along.y() },
        { from.left() - gap - size.width(), along.y() },
        { along.x(), from.bottom() + 1 + gap },
        { along.x(), from.top() - gap - size.height() },
    };
    for (const QPoint& at : beside) {
        const QRect rect(at, size);
        if (available.contains(rect) && coveredArea(rect, keepClear) == 0) {
            window->move(at);
            return;
        }
    }

    // Over the opener: over its title, else next to what it keeps clear.
    QList<QPoint> over { from.topLeft() + QPoint(cascade, cascade) };
    for (const QRect& kept : keepClear) {
        const int x = from.left() + cascade;
        over.append({ x, kept.bottom() + 1 + gap });
        over.append({ x, kept.top() - gap - size.height() });
        over.append({ kept.right() + 1 + gap, kept.top() });
        over.append({ kept.left() - gap - size.width(), kept.top() });
    }
    QPoint best;
    qint64 bestCovered = -1;
    for (const QPoint& wanted : over) {
        const QPoint at = ontoScreen(wanted, size, available);
        const qint64 covered = coveredArea(QRect(at, size), keepClear);
        if (bestCovered < 0 || covered < bestCovered) {
            best = at;
            bestCovered = covered;
        }
        if (covered == 0)
            break;
    }
    window->move(best);
}

QRect currentRowRect(const QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    const QWidget* viewport = grid->viewport();
    const QRect cell = grid->visualRect(current);
    const QRect row = QRect(0, cell.top(), viewport->width(), cell.height()).intersected(viewport->rect());
    if (row.isEmpty())
        return {};
    return { viewport->mapToGlobal(row.topLeft()), row.size() };
}

QList<QRect> openingControls(const QWidget* opener)
{
    const QWidget* focus = opener ? opener->focusWidget() : nullptr;
    if (!focus || !focus->isVisible() || focus->window() != opener->window())
        return {};
    if (const auto* grid = qobject_cast<const QTableView*>(focus)) {
        const QRect row = currentRowRect(grid);
        return row.isEmpty() ? QList<QRect>() : QList<QRect> { row };
    }
    return { QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()) };
}

} // namespace ui
