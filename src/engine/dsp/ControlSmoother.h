#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/SignalEntry.h"

namespace wobblor
{

// Three cascaded one-pole low-passes that glide a control signal ("Mix") to its target.
// Does no per-sample work while the signal sits at its target.
class ControlSmoother : public AudioNode
{
public:
    ControlSmoother (AudioNode& shared, SignalEntry<kSubBlockSize>& signalToSmooth);

    void process (int numSamples);

    SignalEntry<kSubBlockSize>& signal;
    int state = 1;   // 1: snap to the signal at the next run; 2: running
    void restart() noexcept { state = 1; }
    float cutoffExponent = -0.25f;
    double stage1 = 0.0, stage2 = 0.0, stage3 = 0.0;
    double feedback = 0.0;
    double complement = 1.0;
    double coefficientRate = 0.0;
    double threshold = 1.0 / 16384.0;

private:
    void updateCoefficient() noexcept;

    // One step of the three poles; the tiny offset keeps the first stage off denormals.
    float step (double x) noexcept
    {
        stage1 = x * complement + feedback * stage1 + 9.9999998245167e-15;
        stage2 = stage1 * complement + feedback * stage2;
        stage3 = stage2 * complement + feedback * stage3;
        return (float) stage3;
    }
};

}   // namespace wobblor
