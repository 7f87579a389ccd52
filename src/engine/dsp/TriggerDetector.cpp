#include "TriggerDetector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
# include <emmintrin.h>
# define WOBBLOR_DETECTOR_SSE 1
#else
# define WOBBLOR_DETECTOR_SSE 0
#endif

namespace wobblor
{

namespace
{
// The level is the peak of the last 4 to 5 chunks of 5 ms: at least 20 ms, longer than
// the gap between two peaks of a rectified 25 Hz wave, so a kick's level never dips
// between its waves (which would re-arm the detector in its decay).
constexpr double kChunkSeconds = 0.005;
// Where "Lows" ends (a kick's body lies below) and the rate its filter runs at, and
// where "Highs" reaches full level (a hi-hat's sizzle, a snare's crack).
constexpr double kLowsHz = 150.0;
constexpr double kLowsRate = 2000.0;
constexpr double kHighsHz = 8000.0;
// Added to the low-pass's input: in silence its memory settles near this instead of
// decaying through denormals, which are slow on x86. Far below any threshold.
constexpr float kAntiDenormal = 1.0e-18f;
constexpr double kPi = 3.14159265358979323846;

// The louder of two channels, sample by sample.
void louderOf (const float* a, const float* b, float* out, int n) noexcept
{
    int i = 0;
#if WOBBLOR_DETECTOR_SSE
    const __m128 sign = _mm_set1_ps (-0.0f);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_max_ps (_mm_andnot_ps (sign, _mm_loadu_ps (a + i)),
                                            _mm_andnot_ps (sign, _mm_loadu_ps (b + i))));
#endif
    for (; i < n; ++i)
        out[i] = std::max (std::abs (a[i]), std::abs (b[i]));
}

float sumOf (const float* x, int n) noexcept
{
    float sum = 0.0f;
    int i = 0;
#if WOBBLOR_DETECTOR_SSE
    if (n >= 4)
    {
        __m128 v = _mm_loadu_ps (x);
        for (i = 4; i + 4 <= n; i += 4)
            v = _mm_add_ps (v, _mm_loadu_ps (x + i));
        v = _mm_add_ps (v, _mm_movehl_ps (v, v));
        sum = _mm_cvtss_f32 (_mm_add_ss (v, _mm_shuffle_ps (v, v, 1)));
    }
#endif
    for (; i < n; ++i)
        sum += x[i];
    return sum;
}

float maxOf (const float* x, int n) noexcept
{
    float m = 0.0f;
    int i = 0;
#if WOBBLOR_DETECTOR_SSE
    __m128 v = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        v = _mm_max_ps (v, _mm_loadu_ps (x + i));
    v = _mm_max_ps (v, _mm_movehl_ps (v, v));
    m = _mm_cvtss_f32 (_mm_max_ss (v, _mm_shuffle_ps (v, v, 1)));
#endif
    for (; i < n; ++i)
        m = std::max (m, x[i]);
    return m;
}
}   // namespace

float TriggerDetector::holdSecondsOfValue (float value) noexcept
{
    return 0.010f * std::pow (100.0f, value);
}

float TriggerDetector::valueOfThresholdDb (double db) noexcept
{
    return (float) std::clamp ((db + 60.0) / 60.0, 0.0, 1.0);
}

float TriggerDetector::valueOfHoldSeconds (double seconds) noexcept
{
    return seconds > 0.010 ? (float) std::min (1.0, std::log (seconds / 0.010) / std::log (100.0)) : 0.0f;
}

void TriggerDetector::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    decimation = std::max (1, (int) std::lround (sampleRate / kLowsRate));
    stride = std::clamp ((int) std::lround (sampleRate / 48000.0), 1, kMaxStride);
    updateFilters();
    holdSamples = (int) std::lround (holdSecondsOfValue (holdValue) * sampleRate);
    reset();
}

void TriggerDetector::reset() noexcept
{
    lowState[0] = lowState[1] = {};
    groupFill = 0;
    groupSum[0] = groupSum[1] = 0.0f;
    std::fill (&history[0][0], &history[0][0] + 2 * kMaxStride, 0.0f);
    std::fill (std::begin (chunkPeaks), std::end (chunkPeaks), 0.0f);
    chunkIndex = 0;
    chunkFill = 0;
    currentChunk = 0.0f;
    windowPeak = 0.0f;
    peak = 0.0f;
    now = 0;
    hitBefore = false;
    armed = true;
    chunkLength = std::max (1, (int) std::lround (kChunkSeconds * sampleRate / (band == kLows ? decimation : 1)));
}

void TriggerDetector::setBand (int newBand) noexcept
{
    if (newBand == band)
        return;

    // The level runs at another rate or through another filter: start afresh.
    band = newBand;
    reset();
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
    if (value == holdValue)
        return;

    holdValue = value;
    holdSamples = (int) std::lround (holdSecondsOfValue (value) * sampleRate);
}

void TriggerDetector::updateFilters() noexcept
{
    // A second-order Butterworth low-pass (the cookbook's) at the decimated rate.
    const double rate = sampleRate / decimation;
    const double w = 2.0 * kPi * std::min (kLowsHz, 0.45 * rate) / rate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
    const double a0 = 1.0 + alpha;

    lowPass.b0 = (float) ((1.0 - cosW) / 2.0 / a0);
    lowPass.b1 = (float) ((1.0 - cosW) / a0);
    lowPass.b2 = lowPass.b0;
    lowPass.a1 = (float) (-2.0 * cosW / a0);
    lowPass.a2 = (float) ((1.0 - alpha) / a0);

    // x[n] - x[n-d] has the gain 2 sin (pi f d / fs): 6 dB an octave, a kick's body
    // 40 dB down.
    const double s = std::sin (std::min (0.5 * kPi, kPi * kHighsHz * stride / sampleRate));
    highGain = (float) (1.0 / (2.0 * s));
}

