#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

// Keeps the one instance of each top-level window. Opening a window that is
// open brings it forward; a window that cannot load (no connection) is
// destroyed without being shown.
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
        T* window = make();
        if (!window->load()) {
            delete window;
            return nullptr;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.insert(T::staticMetaObject.className(), window);
        window->show();
        return window;
    }

    static void bringToFront(QWidget* window);

private:
    QHash<QByteArray, QPointer<QWidget>> m_windows;
};

} // namespace ui
