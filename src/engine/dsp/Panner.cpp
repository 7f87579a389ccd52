/*
 * Pans the input pair by the oscillator position into the output pair through the chosen SIMD
 * kernel, first spreading a constant position across the whole segment.
 */
#include "Panner.h"
#include "SimdKernels.h"

namespace wobblor
{

void Panner::render (int numSamples)
{
    auto& lfoSignal = signals.position;
    auto& mixSignal = signals.mix;

    if (! lfoSignal.varying)
    {
        const float c = lfoSignal.target[0];

        for (int i = 1; i < numSamples; ++i)
            lfoSignal.target[i] = c;

        lfoSignal.varying = true;
    }

    // A constant Mix is passed as nullptr plus its single value.
    SimdKernels::chosen().pan (lfoSignal.target, mixSignal.varying ? mixSignal.target : nullptr, mixSignal.target[0],
                               signals.input.target, signals.input.second, signals.output.target, signals.output.second,
                               numSamples);
}

}   // namespace wobblor
