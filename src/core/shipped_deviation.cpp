#include "shipped_deviation.h"

#include "core/digit_grouping.h"
#include "core/preset_mass.h"

#include <gmpxx.h>

#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

// An exact decimal: mantissa × 10^exponent. GMP's integers, since the
// exponents of two doubles may lie hundreds of digits apart.
struct Decimal
{
    mpz_class mantissa;
    long exponent = 0;
};

// The decimal that the shortest text of a finite double reads.
Decimal decimalOf(double value)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // "-6.1675845e+04": the digits without their point, then the exponent.
    const std::string scientific(text, written.ptr);
    // The value must be finite: "inf" and "nan" have no exponent to find here.
    const std::size_t e = scientific.find('e');
    std::string digits;
    long fractionDigits = 0;
    bool inFraction = false;
    for (char c : scientific.substr(0, e)) {
        if (c == '.') {
            inFraction = true;
            continue;
        }
        digits += c;
        if (inFraction && c != '-')
            ++fractionDigits;
    }
    // For "-6.1675845e+04" the digits are -61675845 with seven after the point, so the exponent is
    // 4 - 7 = -3, which reads -61675.845.
    return { mpz_class(digits, 10), std::stol(scientific.substr(e + 1)) - fractionDigits };
}

// Both at the smaller exponent.
void align(Decimal& a, Decimal& b)
{
    const auto scaleDown = [](Decimal& d, long to) {
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(d.exponent - to));
        d.mantissa *= power;
        d.exponent = to;
    };
    // The larger exponent is the one lowered, because that multiplies by a whole power of ten and
    // loses nothing: 5 × 10^2 becomes 5000 × 10^-1.
    if (a.exponent > b.exponent)
        scaleDown(a, b.exponent);
    else if (b.exponent > a.exponent)
        scaleDown(b, a.exponent);
}

Decimal operator+(Decimal a, Decimal b)
{
    align(a, b);
    return { a.mantissa + b.mantissa, a.exponent };
}

Decimal operator-(Decimal a, Decimal b)
{
    b.mantissa = -b.mantissa;
    return std::move(a) + std::move(b);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return { a.mantissa * b.mantissa, a.exponent + b.exponent };
}

int compare(Decimal a, Decimal b)
{
    align(a, b);
    return cmp(a.mantissa, b.mantissa);
}

// The double nearest to the decimal; none when no double holds it.
std::optional<double> toDouble(const Decimal& d)
{
    const std::string text = d.mantissa.get_str() + 'e' + std::to_string(d.exponent);
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ShippedDeviation> shippedDeviation(
    double preset, double shipped, double correction, double tolerancePercent)
{
    // Written as a negation, the first test also rejects a preset that is not a number. A zero
    // preset must not get past it, since the percentage divides by it.
    if (!(preset > 0) || !std::isfinite(preset) || !std::isfinite(shipped) || !std::isfinite(correction)
        || !std::isfinite(tolerancePercent))
        return std::nullopt;
    const Decimal exactPreset = decimalOf(preset);
    Decimal deviation = decimalOf(shipped) + decimalOf(correction) - exactPreset;
    // Finite figures can still add up to more than a double holds; then there is no result.
    const std::optional<double> kilograms = toDouble(deviation);
    if (!kilograms)
        return std::nullopt;
    deviation.mantissa = abs(deviation.mantissa);
    // Multiplying out avoids a division whose decimal may not end. With a preset of 60200 and a
    // tolerance of 0.5, a deviation of 301 kg compares 30100 with 30100 and is inside; 301.1 kg
    // gives 30110 and is outside, although its percentage rounds to 0.50.
    const bool outside = compare(deviation * Decimal { 100, 0 }, decimalOf(tolerancePercent) * exactPreset) > 0;
    return ShippedDeviation { *kilograms, roundHalfEven(*kilograms / preset * 100, 2), outside };
}

QString shippedDeviationText(const ShippedDeviation& deviation)
{
    // Adding 0 turns a rounded -0 into 0.
    const double kilograms = roundHalfEven(deviation.kilograms, 1) + 0.0;
    const double percent = deviation.percent + 0.0;
    // A negative figure brings its own minus from the number's text, and zero gets no sign.
    const auto sign = [](double value) { return value > 0 ? u"+"_s : QString(); };
    return u"%1%2 кг (%3%4%)"_s.arg(sign(kilograms), groupedDigits(QString::number(kilograms, 'g', 15)), sign(percent),
        QString::number(percent, 'f', 2));
}

} // namespace core
