#include "preset_mass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <variant>

namespace core {

namespace {

// One row of the coefficients: the range of the density at 15 °C that it
// covers, above `above` and up to `upTo`.
struct ExpansionConstants
{
    double above;
    double upTo;
    double K0;
    double K1;
    double A;
};

// The groups meet where the published table changes group: each reaches up
// to where the next begins, so every density of the table's range has its
// group.
constexpr ExpansionConstants VolumeCorrectionCoefficients[] = {
    { VolumeCorrectionDensityAbove, 770.5, 346.4228, 0.4388, 0.0 }, // gasolines
    { 770.5, 787.5, 2680.3206, 0.0, -0.00336312 }, // transition zone
    { 787.5, 838.5, 594.5418, 0.0, 0.0 }, // jet fuels
    { 838.5, VolumeCorrectionDensityUpTo, 186.9696, 0.48618, 0.0 }, // fuel oils
};

const ExpansionConstants* constantsFor(double density15)
{
    for (const ExpansionConstants& row : VolumeCorrectionCoefficients) {
        if (density15 > row.above && density15 <= row.upTo)
            return &row;
    }
    return nullptr;
}

// Adds one to the last digit of a string of decimal digits.
void incrementDigits(std::string& digits)
{
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

double roundHalfEven(double value, int places)
{
    if (!std::isfinite(value) || places < 0)
        return value;
    // Fixed notation of a double needs at most 309 digits before the point
    // and 1074 after it.
    char buffer[1500];
    const std::to_chars_result written
        = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string text(buffer, written.ptr);
    const std::size_t point = text.find('.');
    const std::string whole = point == std::string::npos ? text : text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (fraction.size() <= std::size_t(places))
        return value;

    std::string kept = whole + fraction.substr(0, places);
    const char next = fraction.at(places);
    const bool restIsZero = std::all_of(fraction.begin() + places + 1, fraction.end(), [](char c) { return c == '0'; });
    const bool lastIsOdd = (kept.back() - '0') % 2 == 1;
    if (next > '5' || (next == '5' && (!restIsZero || lastIsOdd)))
        incrementDigits(kept);

    const std::string rounded
        = kept.substr(0, kept.size() - places) + (places > 0 ? "." + kept.substr(kept.size() - places) : "");
    double result = 0.0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return value < 0 ? -result : result;
}

bool inVolumeCorrectionTable(double density15)
{
    return constantsFor(density15) != nullptr;
}

std::optional<double> thermalExpansion(double density15)
{
    const ExpansionConstants* constants = constantsFor(density15);
    if (!constants)
        return std::nullopt;
    return roundHalfEven((constants->K0 + constants->K1 * density15) / (density15 * density15) + constants->A, 9);
}

std::optional<double> volumeCorrectionFactor(double density15, double temperature)
{
    const std::optional<double> alpha = thermalExpansion(density15);
    if (!alpha || !(temperature >= VolumeCorrectionTemperatureFrom && temperature <= VolumeCorrectionTemperatureTo))
        return std::nullopt;
    const double deltaT = temperature - 15.0;
    return std::exp(-*alpha * deltaT * (1.0 + 0.8 * *alpha * deltaT));
}

namespace {

// The calculation's steps. A mass that no double holds is refused, as the
// database's copy of them refuses it (an overflow is an error there).
std::variant<PresetMassRefusal, PresetMass> calculate(double density15, double temperature, double loadVolume)
{
    const std::optional<double> alpha = thermalExpansion(density15);
    if (!alpha)
        return PresetMassRefusal::DensityOutsideTable;
    if (!(temperature >= VolumeCorrectionTemperatureFrom && temperature <= VolumeCorrectionTemperatureTo))
        return PresetMassRefusal::TemperatureOutsideTable;
    if (!(loadVolume > 0) || !std::isfinite(loadVolume))
        return PresetMassRefusal::NoLoadVolume;
    const double density = roundHalfEven(density15 * *volumeCorrectionFactor(density15, temperature), 1);
    const double product = density * loadVolume;
    if (!std::isfinite(product))
        return PresetMassRefusal::MassOutOfRange;
    return PresetMass { density, roundHalfEven(product, 0) };
}

} // namespace

PresetMassRefusal presetMassRefusal(double density15, double temperature, double loadVolume)
{
    const auto result = calculate(density15, temperature, loadVolume);
    return std::holds_alternative<PresetMassRefusal>(result) ? std::get<PresetMassRefusal>(result)
                                                             : PresetMassRefusal::None;
}

std::optional<PresetMass> ComputePresetMass(double density15, double temperature, double loadVolume)
{
    const auto result = calculate(density15, temperature, loadVolume);
    if (const PresetMass* figures = std::get_if<PresetMass>(&result))
        return *figures;
    return std::nullopt;
}

} // namespace core
