/*
 * Turns SIGTERM and SIGHUP into an orderly end of the program: the handler writes one byte to a
 * socket pair, and a notifier on the other end runs endProgram in the event loop.
 */
#include "termination_signals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

int signalSockets[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(signalSockets[0], &byte, 1);
    (void)written;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::endProgram);
    struct sigaction action
    {
    };
    // Installed last, so that no signal reaches the handler before the sockets and the notifier
    // exist.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void TerminationSignals::endProgram()
{
    // The byte must be taken out, or the notifier would fire for it again.
    char byte = 0;
    const ssize_t read = ::read(signalSockets[1], &byte, 1);
    (void)read;
    QApplication::closeAllWindows();
    QApplication::quit();
}

} // namespace app
