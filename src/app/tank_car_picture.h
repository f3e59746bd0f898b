#pragma once

#include <QWidget>

class QPainter;

// The picture in the main window's corner: a tank car on its bogies.
class TankCarPicture final : public QWidget
{
    Q_OBJECT
public:
    explicit TankCarPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The same picture on any painter (the program's icon is drawn with it),
// scaled to `size`.
void drawTankCar(QPainter& painter, const QSizeF& size);
