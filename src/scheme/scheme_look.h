#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// How the scheme tells the load states apart: by colour, and always by the
// state's name written beside it (on the car, in the legend).
namespace scheme {

struct StateLook
{
    QColor strong; // the outline and the band with the state's name
    QColor tint; // the car's body
    QColor bandText; // the name on the band
    bool waiting = false; // outlined in dashes: not at its post yet
    bool alarm = false; // drawn to stand out: a heavier outline and a warning sign
};

StateLook lookOf(qint16 state);

// The conflict of two cars at one post: hatched in this colour.
QColor conflictColour();

// The body of a tank car (its barrel) in the state's look.
void drawBarrel(QPainter& painter, const QRectF& barrel, const StateLook& look);
// The warning sign of an alarm, a triangle with "!", over `corner`.
void drawWarning(QPainter& painter, const QPointF& corner, double size);
// The hatching of a post in conflict.
void drawConflict(QPainter& painter, const QRectF& area);

} // namespace scheme
