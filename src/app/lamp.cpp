/*
 * Draws a filled circle in the middle of the widget; setColor() asks for the repaint that shows a
 * new color.
 */
#include "lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget* parent)
    : QWidget(parent)
{
}

void Lamp::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color.darker(160), 1));
    painter.setBrush(m_color);
    // A widget of 20 x 30 gets a circle of 18 at (1, 6), leaving a pixel for the outline.
    const int side = qMin(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
