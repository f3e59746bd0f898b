#pragma once

#include <QString>

namespace exchange {

// Where a long step tells how far it has come, and learns that the user
// cancelled it.
class Progress
{
public:
    virtual ~Progress() = default;
    // A new stage of `total` steps (0: not known).
    virtual void begin(const QString& what, qint64 total) = 0;
    // False when the user cancelled: the step stops as soon as it safely can.
    virtual bool advance(qint64 done) = 0;
};

// For callers without a progress bar.
class NoProgress final : public Progress
{
public:
    void begin(const QString&, qint64) override { }
    bool advance(qint64) override { return true; }
};

} // namespace exchange
