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
    // A lost connection was opened anew and the action went on; the user is
    // told once.
    static void reportRestored();

signals:
    void reachableChanged(bool reachable);
    void restored();

private:
    LinkState();
    void set(bool reachable);

    bool m_reachable = true;
};

} // namespace db