int TriggerDetector::process (const float* left, const float* right, int n, int* hits, int maxHits) noexcept
{
    int found = 0;
    callStart = now;

    for (int at = 0; at < n; at += kSlice)
    {
        const int count = std::min (kSlice, n - at);
        // A group of the lows may have begun in the samples before.
        const int offset = band == kLows ? -groupFill : 0;
        const int numLevels = levelsOf (left + at, right + at, count);
        found = findHits (numLevels, band == kLows ? decimation : 1, offset, hits, found, maxHits);
        now += count;
    }

    return found;
}

int TriggerDetector::levelsOf (const float* left, const float* right, int n) noexcept
{
    if (band == kLows)
        return lowsOf (left, right, n);

    if (band == kHighs)
        highsOf (left, right, n);
    else
        louderOf (left, right, levels, n);

    return n;
}

void TriggerDetector::highsOf (const float* left, const float* right, int n) noexcept
{
    const int d = stride;
    const float* inputs[2] = { left, right };
    const float g = highGain;
    float* const out = levels;

    // Channel by channel: x[i] - x[i-d], scaled, the louder kept.
    for (int c = 0; c < 2; ++c)
    {
        const float* const x = inputs[c];
        float* const keep = history[c];   // the `d` samples before x, oldest first
        const int head = std::min (n, d);
        int i = 0;

        for (; i < head; ++i)
        {
            const float y = std::abs (g * (x[i] - keep[i]));
            out[i] = c == 0 ? y : std::max (out[i], y);
        }

#if WOBBLOR_DETECTOR_SSE
        const __m128 sign = _mm_set1_ps (-0.0f);
        const __m128 gain = _mm_set1_ps (g);

        for (; i + 4 <= n; i += 4)
        {
            __m128 y =
                _mm_andnot_ps (sign, _mm_mul_ps (gain, _mm_sub_ps (_mm_loadu_ps (x + i), _mm_loadu_ps (x + i - d))));
            if (c != 0)
                y = _mm_max_ps (_mm_loadu_ps (out + i), y);
            _mm_storeu_ps (out + i, y);
        }
#endif

        for (; i < n; ++i)
        {
            const float y = std::abs (g * (x[i] - x[i - d]));
            out[i] = c == 0 ? y : std::max (out[i], y);
        }

        // The last `d` samples, for the next call.
        if (n >= d)
        {
            std::copy (x + n - d, x + n, keep);
        }
        else
        {
            std::copy (keep + n, keep + d, keep);
            std::copy (x, x + n, keep + d - n);
        }
    }
}

int TriggerDetector::lowsOf (const float* left, const float* right, int n) noexcept
{
    const auto f = lowPass;
    const float scale = 1.0f / (float) decimation;
    int numLevels = 0;

    for (int i = 0; i < n;)
    {
        const int take = std::min (decimation - groupFill, n - i);

        groupSum[0] += sumOf (left + i, take);
        groupSum[1] += sumOf (right + i, take);

        i += take;
        groupFill += take;

        if (groupFill < decimation)
            break;

        float out[2];
        for (int c = 0; c < 2; ++c)
        {
            // Transposed direct form II.
            auto& s = lowState[c];
            const float x = groupSum[c] * scale + kAntiDenormal;
            out[c] = f.b0 * x + s.s1;
            s.s1 = f.b1 * x - f.a1 * out[c] + s.s2;
            s.s2 = f.b2 * x - f.a2 * out[c];
            groupSum[c] = 0.0f;
        }

        groupFill = 0;
        levels[numLevels++] = std::max (std::abs (out[0]), std::abs (out[1]));
    }

    return numLevels;
}

int TriggerDetector::findHits (int numLevels, int spacing, int offset, int* hits, int found, int maxHits) noexcept
{
    const float rearm = threshold * kRearmRatio;

    // Piece by piece, each within one chunk: there the level, the larger of the window's
    // peak and the chunk's so far, only rises. So it can re-arm only at a piece's start,
    // and the first level at or above the threshold after that is the hit.
    for (int i = 0; i < numLevels;)
    {
        const int count = std::min (chunkLength - chunkFill, numLevels - i);
        const float before = std::max (windowPeak, currentChunk);
        const float pieceMax = maxOf (levels + i, count);

        if (! armed)
            armed = std::max (before, levels[i]) < rearm;

        if (armed && std::max (before, pieceMax) >= threshold)
        {
            int k = i;   // where the level reaches the threshold
            if (before < threshold)
                while (levels[k] < threshold)
                    ++k;

            // A crossing inside the hold belongs to the hit before: it disarms, but does
            // not fire late when the hold ends.
            armed = false;
            const long long at = now + offset + (long long) k * spacing;

            if (! hitBefore || at - lastHit >= holdSamples)
            {
                hitBefore = true;
                lastHit = at;

                if (found < maxHits)
                    hits[found++] = std::max (0, (int) (at - callStart));
            }
        }

        currentChunk = std::max (currentChunk, pieceMax);
        peak = std::max (peak, std::max (windowPeak, currentChunk));
        chunkFill += count;
        i += count;

        if (chunkFill >= chunkLength)
        {
            // A chunk is full: it enters the window, and the oldest leaves.
            chunkPeaks[chunkIndex] = currentChunk;
            chunkIndex = (chunkIndex + 1) % kChunks;
            currentChunk = 0.0f;
            chunkFill = 0;
            windowPeak = *std::max_element (std::begin (chunkPeaks), std::end (chunkPeaks));
        }
    }

    return found;
}

float TriggerDetector::takePeak() noexcept
{
    const float p = peak;
    peak = 0.0f;
    return p;
}

}   // namespace wobblor
