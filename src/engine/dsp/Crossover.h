#pragma once

namespace wobblor
{

// A fourth-order Linkwitz-Riley crossover for a stereo pair. The low band is two
// second-order Butterworth low-passes in a row; the high band is what the all-pass of the
// first section leaves once the low band is taken out, which is the pair of Butterworth
// high-passes the Linkwitz-Riley high band is, for one section less. So the two bands are
// in phase and sum to that all-pass: flat in magnitude at every frequency. The sections
// are trapezoidal state-variable filters, stable and quiet while their frequency moves;
// the frequency glides to a new one in equal ratios.
class Crossover
{
public:
    static constexpr float kMinHz = 40.0f;
    static constexpr float kMaxHz = 500.0f;
    // How fast the frequency may move: the whole range in this long.
    static constexpr double kGlideSeconds = 0.005;
    // The filters' coefficients follow a glide every this many samples.
    static constexpr int kUpdateInterval = 16;

    Crossover() noexcept;

    void prepare (double sampleRate) noexcept;
    // Forgets the signal and jumps to a frequency (clamped to the range).
    void reset (float hz) noexcept;

    // Splits n samples: the low band goes to lowLeft/lowRight, the high band replaces
    // left/right. The frequency moves towards `hz` on the way.
    void process (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, float hz) noexcept;

    float getFrequency() const noexcept { return currentHz; }

    // The "Low Keep" parameter's scale: 0 is off, anything above 40 Hz * 12.5^v
    // (40 ... 500 Hz, finer at the low end).
    static float hzOfValue (float v) noexcept;
    // The inverse; 0 Hz and below is off, other frequencies are held to the range (the
    // lowest just above 0, so it never reads as off).
    static float valueOfHz (double hz) noexcept;

    // The coefficients of both sections, four lanes each: the first section of the left
    // and the right channel, then the second section of both.
    struct Coefficients
    {
        alignas (16) float a11[4], a12[4], a21[4], a22[4];   // one sample: t' = A t + b u
        alignas (16) float b1[4], b2[4];
        alignas (16) float q11[4], q12[4], q21[4], q22[4];   // two samples: A^2, and A b
        alignas (16) float r1[4], r2[4];
        alignas (16) float twoDamping[4];
    };

private:
    // Moves the frequency one update towards the target when one is due, before the next
    // `samples` samples; true when the coefficients changed.
    bool glideTowards (float target, int samples) noexcept;
    void setCoefficients (float hz) noexcept;

    double sampleRate = 48000.0;
    float currentHz = kMinHz;
    float maxRatioPerUpdate = 1.0f;
    int untilUpdate = 0;

    // Half the integrators' states (so a band is the sum of two neighbouring states), in
    // the lanes of the coefficients.
    alignas (16) float t1[4] = {};
    alignas (16) float t2[4] = {};
    Coefficients k {};
};

}   // namespace wobblor
