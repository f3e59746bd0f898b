/*
 * Scales by the widget's horizontal logical DPI and rounds to nearest: 100 twips at 96 dpi give 7
 * pixels.
 */
#include "twips.h"

#include <QWidget>

#include <cmath>

namespace ui {

int twipsToPixels(int twips, const QWidget* widget)
{
    return int(std::lround(twips * widget->logicalDpiX() / 1440.0));
}

int pixelsToTwips(int pixels, const QWidget* widget)
{
    return int(std::lround(pixels * 1440.0 / widget->logicalDpiX()));
}

} // namespace ui
