#pragma once

namespace wobblor
{

// Finds hits in a stereo signal: each channel through an optional band filter, the level
// of the louder channel as its peak over the last 20 ms or so (it rises at once and, for
// anything above 25 Hz, follows the envelope without dipping between the waves' peaks),
// and a hit where it crosses the threshold. It fires again only after the level has
// dropped well below the threshold and the hold time has passed, so one decaying drum,
// or a tone that wobbles above the threshold, fires once.
class TriggerDetector
{
public:
    enum Band
    {
        kFullRange = 0,
        kLows,
        kHighs
    };

    // The level must fall this far below the threshold (6 dB) before the next hit.
    static constexpr float kRearmRatio = 0.5f;

    // The parameter ranges: threshold -60 to 0 dB, hold 10 ms to 1 s (finer at the short end).
    static float thresholdDbOfValue (float value) noexcept { return -60.0f + 60.0f * value; }
    static float holdSecondsOfValue (float value) noexcept;
    // Their inverses, held at the ends of the range.
    static float valueOfThresholdDb (double db) noexcept;
    static float valueOfHoldSeconds (double seconds) noexcept;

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

private:
    static constexpr int kSlice = 512;     // levels worked out at a time
    static constexpr int kMaxStride = 8;   // the highs' filter reach: 8 samples at 384 kHz
    static constexpr int kChunks = 4;

    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct FilterState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    void updateFilters() noexcept;
    // The level of the louder channel for the next n samples (at most kSlice) into
    // `levels`, one per sample, or one per group of `decimation` samples for the lows.
    // Returns how many levels it wrote.
    int levelsOf (const float* left, const float* right, int numSamples) noexcept;
    void highsOf (const float* left, const float* right, int numSamples) noexcept;
    int lowsOf (const float* left, const float* right, int numSamples) noexcept;
    // Walks the levels; `spacing` samples per level, the first at sample `offset`.
    int findHits (int numLevels, int spacing, int offset, int* hits, int found, int maxHits) noexcept;

    double sampleRate = 44100.0;
    int band = kFullRange;
    float threshold = 0.001f;   // -60 dB
    float thresholdValue = -1.0f;
    float holdValue = 0.0f;
    int holdSamples = 441;

    // Lows: the mean of each group of `decimation` samples through a low-pass at that rate.
    Biquad lowPass;
    FilterState lowState[2];
    int decimation = 24;
    int groupFill = 0;
    float groupSum[2] = {};
    // Highs: the difference over `stride` samples, scaled to unity near 8 kHz.
    int stride = 1;
    float highGain = 1.0f;
    float history[2][kMaxStride] = {};

    float levels[kSlice] = {};

    // The level's window: the peaks of its last few chunks and of the one being filled.
    float chunkPeaks[kChunks] = {};
    int chunkIndex = 0;
    int chunkLength = 220;   // in levels
    int chunkFill = 0;
    float currentChunk = 0.0f;
    float windowPeak = 0.0f;
    float peak = 0.0f;

    long long now = 0;         // samples seen since the last reset
    long long callStart = 0;   // `now` when the current process() began
    long long lastHit = 0;
    bool hitBefore = false;
    bool armed = true;
};

}   // namespace wobblor
