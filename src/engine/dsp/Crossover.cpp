#include "Crossover.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
# include <emmintrin.h>
# define WOBBLOR_CROSSOVER_SSE 1
#else
# define WOBBLOR_CROSSOVER_SSE 0
#endif

namespace wobblor
{

namespace
{
// Below this a state is inaudible; zeroing it keeps a decay on silence from reaching
// the denormal range, where the arithmetic gets slow.
constexpr float kTiny = 1.0e-15f;

// At most this many samples go through the filters between two hand-overs to the
// output (each hand-over costs a step, see process()).
constexpr int kSegment = 128;

// Four lanes of floats, with the few lane moves the filters need.
// clang-format off
#if WOBBLOR_CROSSOVER_SSE
struct V
{
    __m128 v;
};

inline V load (const float* p) noexcept { return { _mm_load_ps (p) }; }
inline void store (float* p, V a) noexcept { _mm_store_ps (p, a.v); }
inline V zero() noexcept { return { _mm_setzero_ps() }; }
inline V operator+ (V a, V b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline V operator- (V a, V b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline V operator* (V a, V b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
// [a0 a1 b0 b1], [a2 a3 b2 b3], [a0 a1 b2 b3]
inline V lowHalves (V a, V b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
inline V highHalves (V a, V b) noexcept { return { _mm_movehl_ps (b.v, a.v) }; }
inline V lowThenHigh (V a, V b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }
// [l0 r0 l1 r1] from two samples of each channel.
inline V pairOf (const float* l, const float* r) noexcept
{
    const __m128 left = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (l));
    const __m128 right = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (r));
    return { _mm_unpacklo_ps (left, right) };
}
// [l0 r0 0 0] from one sample of each channel.
inline V oneOf (const float* l, const float* r) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (l), _mm_load_ss (r)) }; }
// [l0 r0 l1 r1] and [l2 r2 l3 r3] to [l0 l1 l2 l3] and [r0 r1 r2 r3].
inline void unpair (V a, V b, float* l, float* r) noexcept
{
    _mm_storeu_ps (l, _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)));
    _mm_storeu_ps (r, _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)));
}
#else
struct V
{
    float v[4];
};

inline V load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, V a) noexcept { std::copy (a.v, a.v + 4, p); }
inline V zero() noexcept { return {}; }
template <typename Op>
inline V each (V a, V b, Op op) noexcept { return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } }; }
inline V operator+ (V a, V b) noexcept { return each (a, b, [] (float x, float y) { return x + y; }); }
inline V operator- (V a, V b) noexcept { return each (a, b, [] (float x, float y) { return x - y; }); }
inline V operator* (V a, V b) noexcept { return each (a, b, [] (float x, float y) { return x * y; }); }
inline V lowHalves (V a, V b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
inline V highHalves (V a, V b) noexcept { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }
inline V lowThenHigh (V a, V b) noexcept { return { { a.v[0], a.v[1], b.v[2], b.v[3] } }; }
inline V pairOf (const float* l, const float* r) noexcept { return { { l[0], r[0], l[1], r[1] } }; }
inline V oneOf (const float* l, const float* r) noexcept { return { { l[0], r[0], 0.0f, 0.0f } }; }
inline void unpair (V a, V b, float* l, float* r) noexcept
{
    l[0] = a.v[0], l[1] = a.v[2], l[2] = b.v[0], l[3] = b.v[2];
    r[0] = a.v[1], r[1] = a.v[3], r[2] = b.v[1], r[3] = b.v[3];
}
#endif
// clang-format on

// Both sections, both channels: the first section in lanes 0-1, the second in 2-3.
struct Filters
{
    V a11, a12, a21, a22, b1, b2, q11, q12, q21, q22, r1, r2, twoDamping;
    V t1, t2;

    Filters (const Crossover::Coefficients& k, const float* s1, const float* s2) noexcept
        : t1 (load (s1)), t2 (load (s2))
    {
        use (k);
    }

    void use (const Crossover::Coefficients& k) noexcept
    {
        a11 = load (k.a11), a12 = load (k.a12), a21 = load (k.a21), a22 = load (k.a22);
        b1 = load (k.b1), b2 = load (k.b2);
        q11 = load (k.q11), q12 = load (k.q12), q21 = load (k.q21), q22 = load (k.q22);
        r1 = load (k.r1), r2 = load (k.r2);
        twoDamping = load (k.twoDamping);
    }

    void save (float* s1, float* s2) const noexcept
    {
        store (s1, t1);
        store (s2, t2);
    }

    // One sample in: each lane's low-pass and band-pass out.
    void one (V u, V& low, V& band) noexcept
    {
        const V n1 = (a11 * t1 + a12 * t2) + b1 * u;
        const V n2 = (a21 * t1 + a22 * t2) + b2 * u;
        low = t2 + n2;
        band = t1 + n1;
        t1 = n1;
        t2 = n2;
    }

    // Two samples in, u0 then u1: the states jump both at once, so the chain from one
    // state to the next is as long for two samples as for one.
    void two (V u0, V u1, V& low0, V& low1, V& band0, V& band1) noexcept
    {
        const V m1 = (a11 * t1 + a12 * t2) + b1 * u0;
        const V m2 = (a21 * t1 + a22 * t2) + b2 * u0;
        const V n1 = (q11 * t1 + q12 * t2) + (r1 * u0 + b1 * u1);
        const V n2 = (q21 * t1 + q22 * t2) + (r2 * u0 + b2 * u1);
        low0 = t2 + m2;
        low1 = m2 + n2;
        band0 = t1 + m1;
        band1 = m1 + n1;
        t1 = n1;
        t2 = n2;
    }

    // Undo a step in lanes 0-1 (the first section) or 2-3 (the second).
    void keepFirst (V old1, V old2) noexcept { t1 = lowThenHigh (old1, t1), t2 = lowThenHigh (old2, t2); }
    void keepSecond (V old1, V old2) noexcept { t1 = lowThenHigh (t1, old1), t2 = lowThenHigh (t2, old2); }
};
}   // namespace

