#pragma once

#include <QString>

#include <optional>

// How far the net mass shipped into a car lies from its preset mass, and
// whether that is outside the tolerance: an overfill or an under-load that
// the dispatcher must look at. The documents mark it by the same rule.
namespace core {

// The tolerance when the database gives none: percent of the preset mass.
constexpr double DefaultShippedTolerancePercent = 0.5;

struct ShippedDeviation
{
    double kilograms; // net minus preset
    double percent; // of the preset, 2 decimal places
    bool outsideTolerance;
};

// The net mass is the shipped mass with its correction, as the documents
// take it. Each figure counts as the decimal its shortest text reads (what
// the program shows and the dispatcher typed), and the tolerance is decided
// on those decimals exactly, so that a net mass exactly at the tolerance is
// inside it. None without a preset mass above 0 or with a figure that is not
// finite.
std::optional<ShippedDeviation> shippedDeviation(
    double preset, double shipped, double correction, double tolerancePercent);

// "+301 кг (+0.50%)"; a fraction of a kilogram shows to 0.1 kg.
QString shippedDeviationText(const ShippedDeviation& deviation);

} // namespace core
