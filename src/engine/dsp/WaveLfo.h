#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/ParameterEntry.h"
#include "WaveCubic.h"
#include "engine/core/WaveRecord.h"

namespace wobblor
{

// Plays the selected wave as an oscillator whose rate and phase follow the speed type:
// tempo-synced, retriggered, one-shot, hertz or note pitch.
class WaveLfo : public AudioNode
{
public:
    enum SpeedType
    {
        kBeatSynced = 0, kBeatRetrig, kBeatOneShot,
        kHertzSynced, kHertzRetrig, kHertzOneShot,
        kPitchToRate
    };

    WaveLfo (AudioNode& shared, ParameterEntry& loopLengthEntry, ParameterEntry& speedEntry,
             ParameterEntry& speedTypeEntry, ParameterEntry& phaseEntry, SignalEntry<kSubBlockSize>& outputSignal);

    void noteOn (int newNote, int velocity);
    void render (int numSamples);
    void updateRate();
    void useWave (int waveIndex);

    // Cycle length of a "Loop Length" step, in 1/128 of a 4/4 bar.
    static int unitsOfLoopLength (int step);
    // Table level read for an oscillator frequency.
    static int levelForFrequency (double frequency);
    static bool isOneShotType (int type) noexcept { return type == kBeatOneShot || type == kHertzOneShot; }
    // Whether a note-on (or a hit) starts the cycle again: every type but the synced ones.
    static bool restartsOnNotes (int type) noexcept { return type != kBeatSynced && type != kHertzSynced; }

    // How far ahead of `phase` the wave is read, in cycles: "Phase" for the looping
    // types, 0 for the one-shot types.
    double readOffset() const noexcept;
    // Where in the cycle the wave is read now, in [0, 1): what the editor and the
    // oscilloscope show. Exactly `phase` (wrapped) when there is no offset.
    double readPhase() const noexcept;

    ParameterEntry& loopLength;
    ParameterEntry& speed;
    ParameterEntry& speedType;
    ParameterEntry& phaseOffset;
    int note = 0;
    double frequency = 0.0;
    double phase = 0.0;
    bool oneShotDone = false;
    // The wave played: its level tables, whether it has points and its rest value, and
    // the oversampled entries read from them.
    const WaveRecord* wave;
    WaveCubic::Cache oversampled;
    SignalEntry<kSubBlockSize>& output;
    double oneShotEnd = 0.984375;
    float* writePosition = nullptr;
    float rampValue = 0.0f;
    float rampStep = 0.0f;
    int rampRemaining = 0;
    bool oneShotMode = false;

private:
    // The glide to the rest value, then the rest value itself, for the next samples.
    void finishedOutput (int numSamples);
};

}   // namespace wobblor
