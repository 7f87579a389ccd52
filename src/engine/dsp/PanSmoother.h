#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/ParameterEntry.h"

namespace wobblor
{

// "Smooth": a slew limit on the oscillator's output, between the oscillator and the
// panner. The pan position moves by at most a full swing (2) per Smooth time, so a jump
// (a retrigger, a step in the wave, a wave switch, a program change) becomes a ramp,
// while anything that already moves slower passes bit for bit: slow waves keep their
// exact shape. At 0 it does nothing at all.
class PanSmoother : public AudioNode
{
public:
    PanSmoother (AudioNode& shared, ParameterEntry& smoothEntry, SignalEntry<kSubBlockSize>& signalToLimit);

    // Limits the first n values of the signal in place.
    void process (int numSamples) noexcept;
    // The next segment starts where the signal is, with nothing to glide from.
    void restart() noexcept { primed = false; }

    // The Smooth time of a parameter value: 50 v² ms, finer near 0.
    static double secondsOfValue (float value) noexcept { return 0.05 * (double) value * (double) value; }
    // The largest change per sample at this value and sample rate; 0 means off.
    static float maxStepOf (float value, double sampleRate) noexcept;

    ParameterEntry& smooth;
    SignalEntry<kSubBlockSize>& signal;
    float last = 0.0f;     // the value the panner got last
    bool primed = false;   // false until the first segment: there is nothing to glide from

private:
    // Writes n values that move from `last` towards the constant c by at most `step` each.
    void rampTowards (float c, float step, int numSamples) noexcept;
};

}   // namespace wobblor
