#pragma once

#include "core/clock.h"

// A clock that stands where a test sets it; until then it reads the
// computer's time.
class TestClock final : public core::Clock
{
public:
    QDateTime now() const override { return m_now.isValid() ? m_now : QDateTime::currentDateTime(); }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};
