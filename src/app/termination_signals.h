#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

// SIGTERM and SIGHUP end the program as its own exit does: the windows are
// closed and the event loop ends, so that main() ends the session. The
// signal handler only writes to a pipe; the rest happens in the event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);

private:
    void endProgram();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace app
