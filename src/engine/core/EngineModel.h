#pragma once

#include "ParameterEntry.h"
#include "WaveRecord.h"

#include <memory>

namespace wobblor
{

// The one data block per instance: signals, the entries of the named parameters and
// the ten wave records. Allocated once by the processor; nothing here allocates later.
struct EngineModel
{
    EngineModel();

    SignalEntry<2 * kSubBlockSize> input;    // left then right
    SignalEntry<2 * kSubBlockSize> output;

    ParameterEntry usedWave { kNumWaves };
    ParameterEntry speedType { 7 };
    ParameterEntry loopLength { 18 };
    ParameterEntry speed;
    ParameterEntry phase;    // where the looping types read the wave, 0..1 of a cycle
    ParameterEntry smooth;   // the pan position's slew limit; 0 is off

    SignalEntry<kSubBlockSize> lfoOutput;

    // The oscillator's table-reading mode; not a host parameter.
    ParameterEntry quality { 5 };

    WaveRecord waves[kNumWaves];

    std::unique_ptr<ParameterEntry> midiIn;
    ParameterEntry midiInChannel { 17 };
    ParameterEntry midiInOctave { 12 };
    ParameterEntry midiInNote { 12 };

    ParameterEntry visibleWave { kNumWaves };
    ParameterEntry scopeZoom;
    ParameterEntry mix;

    SignalEntry<kSubBlockSize> mixSignal;

    float* inputLeft() noexcept    { return input.storage; }
    float* inputRight() noexcept   { return input.second; }
    float* outputLeft() noexcept   { return output.storage; }
    float* outputRight() noexcept  { return output.second; }
};

}   // namespace wobblor