float Crossover::hzOfValue (float v) noexcept
{
    return v <= 0.0f ? 0.0f : kMinHz * std::pow (kMaxHz / kMinHz, std::min (v, 1.0f));
}

float Crossover::valueOfHz (double hz) noexcept
{
    if (! (hz > 0.0))
        return 0.0f;

    const double range = (double) (kMaxHz / kMinHz);
    const double ratio = std::clamp (hz / kMinHz, 1.0, range);
    return std::max ((float) (std::log (ratio) / std::log (range)), 1.0e-6f);
}

Crossover::Crossover() noexcept
{
    prepare (sampleRate);
}

void Crossover::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    const double updates = std::max (1.0, kGlideSeconds * sampleRate / kUpdateInterval);
    maxRatioPerUpdate = (float) std::pow ((double) (kMaxHz / kMinHz), 1.0 / updates);
    reset (currentHz);
}

void Crossover::reset (float hz) noexcept
{
    std::fill (std::begin (t1), std::end (t1), 0.0f);
    std::fill (std::begin (t2), std::end (t2), 0.0f);
    untilUpdate = 0;
    currentHz = std::clamp (hz, kMinHz, kMaxHz);
    setCoefficients (currentHz);
}

void Crossover::setCoefficients (float hz) noexcept
{
    // The trapezoidal state-variable filter with Q = 1/sqrt 2 (Butterworth). With s its
    // integrators' states halved, one sample is s' = A s + b u, its low-pass is s2 + s2'
    // and its band-pass s1 + s1'.
    const double g = std::tan (3.141592653589793 * (double) hz / sampleRate);
    const double damping = std::sqrt (2.0);
    const double a1 = 1.0 / (1.0 + g * (g + damping));
    const double a2 = g * a1;
    const double a3 = g * a2;

    const double a[2][2] = { { 2.0 * a1 - 1.0, -2.0 * a2 }, { 2.0 * a2, 1.0 - 2.0 * a3 } };
    const double b[2] = { a2, a3 };
    const double q[2][2] = { { a[0][0] * a[0][0] + a[0][1] * a[1][0], a[0][0] * a[0][1] + a[0][1] * a[1][1] },
                             { a[1][0] * a[0][0] + a[1][1] * a[1][0], a[1][0] * a[0][1] + a[1][1] * a[1][1] } };
    const double r[2] = { a[0][0] * b[0] + a[0][1] * b[1], a[1][0] * b[0] + a[1][1] * b[1] };

    for (int lane = 0; lane < 4; ++lane)
    {
        k.a11[lane] = (float) a[0][0], k.a12[lane] = (float) a[0][1];
        k.a21[lane] = (float) a[1][0], k.a22[lane] = (float) a[1][1];
        k.b1[lane] = (float) b[0], k.b2[lane] = (float) b[1];
        k.q11[lane] = (float) q[0][0], k.q12[lane] = (float) q[0][1];
        k.q21[lane] = (float) q[1][0], k.q22[lane] = (float) q[1][1];
        k.r1[lane] = (float) r[0], k.r2[lane] = (float) r[1];
        k.twoDamping[lane] = (float) (2.0 * damping);
    }
}

