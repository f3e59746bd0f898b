#pragma once

#include "core/clock.h"
#include "db/session.h"
#include "module1/module1.h"
#include "ui/app_context.h"
#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_openers.h"
#include "ui/window_registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <functional>

// What a benchmark's windows get in place of the program's clock and
// message boxes.
namespace bench {

class FixedClock final : public core::Clock
{
public:
    explicit FixedClock(QDateTime now)
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// A benchmark has nobody to answer a message box: it prints the message.
class PrintedMessages final : public ui::Messages
{
public:
    void warn(QWidget*, const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
};

// Runs the event loop until `done` holds; a benchmark waits as long as it takes.
inline void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The event loop's longest pause while it runs: a timer every millisecond
// notes how long the loop took to come back to it.
class FreezeMeter
{
public:
    FreezeMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_tick.start();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    // A pause that ends without the loop, as a window's opening.
    void note() { m_longest = qMax(m_longest, m_tick.restart()); }
    qint64 longest() const { return m_longest; }

private:
    QElapsedTimer m_tick;
    QTimer m_ticker;
    qint64 m_longest = 0;
};

// What main() would hand the windows of a workstation whose user has the
// access level given, at a fixed time.
struct Workstation
{
    Workstation(const QString& connectionString, const QDateTime& now, qint16 access)
        : clock(now)
    {
        state.reset(QDir::currentPath());
        state.DbConnectionString = connectionString;
        state.UserAccess = access;
    }

    Module1 state;
    FixedClock clock;
    PrintedMessages messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    db::Session session;
    ui::AppContext context { state, session, clock, messages, windows, openers, pickTargets };
};

} // namespace bench
