#pragma once

#include <optional>

// The preset mass of a tank car: the density of the product at 15 °C
// corrected to its loading temperature by the volume correction of the
// petroleum measurement tables for generalized products (Table 54B), times
// the car's permitted loading volume. Pure arithmetic, for the operation
// dialogs and for any tool that needs the same figures.
namespace core {

struct PresetMass
{
    double density; // kg/m3 at the loading temperature, 1 decimal place
    double mass; // kg, whole kilograms
};

// The densities at 15 °C (kg/m3) that the table covers: above the first, up
// to and including the second.
constexpr double VolumeCorrectionDensityAbove = 653.0;
constexpr double VolumeCorrectionDensityUpTo = 1075.0;

// The loading temperatures (°C) that the table covers, both included.
constexpr double VolumeCorrectionTemperatureFrom = -18.0;
constexpr double VolumeCorrectionTemperatureTo = 150.0;

// Whether a density at 15 °C lies within the table.
bool inVolumeCorrectionTable(double density15);

// Why the figures cannot be calculated, the first reason in this order.
enum class PresetMassRefusal {
    None,
    DensityOutsideTable, // also a density that is not a number
    TemperatureOutsideTable, // also one that is not a number
    NoLoadVolume, // none, negative or not finite
    MassOutOfRange, // a volume so large that no double holds its mass
};
PresetMassRefusal presetMassRefusal(double density15, double temperature, double loadVolume);

// The coefficient of thermal expansion at 15 °C for a density at 15 °C,
// rounded to 9 decimal places; none outside the table.
std::optional<double> thermalExpansion(double density15);

// The volume correction factor from 15 °C to the temperature: the corrected
// density is the density at 15 °C times it. Nothing outside the table.
std::optional<double> volumeCorrectionFactor(double density15, double temperature);

// Density (kg/m3) at 15 °C, loading temperature (°C) and permitted loading
// volume (m3) give the corrected density and the preset mass; none whenever
// presetMassRefusal names a reason.
std::optional<PresetMass> ComputePresetMass(double density15, double temperature, double loadVolume);

// The value rounded to `places` decimal places; a value whose shortest
// decimal text lies exactly halfway goes to the even neighbour.
double roundHalfEven(double value, int places);

} // namespace core
