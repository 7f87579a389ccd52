#pragma once

#include "SignalEntry.h"

namespace wobblor
{

// Every parameter crosses every interface as a float 0..1. A stepped parameter of n
// steps maps value v to step min(n - 1, trunc((v + 0.00001) * n)); the small bias lifts
// values that single precision leaves just below a step boundary onto that step.
inline int stepOfValue (float v, int numSteps) noexcept
{
    const int s = (int) ((v + 0.00001f) * (float) numSteps);
    return s < numSteps - 1 ? s : numSteps - 1;
}

// Step s is stored as s / n; the last step is exactly 1.0.
inline float valueOfStep (int step, int numSteps) noexcept
{
    return step == numSteps - 1 ? 1.0f : (float) step / (float) numSteps;
}

enum ParameterKind : int32_t
{
    kParameterPlain = 0,
    kParameterWavePoint = 1,
    kParameterReserved = 2
};

// The one-value form of a signal entry: what a parameter index refers to.
struct ParameterEntry : public SignalEntry<1>
{
    ParameterEntry() = default;
    explicit ParameterEntry (int steps) { numSteps = steps; }

    bool isStepped() const noexcept        { return numSteps > 0; }
    int getStep() const noexcept           { return stepOfValue (*target, numSteps); }
};

}   // namespace wobblor
