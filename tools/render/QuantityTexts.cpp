/*
 * Turns unit-bearing text for three named parameters into the plug-in's normalised value. The
 * number and its unit are split off, the unit is lowercased with spaces removed, and it is matched
 * against that parameter's units. The match is then converted through the DSP classes' own
 * mappings.
 */
#include "QuantityTexts.h"
#include "engine/dsp/Crossover.h"
#include "engine/dsp/TriggerDetector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

// A number followed by one of the units; the factor of the unit it had.
bool readNumberWithUnit (const std::string& text, double& number, std::string& unit)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading spaces and stops at the first character it cannot use, so "-24 dB"
    // gives -24 and the unit "db"; infinities and text without a number fail.
    number = std::strtod (begin, &end);

    if (end == begin || ! std::isfinite (number))
        return false;

    unit = lower (std::string (end));
    unit.erase (std::remove (unit.begin(), unit.end(), ' '), unit.end());
    return ! unit.empty();
}
}   // namespace

std::optional<float> QuantityTexts::read (const std::string& parameterName, const std::string& text)
{
    const auto name = lower (parameterName);
    double number = 0.0;
    std::string unit;

    if (name == "low keep" && lower (text) == "off")
        return 0.0f;

    if (! readNumberWithUnit (text, number, unit))
        return {};

    // Out-of-range numbers are held at the ends, as the plug-in's own text fields do.
    if (name == "threshold" && unit == "db")
        return wobblor::TriggerDetector::valueOfThresholdDb (number);

    if (name == "hold" && (unit == "ms" || unit == "s"))
        return wobblor::TriggerDetector::valueOfHoldSeconds (unit == "s" ? number : number / 1000.0);

    if (name == "low keep" && (unit == "hz" || unit == "khz"))
        return wobblor::Crossover::valueOfHz (unit == "khz" ? number * 1000.0 : number);

    return {};
}
