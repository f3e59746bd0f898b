#pragma once

#include "ui/placement.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ui {

// Keeps the one instance of each top-level window. Opening a window that is
// open brings it forward; a window that cannot load (no connection) is
// destroyed without being shown. A new window opens over the list or the main
// window it was opened from, clear of the area the main window keeps for its
// buttons; one opened from a dialog (a picker) opens beside that dialog.
class WindowRegistry
{
public:
    // The open window of this class; a closed one waiting for its deletion
    // does not count.
    template <class T> T* find() const
    {
        T* window = qobject_cast<T*>(m_windows.value(T::staticMetaObject.className()).data());
        return window && window->isVisible() ? window : nullptr;
    }

    // `make` builds the window; its load() reports whether it may open.
    template <class T, class Make> T* open(Make make)
    {
        if (T* open = find<T>()) {
            bringToFront(open);
            return open;
        }
        QWidget* opener = QApplication::activeWindow();
        T* window = make();
        if (!window->load()) {
            delete window;
            return nullptr;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.insert(T::staticMetaObject.className(), window);
        place(window, opener);
        window->show();
        return window;
    }

    // The part of `window` (its own coordinates) that other windows should
    // not cover when they open.
    void keepClear(QWidget* window, const QRect& area);

    static void bringToFront(QWidget* window);

    // Opens the owner's own window of this class, or brings it forward when
    // it is open. Such a window (a dialog borrowing the owner's connection)
    // closes with its owner and opens beside it. A window with a load() of its own (a list) that
    // cannot load is destroyed without being shown: nullptr.
    template <class T, class Make> static T* openOwned(QWidget* owner, Make make)
    {
        for (T* open : owner->findChildren<T*>(Qt::FindDirectChildrenOnly)) {
            if (open->isVisible()) {
                bringToFront(open);
                return open;
            }
        }
        T* window = make();
        if constexpr (requires { window->load(); }) {
            if (!window->load()) {
                delete window;
                return nullptr;
            }
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        placeBeside(window, owner, openingControls(owner));
        window->show();
        return window;
    }

    // Closes the windows the owner owns; called when the owner closes.
    static void closeOwned(QWidget* owner);

private:
    void place(QWidget* window, QWidget* opener) const;

    QHash<QByteArray, QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_keepClearWindow;
    QRect m_keepClearArea;
};

} // namespace ui
