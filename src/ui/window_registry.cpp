#include "window_registry.h"

#include <QDialog>
#include <QScreen>

namespace ui {

namespace {

// How far a new window stands from the corner of its opener.
constexpr int cascade = 30;

} // namespace

void WindowRegistry::bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowRegistry::closeOwned(QWidget* owner)
{
    for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible())
            child->close();
    }
}

void WindowRegistry::keepClear(QWidget* window, const QRect& area)
{
    m_keepClearWindow = window;
    m_keepClearArea = area;
}

void WindowRegistry::place(QWidget* window, QWidget* opener) const
{
    const bool mainInSight = m_keepClearWindow && m_keepClearWindow->isVisible() && !m_keepClearWindow->isMinimized();
    const QRect clear = mainInSight
        ? QRect(m_keepClearWindow->mapToGlobal(m_keepClearArea.topLeft()), m_keepClearArea.size())
        : QRect();
    // A picker leaves its dialog's button in sight, and the dialog too where
    // the screen has room.
    if (opener && opener->isVisible() && qobject_cast<QDialog*>(opener)) {
        placeBeside(window, opener, openingControls(opener), mainInSight ? QList<QRect> { clear } : QList<QRect>());
        return;
    }
    QWidget* anchor = opener && opener->isVisible() ? opener : m_keepClearWindow.data();
    if (!anchor || !anchor->isVisible())
        return;
    const QScreen* screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Not shown yet, the window has no frame: it will have the anchor's.
    const QSize size = window->frameGeometry().size().grownBy(frameMargins(anchor));
    auto fits = [&](const QPoint& topLeft) { return available.contains(QRect(topLeft, size)); };
    // Where nothing fits, the buttons stay in sight and so does the title bar.
    auto onScreen = [&](QPoint at) {
        if (!available.isEmpty())
            at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() + 1 - size.width())));
        return at;
    };

    const QPoint overOpener = anchor->frameGeometry().topLeft() + QPoint(cascade, cascade);
    if (!mainInSight) {
        window->move(overOpener);
        return;
    }
    const QPoint below(overOpener.x(), clear.bottom() + cascade);
    const QPoint beside(clear.right() + cascade, overOpener.y());
    QPoint chosen = below;
    if (!QRect(overOpener, size).intersects(clear) && fits(overOpener))
        chosen = overOpener;
    else if (!fits(below) && fits(beside))
        chosen = beside;
    // A window that would open over another one, or next to exactly over
    // it once kept on the screen, steps aside, so that both title bars show.
    auto takenByAnother = [&](const QPoint& at) {
        for (const QPointer<QWidget>& open : m_windows) {
            if (open && open != window && open->isVisible()
                && (open->frameGeometry().topLeft() - at).manhattanLength() < cascade)
                return true;
        }
        return false;
    };
    chosen = onScreen(chosen);
    for (int step = 0; step < 10 && takenByAnother(chosen); ++step)
        chosen = onScreen(chosen + QPoint(cascade, cascade));
    window->move(chosen);
}

} // namespace ui
