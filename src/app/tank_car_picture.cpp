#include "tank_car_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TankCarPicture::TankCarPicture(QWidget* parent)
    : QWidget(parent)
{
}

void TankCarPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTankCar(painter, QSizeF(size()));
}

void drawTankCar(QPainter& painter, const QSizeF& size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 176 x 165 grid and scaled to the picture.
    painter.scale(size.width() / 176.0, size.height() / 165.0);

    const QColor steel(40, 44, 52);
    const QColor rail(90, 90, 90);

    // Rails and sleepers.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 120, 90));
    for (int x = 4; x < 176; x += 14)
        painter.drawRect(x, 146, 8, 6);
    painter.setBrush(rail);
    painter.drawRect(0, 142, 176, 4);

    // The barrel: a long rounded tank with a shine along its top.
    QLinearGradient shine(0, 48, 0, 112);
    shine.setColorAt(0.0, QColor(110, 116, 128));
    shine.setColorAt(0.35, QColor(60, 64, 74));
    shine.setColorAt(1.0, QColor(24, 26, 32));
    painter.setBrush(shine);
    painter.setPen(QPen(steel.darker(150), 1.5));
    painter.drawRoundedRect(QRectF(10, 50, 156, 60), 30, 30);

    // Filling dome and its hatch.
    painter.setBrush(QColor(70, 74, 84));
    painter.drawRect(QRectF(78, 36, 20, 16));
    painter.drawRect(QRectF(74, 32, 28, 6));

    // Walkway and handrail.
    painter.setPen(QPen(QColor(200, 200, 200), 1.5));
    painter.drawLine(QPointF(40, 48), QPointF(136, 48));
    painter.drawLine(QPointF(40, 48), QPointF(40, 40));
    painter.drawLine(QPointF(136, 48), QPointF(136, 40));
    painter.drawLine(QPointF(40, 40), QPointF(136, 40));

    // Frame, buffers and bogies.
    painter.setPen(Qt::NoPen);
    painter.setBrush(steel);
    painter.drawRect(QRectF(8, 110, 160, 8));
    painter.drawRect(QRectF(0, 111, 8, 5));
    painter.drawRect(QRectF(168, 111, 8, 5));
    painter.drawRect(QRectF(20, 118, 44, 8));
    painter.drawRect(QRectF(112, 118, 44, 8));
    painter.setPen(QPen(QColor(20, 20, 20), 1.5));
    painter.setBrush(QColor(120, 120, 120));
    for (const double x : { 30.0, 54.0, 122.0, 146.0 })
        painter.drawEllipse(QPointF(x, 132), 10, 10);
    painter.setBrush(QColor(60, 60, 60));
    for (const double x : { 30.0, 54.0, 122.0, 146.0 })
        painter.drawEllipse(QPointF(x, 132), 3, 3);

    // A band of the product's warning colour across the barrel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 160, 30));
    painter.drawRect(QRectF(20, 74, 136, 6));
}
