/*
 * Gives each load state its colours and flags and paints the shapes built on them, so that the
 * scheme and its legend look alike. The drawing functions leave their own pen and brush set on the
 * painter, so callers set theirs again afterwards.
 */
#include "scheme_look.h"

#include "core/load_state.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace scheme {

StateLook lookOf(qint16 state)
{
    using core::LoadState;
    switch (LoadState(state)) {
    case LoadState::ReadyForLoading:
        return { QColor(105, 105, 105), QColor(240, 240, 240), Qt::white, true, false };
    case LoadState::SelectedForLoading:
        return { QColor(31, 95, 168), QColor(221, 233, 247), Qt::white, false, false };
    case LoadState::Shipping:
        return { QColor(46, 125, 50), QColor(222, 240, 223), Qt::white, false, false };
    case LoadState::Suspended:
        return { QColor(214, 150, 0), QColor(255, 243, 207), Qt::black, false, false };
    case LoadState::Overfill:
        return { QColor(198, 40, 40), QColor(248, 210, 210), Qt::white, false, true };
    case LoadState::Closed:
        break;
    }
    // Closed and unknown state numbers get a neutral grey look, with neither dashes nor alarm.
    return { QColor(105, 105, 105), QColor(250, 250, 250), Qt::white, false, false };
}

QColor conflictColour()
{
    return { 198, 40, 40 };
}

void drawBarrel(QPainter& painter, const QRectF& barrel, const StateLook& look)
{
    // A fifth of the height, at most 14: a barrel 18 high gets 3.6, one 100 high gets 14.
    const double radius = std::min(barrel.height() * 0.2, 14.0);
    QPen outline(look.strong, look.alarm ? 4.0 : 2.0);
    if (look.waiting)
        outline.setStyle(Qt::DashLine);
    painter.setPen(outline);
    painter.setBrush(look.tint);
    painter.drawRoundedRect(barrel, radius, radius);
}

void drawWarning(QPainter& painter, const QPointF& corner, double size)
{
    QPainterPath triangle;
    // `corner` is the middle of the sign, which reaches half of `size` from it each way.
    triangle.moveTo(corner.x(), corner.y() - size / 2);
    triangle.lineTo(corner.x() + size / 2, corner.y() + size / 2);
    triangle.lineTo(corner.x() - size / 2, corner.y() + size / 2);
    triangle.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(QColor(255, 214, 0));
    painter.drawPath(triangle);
    // The stroke grows with the sign, 3 at a size of 27, and stays at 1.5 below 13.5.
    painter.setPen(QPen(Qt::black, std::max(1.5, size / 9)));
    painter.drawLine(QPointF(corner.x(), corner.y() - size * 0.18), QPointF(corner.x(), corner.y() + size * 0.18));
    painter.drawPoint(QPointF(corner.x(), corner.y() + size * 0.34));
}

void drawConflict(QPainter& painter, const QRectF& area)
{
    QColor hatch = conflictColour();
    // Partly transparent, so that the ground shows through the hatching.
    hatch.setAlpha(90);
    painter.setPen(QPen(conflictColour(), 2.5));
    painter.setBrush(QBrush(hatch, Qt::BDiagPattern));
    painter.drawRect(area);
}

} // namespace scheme
