#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/ParameterEntry.h"
#include "WaveCubic.h"
#include "engine/core/WaveRecord.h"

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
             ParameterEntry& speedTypeEntry, SignalEntry<kSubBlockSize>& outputSignal);

    void noteOn (int newNote, int velocity);
    void render (int numSamples);
    void updateRate();
    void useWave (int waveIndex);

    // Cycle length of a "Loop Length" step, in 1/128 of a 4/4 bar.
    static int unitsOfLoopLength (int step);
    // Table level read for an oscillator frequency.
    static int levelForFrequency (double frequency);

    ParameterEntry& loopLength;
    ParameterEntry& speed;
    ParameterEntry& speedType;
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
