// Writes the program's icon, the tank-car picture of the main window, into a
// folder: veks.svg, a square, and veks-N.png for each size N of the usual
// hicolor sizes. make_icon <folder>

#include "app/tank_car_picture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// The picture's own proportions, centred in the square.
constexpr QSizeF pictureSize(176, 165);

void drawCentred(QPainter& painter, qreal side)
{
    const qreal scale = side / pictureSize.width();
    painter.translate(0, (side - pictureSize.height() * scale) / 2);
    painter.scale(scale, scale);
    drawTankCar(painter, pictureSize);
}

bool writeSvg(const QString& path)
{
    const int side = static_cast<int>(pictureSize.width());
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(side, side));
    svg.setViewBox(QRect(0, 0, side, side));
    svg.setTitle(u"Учет налива темных нефтепродуктов"_s);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    drawCentred(painter, side);
    return painter.end();
}

bool writePng(const QString& path, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCentred(painter, side);
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    // Painting needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = writeSvg(folder.filePath(u"veks.svg"_s));
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 })
        written = writePng(folder.filePath(u"veks-%1.png"_s.arg(side)), side) && written;
    if (!written)
        std::fprintf(stderr, "make_icon: cannot write into %s\n", argv[1]);
    return written ? 0 : 1;
}
