#pragma once

#include "core/clock.h"
#include "ui/messages.h"

#include <QDateTime>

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

} // namespace bench
