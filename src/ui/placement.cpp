#include "placement.h"

#include <QLayout>
#include <QScreen>
#include <QTableView>

#include <utility>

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

void placeBeside(QWidget* window, const QWidget* opener, const QList<QRect>& keepClear, const QList<QRect>& rather)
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
    // only as far as the screen needs; where it does not fit, over it.
    const QPoint along = ontoScreen(from.topLeft(), size, available);
    QList<QPoint> places;
    for (const QPoint& at :
        { QPoint(from.right() + 1 + gap, along.y()), QPoint(from.left() - gap - size.width(), along.y()),
            QPoint(along.x(), from.bottom() + 1 + gap), QPoint(along.x(), from.top() - gap - size.height()) }) {
        if (available.contains(QRect(at, size)))
            places.append(at);
    }
    // Over its title, else next to what it keeps clear.
    places.append(ontoScreen(from.topLeft() + QPoint(cascade, cascade), size, available));
    for (const QRect& kept : keepClear) {
        const int x = from.left() + cascade;
        for (const QPoint& wanted : { QPoint(x, kept.bottom() + 1 + gap), QPoint(x, kept.top() - gap - size.height()),
                 QPoint(kept.right() + 1 + gap, kept.top()), QPoint(kept.left() - gap - size.width(), kept.top()) })
            places.append(ontoScreen(wanted, size, available));
    }

    // The first place that covers nothing; else the one that covers least
    // of what must be kept clear, then of the rest.
    QPoint best = places.first();
    std::pair<qint64, qint64> bestCovered { -1, -1 };
    for (const QPoint& at : places) {
        const QRect rect(at, size);
        const std::pair<qint64, qint64> covered { coveredArea(rect, keepClear), coveredArea(rect, rather) };
        if (bestCovered.first < 0 || covered < bestCovered) {
            best = at;
            bestCovered = covered;
        }
        if (covered == std::pair<qint64, qint64> { 0, 0 })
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
