#include "window_registry.h"

namespace ui {

void WindowRegistry::bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
