#pragma once

#include "engine/core/SignalEntry.h"

namespace wobblor
{

// Equal-power panning of a stereo pair by the oscillator, blended by "Mix".
class Panner
{
public:
    using Pair = SignalEntry<2 * kSubBlockSize>;   // left then right
    using Signal = SignalEntry<kSubBlockSize>;

    // What it reads and writes: the pair it pans and where the result goes, the pan
    // position (-1 left .. 1 right; made varying in place) and "Mix" (0 dry .. 1 full).
    struct Signals
    {
        Pair& input;
        Pair& output;
        Signal& position;
        Signal& mix;
    };

    explicit Panner (const Signals& used) noexcept : signals (used) {}

    void render (int numSamples);

private:
    Signals signals;
};

}   // namespace wobblor