bool Crossover::glideTowards (float target, int samples) noexcept
{
    const bool due = untilUpdate <= 0;
    untilUpdate -= samples;

    if (! due)
        return false;

    untilUpdate += kUpdateInterval;

    if (currentHz == target)
        return false;

    const float ratio = std::clamp (target / currentHz, 1.0f / maxRatioPerUpdate, maxRatioPerUpdate);
    currentHz = ratio == target / currentHz ? target : currentHz * ratio;
    setCoefficients (currentHz);
    return true;
}

void Crossover::process (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, float hz) noexcept
{
    const float target = std::clamp (hz, kMinHz, kMaxHz);
    int at = 0;

    // An odd sample first, one section after the other, so the rest goes two at a time.
    if (numSamples % 2 != 0)
    {
        glideTowards (target, 1);
        Filters f (k, t1, t2);
        const V old1 = f.t1, old2 = f.t2;
        const V x = oneOf (left, right);
        V low, band, low2, band2;
        f.one (x, low, band);
        f.keepSecond (old1, old2);
        const V old1b = f.t1, old2b = f.t2;
        f.one (lowHalves (zero(), low), low2, band2);
        f.keepFirst (old1b, old2b);
        f.save (t1, t2);

        alignas (16) float ap[4], lows[4];
        store (ap, x - f.twoDamping * band);
        store (lows, low2);
        lowLeft[0] = lows[2], lowRight[0] = lows[3];
        left[0] = ap[0] - lows[2], right[0] = ap[1] - lows[3];
        at = 1;
    }

    // Two samples at a time, the second section four samples behind the first: it filters
    // the first section's low-pass of the pair before last, so neither section waits for
    // the other. The first two pairs of a segment run the first section alone and two
    // more steps run the second section alone; the high band is the first section's
    // all-pass minus the low band, once both are known.
    constexpr int kLag = 4;
    alignas (16) float allPass[2 * kSegment];
    alignas (16) float lows[2 * kSegment];

    Filters f (k, t1, t2);

    while (at < numSamples)
    {
        const int count = std::min (kSegment, numSamples - at);
        float* const l = left + at;
        float* const r = right + at;
        // The first section's low-passes of the last two pairs, oldest first.
        V queue[kLag / 2] = {};
        int head = 0;

        // One pair: the first section on samples i, i + 1 and the second on the first's
        // low-passes of i - 4, i - 3, each only where it has them.
        auto step = [&] (int i, auto firstRuns, auto secondRuns) noexcept {
            constexpr bool first = decltype (firstRuns)::value;
            constexpr bool second = decltype (secondRuns)::value;

            if (first && glideTowards (target, 2))
                f.use (k);

            const V before1 = f.t1, before2 = f.t2;
            const V x = first ? pairOf (l + i, r + i) : zero();
            V low0, low1, band0, band1;
            const V older = queue[head];
            f.two (lowHalves (x, older), highHalves (x, older), low0, low1, band0, band1);

            if constexpr (! second)
                f.keepSecond (before1, before2);
            if constexpr (! first)
                f.keepFirst (before1, before2);

            if constexpr (first)
                store (allPass + 2 * i, x - f.twoDamping * lowHalves (band0, band1));
            if constexpr (second)
                store (lows + 2 * (i - kLag), highHalves (low0, low1));

            queue[head] = lowHalves (low0, low1);
            head = (head + 1) % (kLag / 2);
        };

        using Yes = std::true_type;
        using No = std::false_type;
        int pair = 0;

        for (; pair < std::min (count, kLag); pair += 2)
            step (pair, Yes {}, No {});
        for (; pair < count; pair += 2)
            step (pair, Yes {}, Yes {});
        for (; pair < kLag; pair += 2)
            step (pair, No {}, No {});
        for (; pair <= count + kLag - 2; pair += 2)
            step (pair, No {}, Yes {});

        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const V ap0 = load (allPass + 2 * i), ap1 = load (allPass + 2 * i + 4);
            const V low0 = load (lows + 2 * i), low1 = load (lows + 2 * i + 4);
            unpair (low0, low1, lowLeft + at + i, lowRight + at + i);
            unpair (ap0 - low0, ap1 - low1, l + i, r + i);
        }

        for (; i < count; ++i)
        {
            lowLeft[at + i] = lows[2 * i];
            lowRight[at + i] = lows[2 * i + 1];
            l[i] = allPass[2 * i] - lows[2 * i];
            r[i] = allPass[2 * i + 1] - lows[2 * i + 1];
        }

        at += count;
    }

    f.save (t1, t2);

    for (auto* state : { t1, t2 })
        for (int lane = 0; lane < 4; ++lane)
            if (std::abs (state[lane]) < kTiny)
                state[lane] = 0.0f;
}

}   // namespace wobblor
