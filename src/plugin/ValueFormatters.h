#pragma once

#include <juce_core/juce_core.h>

// The read-outs of the product window.
namespace ValueFormatters
{
    // p = 1 - wave value: "L", "C", "R", or the distance from the centre with its side ("45L", "7.5R").
    juce::String pan (float p);
    // The "Speed" knob: 0.02 * 2^(18 v) Hz, as "0.020Hz" ... "5.24kHz".
    juce::String speed (float v);
    // "Mix" in whole percent.
    juce::String mix (float v);
}
