#pragma once

#include <QObject>

namespace db {

// Whether the database server answered when the program last talked to it,
// for the lamp of the main window and the one message of a restored link.
// Reported from any thread; the signals come on the user-interface thread.
class LinkState final : public QObject
{
    Q_OBJECT
public:
    static LinkState& instance();

    bool isReachable() const { return m_reachable; }

    // The server answered.
    static void reportReachable();
    // The server could not be reached.
    static void reportUnreachable();
    // A lost connection, opened at `openedAt` (now()), was opened anew and
    // the action went on. The connections of the program find a lost server
    // one after another: one opened before the last restored connection
    // lost its link in the same outage, and the user was told already.
    static void reportRestored(qint64 openedAt);

    // A steady time in milliseconds, for when a connection opened.
    static qint64 now();

signals:
    void reachableChanged(bool reachable);
    void restored();

private:
    LinkState();
    void set(bool reachable);

    bool m_reachable = true;
    qint64 m_lastRestoredAt = -1;
};

} // namespace db
