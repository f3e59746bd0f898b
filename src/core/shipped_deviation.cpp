#include "shipped_deviation.h"

#include "core/digit_grouping.h"
#include "core/preset_mass.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace core {

std::optional<ShippedDeviation> shippedDeviation(double preset, double net, double tolerancePercent)
{
    if (!(preset > 0) || !std::isfinite(preset) || !std::isfinite(net))
        return std::nullopt;
    const double kilograms = net - preset;
    return ShippedDeviation { kilograms, roundHalfEven(kilograms / preset * 100, 2),
        std::abs(kilograms) * 100 > tolerancePercent * preset };
}

QString shippedDeviationText(const ShippedDeviation& deviation)
{
    // Adding 0 turns a rounded -0 into 0.
    const double kilograms = roundHalfEven(deviation.kilograms, 1) + 0.0;
    const double percent = deviation.percent + 0.0;
    const auto sign = [](double value) { return value > 0 ? u"+"_s : QString(); };
    return u"%1%2 кг (%3%4%)"_s.arg(sign(kilograms), groupedDigits(QString::number(kilograms, 'g', 15)), sign(percent),
        QString::number(percent, 'f', 2));
}

} // namespace core
