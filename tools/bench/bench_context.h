#pragma once

#include "core/clock.h"
#include "db/session.h"
#include "module1/module1.h"
#include "ui/app_context.h"
#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_openers.h"
#include "ui/window_registry.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>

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
