#include "gui_helpers.h"

#include <QApplication>
#include <QPointer>

void closeAllWindows()
{
    // Owned windows go with their owners; only the unowned ones are deleted.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->close();
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
