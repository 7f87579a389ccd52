/*
 * Smooths a control signal in place through three one-pole stages. The first run snaps the stages
 * to the signal. After that, a steady signal already within threshold of the output is left alone.
 * Otherwise every sample is filtered and the signal is marked varying.
 */
#include "ControlSmoother.h"
#include "engine/core/EngineContext.h"

#include <cmath>

namespace wobblor
{

ControlSmoother::ControlSmoother (AudioNode& shared, SignalEntry<kSubBlockSize>& signalToSmooth)
    : AudioNode (shared), signal (signalToSmooth)
{
}

void ControlSmoother::updateCoefficient() noexcept
{
    const double rate = context->sampleRate;

    // Only a changed rate recomputes the coefficients.
    if (rate == coefficientRate)
        return;

    // Three poles at 50 * 2^-2.125 = 11.46 Hz each.
    coefficientRate = rate;
    const double k = std::exp (std::log (2.0) * 8.5 * (double) cutoffExponent);
    feedback = std::exp (-2.0 * (157.07963267948966 / rate) * k);
    complement = 1.0 - feedback;
}

void ControlSmoother::process (int numSamples)
{
    float* const values = signal.target;

    if (state == 1)
    {
        // The first run takes the current value as it is: a new processor does not glide.
        stage1 = stage2 = stage3 = (double) values[0];
        state = 2;
    }

    if (! signal.varying)
    {
        const double target = (double) values[0];

        // The signal stays steady, so readers keep using values[0] alone.
        if (std::abs (target - stage3) <= threshold)
            return;

        updateCoefficient();
        // From here each sample differs, so readers must take the whole buffer.
        signal.varying = true;

        for (int i = 0; i < numSamples; ++i)
            values[i] = step (target);

        return;
    }

    updateCoefficient();

    for (int i = 0; i < numSamples; ++i)
        values[i] = step ((double) values[i]);
}

}   // namespace wobblor
