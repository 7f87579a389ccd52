#pragma once

#include "ParameterEntry.h"
#include "WaveRecord.h"

#include <memory>

namespace wobblor
{

// The steps of the stepped parameters whose meaning is the engine's: the oscillator's speed
// types and loop lengths, and the MIDI ports' channel ("All", 1-16), octave ("All Notes",
// -2 to 8) and note filters.
constexpr int kNumSpeedTypes = 7;
constexpr int kNumLoopLengths = 18;
constexpr int kMidiChannelSteps = 17;
constexpr int kMidiOctaveSteps = 12;
constexpr int kMidiNoteSteps = 12;
// What restarts the wave: notes, hits in the input or hits in the side-chain; and the
// hit detector's bands (full range, lows, highs).
enum TriggerSource
{
    kTriggerNotes = 0,
    kTriggerInput,
    kTriggerSideChain
};

constexpr int kNumTriggerSources = 3;
constexpr int kNumDetectBands = 3;
// Where the detector waits in a program that never set it: -24 dB, 50 ms (see
// TriggerDetector for the ranges).
constexpr float kThresholdDefault = 0.6f;
constexpr float kHoldDefault = 0.349485f;

// The one data block per instance: signals, the entries of the named parameters and
// the ten wave records. Allocated once by the processor; nothing here allocates later.
struct EngineModel
{
    EngineModel();

    SignalEntry<2 * kSubBlockSize> input;    // left then right
    SignalEntry<2 * kSubBlockSize> output;

    ParameterEntry usedWave { kNumWaves };
    ParameterEntry speedType { kNumSpeedTypes };
    ParameterEntry loopLength { kNumLoopLengths };
    ParameterEntry speed;
    ParameterEntry phase;    // where the looping types read the wave, 0..1 of a cycle
    ParameterEntry smooth;   // the pan position's slew limit; 0 is off

    SignalEntry<kSubBlockSize> lfoOutput;

    // The oscillator's table-reading mode; not a host parameter.
    ParameterEntry quality { 5 };

    WaveRecord waves[kNumWaves];

    std::unique_ptr<ParameterEntry> midiIn;
    ParameterEntry midiInChannel { kMidiChannelSteps };
    ParameterEntry midiInOctave { kMidiOctaveSteps };
    ParameterEntry midiInNote { kMidiNoteSteps };

    ParameterEntry visibleWave { kNumWaves };
    ParameterEntry scopeZoom;
    ParameterEntry mix;

    SignalEntry<kSubBlockSize> mixSignal;

    // Hits in the sound that restart the wave, and how they are found.
    ParameterEntry trigger { kNumTriggerSources };
    ParameterEntry detect { kNumDetectBands };
    ParameterEntry threshold;
    ParameterEntry hold;

    // Below this crossover the audio is not panned; 0 is off.
    ParameterEntry lowKeep;

    // Whether hits in the sound restart the wave (and the lookahead delays it).
    bool soundTriggers() const noexcept { return trigger.getStep() != kTriggerNotes; }

    // The stereo audio of the slice being rendered, in place: the input and the output pair
    // both point at the host's channels, so nothing is copied in or out. Back on the
    // model's own storage after the slice.
    void useAudio (float* left, float* right) noexcept;
    void useOwnAudio() noexcept;
};

}   // namespace wobblor
