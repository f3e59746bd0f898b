#pragma once

#include <QHash>

#include <functional>

class QWidget;

namespace ui {

// The windows that one part of the program may open without knowing the
// other part's classes (a dialog opening a catalog as its picker).
enum class WindowKind {
    SealTypes,
    Tanks,
    Products,
    WagonTypes,
    Wagons,
    Charges,
    Orders,
    Users,
    Operations,
    Archive,
    Journal,
};

// How each window is opened; the program fills it at start. A window without
// an opener is not built and its buttons do nothing.
class WindowOpeners
{
public:
    using Opener = std::function<QWidget*()>;

    void setOpener(WindowKind kind, Opener opener) { m_openers.insert(kind, std::move(opener)); }

    // Opens the window or brings it forward; nullptr when it did not open.
    QWidget* open(WindowKind kind) const
    {
        const auto found = m_openers.constFind(kind);
        return found == m_openers.cend() ? nullptr : (*found)();
    }

private:
    QHash<WindowKind, Opener> m_openers;
};

} // namespace ui
