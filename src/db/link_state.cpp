/*
 * Passes reports about the server from any thread to one object, which alone keeps the state and
 * emits the signals. Each report is run as a call on that object's thread, so the fields are
 * written there only.
 */
#include "link_state.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace db {

LinkState::LinkState()
{
    // Without an application object at first use, the object stays on the thread that made it.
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

void LinkState::reportRestored(qint64 openedAt)
{
    LinkState& state = instance();
    const qint64 restoredAt = now();
    QMetaObject::invokeMethod(&state, [&state, openedAt, restoredAt] {
        state.set(true);
        // A connection restored at 500 silences one opened at 120, but not one opened at 600.
        if (openedAt < state.m_lastRestoredAt)
            return;
        state.m_lastRestoredAt = restoredAt;
        emit state.restored();
    });
}

qint64 LinkState::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace db
