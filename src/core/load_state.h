#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The load states of an operation, as OP_LSTATE holds them.
enum class LoadState : qint16 {
    ReadyForLoading = 1,
    Shipping = 2,
    Closed = 3,
    Suspended = 4,
    Overfill = 5,
    SelectedForLoading = 6,
};

// The six names shown wherever a state is shown, in the order of their values.
const QStringList& loadStateNames();

// The name of a stored state; empty for a value outside 1 to 6.
QString loadStateName(qint64 value);

// The value of a state named exactly so; none for any other text.
std::optional<LoadState> loadStateFromName(const QString& name);

} // namespace core
