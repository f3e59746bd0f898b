// Writes the program's icon, the tank-car picture of the main window, as an
// SVG file: make_icon <file>.

#include "app/tank_car_picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    // Painting needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <file.svg>\n");
        return 2;
    }
    const QSize size(176, 165);
    QSvgGenerator svg;
    svg.setFileName(QString::fromLocal8Bit(argv[1]));
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(u"Учет налива темных нефтепродуктов"_s);
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    drawTankCar(painter, QSizeF(size));
    return painter.end() ? 0 : 1;
}
