#pragma once

namespace wobblor
{

// Finds hits in a stereo signal: each channel through an optional band filter, a peak
// level of the louder channel that rises at once and falls slowly, and a hit where it
// crosses the threshold. It fires again only after the level has dropped well below the
// threshold and the hold time has passed, so one decaying drum, or a tone that wobbles
// above the threshold, fires once.
class TriggerDetector
{
public:
    enum Band
    {
        kFullRange = 0,
        kLows,
        kHighs
    };

    static constexpr int kNumBands = 3;
    // The level must fall this far below the threshold (6 dB) before the next hit.
    static constexpr float kRearmRatio = 0.5f;

    // The parameter ranges: threshold -60 to 0 dB, hold 10 ms to 1 s (finer at the short end).
    static float thresholdDbOfValue (float value) noexcept { return -60.0f + 60.0f * value; }
    static float holdSecondsOfValue (float value) noexcept;

    void prepare (double sampleRate) noexcept;
    // Forgets the signal's past: the next hit may come at once.
    void reset() noexcept;
    void setBand (int band) noexcept;
    void setThreshold (float value) noexcept;
    void setHold (float value) noexcept;

    // Looks at n samples and writes the positions of their hits, ascending, up to maxHits;
    // returns how many. Either pointer may equal the other (a mono source).
    int process (const float* left, const float* right, int numSamples, int* hits, int maxHits) noexcept;

    // The highest level since the last call, linear; the meter's reading.
    float takePeak() noexcept;
    float getThresholdGain() const noexcept { return threshold; }

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct FilterState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    void updateFilter() noexcept;

    double sampleRate = 44100.0;
    int band = kFullRange;
    Biquad filter;
    FilterState state[2];
    float threshold = 0.001f;   // -60 dB
    float release = 0.0f;       // the level's fall per sample, as a factor
    int holdSamples = 441;
    float level = 0.0f;
    float peak = 0.0f;
    int sinceHit = 1 << 30;
    bool armed = true;
    float thresholdValue = -1.0f;
    float holdValue = 0.0f;
};

}   // namespace wobblor
