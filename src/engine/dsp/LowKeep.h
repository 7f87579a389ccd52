#pragma once

#include "Crossover.h"
#include "engine/core/ParameterEntry.h"
#include "engine/core/SignalEntry.h"

namespace wobblor
{

// "Low Keep": the lows stay where they came in while the rest moves. Before the panner the
// audio is split at the chosen frequency and only the high band is left to pan; after it
// the low band is added back. Switching it on or off fades between the split and the
// plain signal; while it is off nothing runs and nothing is touched.
class LowKeep
{
public:
    using Pair = SignalEntry<2 * kSubBlockSize>;   // left then right

    static constexpr double kFadeSeconds = 0.01;

    LowKeep (ParameterEntry& amount, Pair& audio, Pair& output) noexcept;

    void prepare (double sampleRate) noexcept;

    // Leaves the high band in the audio for the panner (while on or fading).
    void split (int numSamples) noexcept;
    // Adds the low band back to the panned output.
    void restore (int numSamples) noexcept;

    bool isActive() const noexcept { return active; }

private:
    ParameterEntry& amount;
    Pair& audio;
    Pair& output;
    Crossover crossover;
    float low[2][kSubBlockSize] = {};
    bool active = false;
    float fade = 0.0f;       // 0 plain ... 1 split
    float fadeStep = 0.0f;   // per sample
};

}   // namespace wobblor
