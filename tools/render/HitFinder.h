#pragma once

#include "AudioInput.h"

#include <vector>

// Where Wobblor2 hears hits in a signal: the plug-in's own detector (plain C++ from its
// engine) run over the source it listens to, with the rendered setting. The tool marks
// them in the plot and counts them; the plug-in restarts its wave on the same samples.
class HitFinder
{
public:
    struct Setting
    {
        int band = 0;          // "Detect": full range, lows, highs
        float threshold = 0;   // "Threshold", normalised
        float hold = 0;        // "Hold", normalised
    };

    // The samples of the hits in the first `length` samples of `source`, as the plug-in's
    // input (two channels, a mono source on both) carries them.
    static std::vector<juce::int64> find (AudioInput& source, juce::int64 length, const Setting& setting);
};
