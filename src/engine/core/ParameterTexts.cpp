/*
 * Reads a locale-independent decimal number off the front of trimmed text, splitting what follows
 * into a unit.
 */
#include "ParameterTexts.h"

namespace wobblor
{

bool ParameterTexts::readNumber (const juce::String& text, double& number, juce::String& unit)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    const auto* p = start;
    auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    if (*p == '+' || *p == '-')
        ++p;

    // Digits before and after the point count together, so "5." and ".5" both read as numbers,
    // while a lone "." or a bare sign has none and fails.
    int digits = 0;
    for (; isDigit (*p); ++p)
        ++digits;

    if (*p == '.')
        for (++p; isDigit (*p); ++p)
            ++digits;

    if (digits == 0)
        return false;

    // An exponent only if digits follow it, so that "5e" is the number 5 and a unit "e".
    if (*p == 'e' || *p == 'E')
    {
        const auto* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit (*q))
            for (p = q; isDigit (*p); ++p) {}
    }

    // Only the sign, digits, point and any accepted exponent go to the conversion; everything from
    // p on becomes the unit.
    const auto length = (size_t) (p - start);
    const auto value = juce::String::fromUTF8 (start, (int) length).getDoubleValue();

    // On this failure, as on the one above, `number` and `unit` stay untouched.
    if (! std::isfinite (value))
        return false;

    number = value;
    unit = juce::String::fromUTF8 (p).trim();
    return true;
}

}   // namespace wobblor
