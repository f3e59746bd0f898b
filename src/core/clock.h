#pragma once

#include <QDateTime>

namespace core {

// Where the program learns the current date and time, so that "today" can be
// set by a test.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The computer's local date and time.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace core
