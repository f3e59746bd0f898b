#pragma once

#include <optional>

class QLabel;

namespace db {
class Connection;
}

namespace ui {

// The tolerance of a shipped mass, percent of the preset mass, as the
// database sets it; the default when it cannot be read.
double shippedTolerancePercent(const db::Connection& connection);

// Shows in the label beside a shipped mass how far the net mass (shipped
// with its correction) lies from the preset mass, in red outside the
// tolerance; nothing without a shipped mass (the loading has not ended) or a
// preset mass.
void showShippedDeviation(
    QLabel* label, double preset, std::optional<double> shipped, double correction, double tolerancePercent);

} // namespace ui
