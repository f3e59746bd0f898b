#include "placement.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTableView>

#include <optional>
#include <utility>

namespace ui {

namespace {

// How far a window opened over its opener stands from the opener's corner.
constexpr int cascade = 30;
// The room between a window and what it keeps clear.
constexpr int gap = 6;
// The cells of a row that stay in sight whatever else a window covers.
constexpr int keyCells = 2;

// Remembers the button pressed last. A button says `released` just before
// `clicked`, however it is pressed, so the button is known while the windows
// it opens are placed; the next key or mouse button pressed anywhere starts
// another activation, which may be no button's.
class ActivationTracker final : public QObject
{
    Q_OBJECT
public:
    explicit ActivationTracker(QCoreApplication* application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }

    QAbstractButton* activated() const { return m_activated; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                connect(button, &QAbstractButton::released, this, &ActivationTracker::record, Qt::UniqueConnection);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_activated = nullptr;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void record() { m_activated = qobject_cast<QAbstractButton*>(sender()); }

    QPointer<QAbstractButton> m_activated;
};

// Before any window exists, so that every button is watched.
void trackActivations()
{
    new ActivationTracker(QCoreApplication::instance());
}

Q_COREAPP_STARTUP_FUNCTION(trackActivations)

QRect globalRect(const QWidget* widget, const QRect& local)
{
    return { widget->mapToGlobal(local.topLeft()), local.size() };
}

// The top-left that brings the rectangle onto the screen, as little moved
// as can be; a window larger than the screen keeps its top-left corner on it.
QPoint ontoScreen(QPoint at, const QSize& size, const QRect& screen)
{
    at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
    at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
    return at;
}

// The window at `at`, cut where it runs off the screen's right or bottom
// edge, moved only as far as its least size needs.
QRect trimmedOnScreen(const QPoint& at, const QSize& size, const QSize& least, const QRect& screen)
{
    const QPoint corner = ontoScreen(at, least, screen);
    return { corner,
        QSize(qMin(size.width(), screen.right() + 1 - corner.x()),
            qMin(size.height(), screen.bottom() + 1 - corner.y())) };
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

bool resizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

// The row's first cells in the grid's column order, global.
QRect keyCellsRect(const QTableView* grid, const QRect& row)
{
    const QHeaderView* header = grid->horizontalHeader();
    int left = -1;
    int right = -1;
    int found = 0;
    for (int visual = 0; visual < header->count() && found < keyCells; ++visual) {
        const int column = header->logicalIndex(visual);
        if (grid->isColumnHidden(column))
            continue;
        const int start = grid->columnViewportPosition(column);
        if (left < 0)
            left = start;
        right = start + grid->columnWidth(column);
        ++found;
    }
    if (found == 0)
        return row;
    const QPoint origin = grid->viewport()->mapToGlobal(QPoint(0, 0));
    return QRect(QPoint(origin.x() + left, row.top()), QPoint(origin.x() + right - 1, row.bottom())).intersected(row);
}

} // namespace

QMargins frameMargins(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom() };
}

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
    const QMargins frame = frameMargins(opener);
    QSize size = window->size().grownBy(frame);
    // A window may be resized only to lie wholly on the screen.
    if (resizable(window))
        size = size.boundedTo(available.size());
    const QRect from = opener->frameGeometry();

    // Beside the opener: right, left, below, above, moved along its side
    // only as far as the screen needs; where it does not fit, over its title;
    // else next to what it keeps clear, beside and between those.
    const QPoint along = ontoScreen(from.topLeft(), size, available);
    QList<QPoint> places;
    for (const QPoint& at :
        { QPoint(from.right() + 1 + gap, along.y()), QPoint(from.left() - gap - size.width(), along.y()),
            QPoint(along.x(), from.bottom() + 1 + gap), QPoint(along.x(), from.top() - gap - size.height()) }) {
        if (available.contains(QRect(at, size)))
            places.append(at);
    }
    const QPoint overTitle = from.topLeft() + QPoint(cascade, cascade);
    QList<int> xs { overTitle.x() };
    QList<int> ys { overTitle.y() };
    for (const QRect& kept : keepClear + rather) {
        xs << kept.right() + 1 + gap << kept.left() - gap - size.width();
        ys << kept.bottom() + 1 + gap << kept.top() - gap - size.height() << kept.top();
    }
    for (const int y : ys) {
        for (const int x : xs)
            places.append(QPoint(x, y));
    }

    // The first place that covers nothing; else the one that covers least
    // of what must be kept clear, then of the rest.
    std::optional<QRect> best;
    std::pair<qint64, qint64> bestCovered;
    for (const QPoint& wanted : places) {
        const QRect rect(ontoScreen(wanted, size, available), size);
        const std::pair<qint64, qint64> covered { coveredArea(rect, keepClear), coveredArea(rect, rather) };
        if (!best || covered < bestCovered) {
            best = rect;
            bestCovered = covered;
        }
        if (covered == std::pair<qint64, qint64> { 0, 0 })
            break;
    }
    // A window that covers what it must keep clear at its size, made smaller:
    // the largest that covers none of it.
    if (bestCovered.first > 0 && resizable(window)) {
        const QSize least
            = window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(frame).boundedTo(available.size());
        std::optional<QRect> trimmed;
        for (const QPoint& wanted : places) {
            const QRect rect = trimmedOnScreen(wanted, size, least, available);
            if (coveredArea(rect, keepClear) == 0
                && (!trimmed || qint64(rect.width()) * rect.height() > qint64(trimmed->width()) * trimmed->height()))
                trimmed = rect;
        }
        if (trimmed)
            best = trimmed;
    }
    if (best->size() != window->size().grownBy(frame))
        window->resize(best->size().shrunkBy(frame));
    window->move(best->topLeft());
}

void placeForRow(QWidget* window, const QWidget* opener, const QTableView* grid)
{
    QList<QRect> keepClear = openingControls(opener);
    const QRect row = currentRowRect(grid);
    if (row.isEmpty()) {
        placeBeside(window, opener, keepClear);
        return;
    }
    keepClear.append(keyCellsRect(grid, row));
    placeBeside(window, opener, keepClear, { row });
}

QAbstractButton* activatedButton()
{
    const auto* tracker = QCoreApplication::instance()
        ? QCoreApplication::instance()->findChild<ActivationTracker*>(QString(), Qt::FindDirectChildrenOnly)
        : nullptr;
    return tracker ? tracker->activated() : nullptr;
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
    return globalRect(viewport, row);
}

QList<QRect> openingControls(const QWidget* opener)
{
    if (!opener)
        return {};
    if (const QAbstractButton* button = activatedButton();
        button && button->isVisible() && button->window() == opener->window())
        return { globalRect(button, button->rect()) };
    const QWidget* focus = opener->focusWidget();
    if (!focus || !focus->isVisible() || focus->window() != opener->window())
        return {};
    if (const auto* grid = qobject_cast<const QTableView*>(focus)) {
        const QRect row = currentRowRect(grid);
        return row.isEmpty() ? QList<QRect>() : QList<QRect> { row };
    }
    return { globalRect(focus, focus->rect()) };
}

} // namespace ui

#include "placement.moc"
