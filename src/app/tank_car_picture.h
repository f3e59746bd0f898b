#pragma once

#include <QWidget>

// The picture in the main window's corner: a tank car on its bogies.
class TankCarPicture final : public QWidget
{
    Q_OBJECT
public:
    explicit TankCarPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
