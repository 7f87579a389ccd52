#pragma once

namespace wobblor
{

// Shared per-instance DSP context: sample rate, host transport and lookup tables.
struct EngineContext
{
    EngineContext();

    float sampleRateF = 44100.0f;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double ppqPosition = 0.0;
    double timeInSeconds = 0.0;
    bool isPlaying = false;
    // True from a transport start or locate to the end of the first sub-block after it:
    // the smoothers then start where their signals are, so that what plays from a
    // position does not depend on what ran before.
    bool transportJumped = false;

    // Frequency of each MIDI note, entry 69 = 440 Hz.
    float noteFrequencies[128];

    // Start of each of the 12 wave table levels (level n holds 8192 >> n samples).
    static constexpr int kNumLevels = 12;
    int levelStarts[kNumLevels];
};

}   // namespace wobblor
