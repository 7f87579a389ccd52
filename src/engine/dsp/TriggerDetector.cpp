#include "TriggerDetector.h"

#include <cmath>

namespace wobblor
{

namespace
{
// The level falls by 1/e in 30 ms: slow enough that the gaps between the peaks of a
// 40 Hz kick (12.5 ms) stay well inside the 6 dB that re-arm the detector.
constexpr double kReleaseSeconds = 0.030;
// Where "Lows" and "Highs" split: a kick's body lies below, a hi-hat's sizzle above.
constexpr double kLowsHz = 150.0;
constexpr double kHighsHz = 5000.0;
// Below this the level and the filters' memory count as silence (no denormals).
constexpr float kFloor = 1.0e-9f;

inline float flushed (float x) noexcept
{
    return std::abs (x) < kFloor ? 0.0f : x;
}
}   // namespace

float TriggerDetector::holdSecondsOfValue (float value) noexcept
{
    return 0.010f * std::pow (100.0f, value);
}

void TriggerDetector::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    release = (float) std::exp (-1.0 / (kReleaseSeconds * sampleRate));
    updateFilter();
    holdSamples = 0;   // recomputed at this rate
    setHold (holdValue);
    reset();
}

void TriggerDetector::reset() noexcept
{
    state[0] = state[1] = {};
    level = 0.0f;
    peak = 0.0f;
    sinceHit = 1 << 30;
    armed = true;
}

void TriggerDetector::setBand (int newBand) noexcept
{
    if (newBand == band)
        return;

    band = newBand;
    updateFilter();
    state[0] = state[1] = {};
}

void TriggerDetector::setThreshold (float value) noexcept
{
    if (value == thresholdValue)
        return;

    thresholdValue = value;
    threshold = std::pow (10.0f, thresholdDbOfValue (value) / 20.0f);
}

void TriggerDetector::setHold (float value) noexcept
{
    if (value == holdValue && holdSamples > 0)
        return;

    holdValue = value;
    holdSamples = (int) std::lround (holdSecondsOfValue (value) * sampleRate);
}

void TriggerDetector::updateFilter() noexcept
{
    // Second-order Butterworth sections (the cookbook's), normalised by a0.
    filter = {};

    if (band != kLows && band != kHighs)
        return;

    const double hz = band == kLows ? kLowsHz : kHighsHz;
    const double w = 2.0 * 3.14159265358979323846 * std::min (hz, 0.45 * sampleRate) / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
    const double a0 = 1.0 + alpha;
    const double side = band == kLows ? (1.0 - cosW) / 2.0 : (1.0 + cosW) / 2.0;

    filter.b0 = (float) (side / a0);
    filter.b1 = (float) ((band == kLows ? 2.0 : -2.0) * side / a0);
    filter.b2 = filter.b0;
    filter.a1 = (float) (-2.0 * cosW / a0);
    filter.a2 = (float) ((1.0 - alpha) / a0);
}

int TriggerDetector::process (const float* left, const float* right, int n, int* hits, int maxHits) noexcept
{
    const bool filtered = band == kLows || band == kHighs;
    const auto f = filter;
    auto l = state[0];
    auto r = state[1];
    const float rearm = threshold * kRearmRatio;
    int found = 0;

    for (int i = 0; i < n; ++i)
    {
        float x = left[i];
        float y = right[i];

        if (filtered)
        {
            // Transposed direct form II.
            const float xl = f.b0 * x + l.s1;
            l.s1 = f.b1 * x - f.a1 * xl + l.s2;
            l.s2 = f.b2 * x - f.a2 * xl;
            const float yr = f.b0 * y + r.s1;
            r.s1 = f.b1 * y - f.a1 * yr + r.s2;
            r.s2 = f.b2 * y - f.a2 * yr;
            x = xl;
            y = yr;
        }

        const float rectified = std::max (std::abs (x), std::abs (y));
        level = std::max (rectified, level * release);
        peak = std::max (peak, level);

        if (sinceHit < (1 << 30))
            ++sinceHit;

        if (! armed)
        {
            armed = level < rearm;
        }
        else if (level >= threshold)
        {
            // A crossing inside the hold belongs to the hit before: it disarms, but
            // does not fire late when the hold ends.
            armed = false;

            if (sinceHit >= holdSamples)
            {
                sinceHit = 0;

                if (found < maxHits)
                    hits[found++] = i;
            }
        }
    }

    state[0] = { flushed (l.s1), flushed (l.s2) };
    state[1] = { flushed (r.s1), flushed (r.s2) };
    level = flushed (level);
    return found;
}

float TriggerDetector::takePeak() noexcept
{
    const float p = peak;
    peak = 0.0f;
    return p;
}

}   // namespace wobblor
