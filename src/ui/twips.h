#pragma once

class QWidget;

namespace ui {

// Window measures are given in twips: 1440 to the inch, 15 to a pixel at 96 dpi.
int twipsToPixels(int twips, const QWidget* widget);
int pixelsToTwips(int pixels, const QWidget* widget);

} // namespace ui
