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
    Seals,
    Scheme,
};

// The windows that show one operation, by its identifier: the edit dialog of
// a current operation, the view of an archived one.
enum class OperationView { Current, Archived };

// How each window is opened; the program fills it at start. A window without
// an opener is not built and its buttons do nothing.
class WindowOpeners
{
public:
    using Opener = std::function<QWidget*()>;
    using OperationOpener = std::function<void(qint32 id)>;

    void setOpener(WindowKind kind, Opener opener) { m_openers.insert(kind, std::move(opener)); }
    void setOperationOpener(OperationView view, OperationOpener opener)
    {
        m_operationOpeners.insert(view, std::move(opener));
    }

    // Opens the window or brings it forward; nullptr when it did not open.
    QWidget* open(WindowKind kind) const
    {
        const auto found = m_openers.constFind(kind);
        return found == m_openers.cend() ? nullptr : (*found)();
    }

    // Shows the operation in the window of its kind, opening what that
    // window belongs to when needed.
    void openOperation(OperationView view, qint32 id) const
    {
        const auto found = m_operationOpeners.constFind(view);
        if (found != m_operationOpeners.cend())
            (*found)(id);
    }

private:
    QHash<WindowKind, Opener> m_openers;
    QHash<OperationView, OperationOpener> m_operationOpeners;
};

} // namespace ui
