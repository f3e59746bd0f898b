#include "link_state.h"

#include <QCoreApplication>
#include <QThread>

namespace db {

LinkState::LinkState()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
}

LinkState& LinkState::instance()
{
    static LinkState* state = new LinkState;
    return *state;
}

void LinkState::set(bool reachable)
{
    if (m_reachable == reachable)
        return;
    m_reachable = reachable;
    emit reachableChanged(reachable);
}

void LinkState::reportReachable()
{
    LinkState& state = instance();
    QMetaObject::invokeMethod(&state, [&state] { state.set(true); });
}

void LinkState::reportUnreachable()
{
    LinkState& state = instance();
    QMetaObject::invokeMethod(&state, [&state] { state.set(false); });
}

void LinkState::reportRestored()
{
    LinkState& state = instance();
    QMetaObject::invokeMethod(&state, [&state] {
        state.set(true);
        emit state.restored();
    });
}

} // namespace db
