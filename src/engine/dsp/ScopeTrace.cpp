#include "ScopeTrace.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

namespace wobblor
{

static_assert (ScopeWalk::kMaxSteps >= 2 * (ScopeTrace::kMaxColumns + 2), "a fast walk writes two runs per sample");

ScopeTrace::ScopeTrace (AudioNode& shared) noexcept
    : AudioNode (shared), zoom (model->scopeZoom)
{
    reset();
}

void ScopeTrace::setColumns (int newColumns) noexcept
{
    // The rows are fixed arrays; a longer time axis would write past them.
    const int n = newColumns < 1 ? 1 : (newColumns > kMaxColumns ? kMaxColumns : newColumns);
    requestedColumns.store (n, std::memory_order_relaxed);
}

void ScopeTrace::applyRequestedColumns() noexcept
{
    const int n = requestedColumns.load (std::memory_order_relaxed);

    if (n == columns.load (std::memory_order_relaxed))
        return;

    columns.store (n, std::memory_order_relaxed);
    reset();

    // A column gathered under the old length may lie past the new end.
    if (lastColumn >= n)
        lastColumn = -1;
}

void ScopeTrace::startSegment (double phase, float oscillatorFrequency) noexcept
{
    const int cols = columns.load (std::memory_order_relaxed);

    // The oscillator's wrap may leave a hair below 0 just before the cycle's end.
    double p = phase >= 0.0 ? phase : 0.0;
    double pos = (double) cols * p;

    if (! (pos < (double) cols))
        pos = 0.0;

    position.store (pos, std::memory_order_relaxed);
    frequency = oscillatorFrequency;
}

double ScopeTrace::columnsPerSample (int cols) const noexcept
{
    // The seconds per column are taken in single precision.
    const float secondsPerColumn = 1.0f / frequency / (float) cols;
    return 1.0 / ((double) secondsPerColumn * context->sampleRate);
}

void ScopeTrace::feed (const float* samples, int n) noexcept
{
    while (n > 0)
    {
        const int covered = plan (scratch, n);

        if (covered <= 0)
            return;

        apply (scratch, samples);
        samples += covered;
        n -= covered;
    }
}

int ScopeTrace::plan (ScopeWalk& walk, int n) const noexcept
{
    walk.valid = false;

    if (n <= 0)
        return 0;

    const int cols = columns.load (std::memory_order_relaxed);
    const double b = columnsPerSample (cols);

    // A frequency of 0 gives b = 0 (everything lands in one column); nonsense gives up.
    if (! (b >= 0.0) || ! std::isfinite (b))
        return 0;

    walk.fast = b >= 1.0;

    // Below one column per sample the walk holds one step per sample at most, so long
    // segments go in pieces; they continue exactly where the previous piece stopped.
    if (! walk.fast && n > ScopeWalk::kMaxSlowSamples)
        n = ScopeWalk::kMaxSlowSamples;

    walk.startPosition = position.load (std::memory_order_relaxed);
    walk.startLastColumn = lastColumn;
    walk.perSample = b;
    walk.frequency = frequency;
    walk.sampleRate = context->sampleRate;
    walk.numColumns = cols;
    walk.numSamples = n;

    if (walk.fast)
        planFast (walk);
    else
        planSlow (walk);

    walk.valid = true;
    return n;
}

bool ScopeTrace::canApply (const ScopeWalk& walk, int n) const noexcept
{
    return walk.matches (position.load (std::memory_order_relaxed), lastColumn, frequency, context->sampleRate,
                         columns.load (std::memory_order_relaxed), n);
}

namespace
{
// Moves `pos` on by b per sample, exactly as adding b one sample at a time does, until
// it reaches `boundary` or `maxSteps` samples have gone by. Returns the samples taken.
//
// While pos stays inside one binade [2^e, 2^(e+1)), every double there is a multiple of
// its spacing u, so pos + b always rounds to pos + r, where r is b rounded to a multiple
// of u (on a tie, to the even neighbour, which stays constant once pos is even). Runs of
// samples inside a binade are then one multiply and one add, exact because the result is
// again a double of that binade; only the step that leaves it is taken on its own.
class Walker
{
public:
    explicit Walker (double step) noexcept : b (step), inverse (step > 0.0 ? 1.0 / step : 0.0) {}

    int advance (double& pos, double boundary, int maxSteps) noexcept
    {
        int steps = 0;

        for (;;)
        {
            steps += jump (pos, boundary, maxSteps - steps);

            if (steps == maxSteps)
                return steps;

            pos += b;
            ++steps;

            if (pos >= boundary || steps == maxSteps)
                return steps;
        }
    }

private:
    // Takes as many samples as certainly stay below the boundary and inside pos's binade.
    int jump (double& pos, double boundary, int left) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &pos, sizeof bits);
        const int exponent = (int) (bits >> 52);   // pos is never negative

        if (exponent == 0 || exponent >= 0x7ff || left <= 0)
            return 0;

        if (exponent != rExponent)
            rounded (exponent);

        // On a tie an odd pos rounds the other way once; the plain step evens it.
        if (tie && (bits & 1) != 0)
            return 0;

        // Too small to move pos at all: it stays where it is for good.
        if (r == 0.0)
            return left;

        const double limit = boundary < top ? boundary : top;
        const double estimate = (limit - pos) * inverse;
        int j = estimate >= (double) left ? left : (int) estimate;

        // Only steps that land below the limit are certain to stay inside the binade.
        while (j > 0 && ! (pos + (double) j * r < limit))
            --j;

        if (j > 0)
            pos += (double) j * r;

        return j;
    }

    // The rounded step of the binade with this exponent field.
    void rounded (int exponent) noexcept
    {
        rExponent = exponent;
        top = power (exponent - 1022);
        const double u = power (exponent - 1075);
        const double q = b / u;
        tie = false;

        if (! (q < 4503599627370496.0))
        {
            // b is a multiple of u: no rounding at all (and usually beyond the binade).
            r = b;
            return;
        }

        const auto m = (std::int64_t) q;
        const double fraction = q - (double) m;

        if (fraction < 0.5)
            r = (double) m * u;
        else if (fraction > 0.5)
            r = (double) (m + 1) * u;
        else
        {
            tie = true;
            r = (double) ((m & 1) == 0 ? m : m + 1) * u;
        }
    }

    // 2^e for the exponents a double's spacing can take, subnormal ones included.
    static double power (int e) noexcept
    {
        if (e < -1022)
            return std::ldexp (1.0, e);

        const auto bits = (std::uint64_t) (e + 1023) << 52;
        double v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    const double b;
    const double inverse;
    int rExponent = -1;
    double top = 0.0, r = 0.0;
    bool tie = false;
};

#if defined (__SSE2__)
// minps (x, acc) is x < acc ? x : acc and maxps (x, acc) is x > acc ? x : acc: the same
// choice as one sample at a time. Each lane gathers its own samples from the starting
// values, and the lanes are folded at the end. Needs at least 8 samples; the last few
// go in one more pass that overlaps the previous one, as taking a sample twice changes
// neither extreme. The four extremes travel in one register, { lowA, highA, lowB, highB }.
inline __m128 lowest (__m128 v) noexcept
{
    v = _mm_min_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)));
    return _mm_min_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
}

inline __m128 highest (__m128 v) noexcept
{
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)));
    return _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
}

inline __m128 combine (__m128 lowA, __m128 highA, __m128 lowB, __m128 highB) noexcept
{
    return _mm_movelh_ps (_mm_unpacklo_ps (lowA, highA), _mm_unpacklo_ps (lowB, highB));
}

__m128 gatherLanes4 (const float* a, const float* b, int i, int to, __m128 start) noexcept
{
    __m128 la = _mm_shuffle_ps (start, start, 0x00), ha = _mm_shuffle_ps (start, start, 0x55);
    __m128 lb = _mm_shuffle_ps (start, start, 0xaa), hb = _mm_shuffle_ps (start, start, 0xff);
    __m128 la1 = la, ha1 = ha, lb1 = lb, hb1 = hb;

    for (; i + 8 <= to; i += 8)
    {
        const __m128 x = _mm_loadu_ps (a + i), x1 = _mm_loadu_ps (a + i + 4);
        const __m128 y = _mm_loadu_ps (b + i), y1 = _mm_loadu_ps (b + i + 4);
        la = _mm_min_ps (x, la);   ha = _mm_max_ps (x, ha);
        lb = _mm_min_ps (y, lb);   hb = _mm_max_ps (y, hb);
        la1 = _mm_min_ps (x1, la1); ha1 = _mm_max_ps (x1, ha1);
        lb1 = _mm_min_ps (y1, lb1); hb1 = _mm_max_ps (y1, hb1);
    }

    if (i < to)
    {
        const __m128 x = _mm_loadu_ps (a + to - 8), x1 = _mm_loadu_ps (a + to - 4);
        const __m128 y = _mm_loadu_ps (b + to - 8), y1 = _mm_loadu_ps (b + to - 4);
        la = _mm_min_ps (x, la);   ha = _mm_max_ps (x, ha);
        lb = _mm_min_ps (y, lb);   hb = _mm_max_ps (y, hb);
        la1 = _mm_min_ps (x1, la1); ha1 = _mm_max_ps (x1, ha1);
        lb1 = _mm_min_ps (y1, lb1); hb1 = _mm_max_ps (y1, hb1);
    }

    return combine (lowest (_mm_min_ps (la, la1)), highest (_mm_max_ps (ha, ha1)),
                    lowest (_mm_min_ps (lb, lb1)), highest (_mm_max_ps (hb, hb1)));
}

 #if defined (__x86_64__) && defined (__GNUC__)
  #define WOBBLOR_SCOPE_AVX2 1

__attribute__ ((target ("avx2"))) __m128 gatherLanes8 (const float* a, const float* b, int i, int to, __m128 start) noexcept
{
    __m256 la = _mm256_broadcastss_ps (start);
    __m256 ha = _mm256_broadcastss_ps (_mm_shuffle_ps (start, start, 0x55));
    __m256 lb = _mm256_broadcastss_ps (_mm_shuffle_ps (start, start, 0xaa));
    __m256 hb = _mm256_broadcastss_ps (_mm_shuffle_ps (start, start, 0xff));

    for (; i + 8 <= to; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (a + i);
        const __m256 y = _mm256_loadu_ps (b + i);
        la = _mm256_min_ps (x, la);
        ha = _mm256_max_ps (x, ha);
        lb = _mm256_min_ps (y, lb);
        hb = _mm256_max_ps (y, hb);
    }

    if (i < to)
    {
        const __m256 x = _mm256_loadu_ps (a + to - 8);
        const __m256 y = _mm256_loadu_ps (b + to - 8);
        la = _mm256_min_ps (x, la);
        ha = _mm256_max_ps (x, ha);
        lb = _mm256_min_ps (y, lb);
        hb = _mm256_max_ps (y, hb);
    }

    return combine (lowest (_mm_min_ps (_mm256_castps256_ps128 (la), _mm256_extractf128_ps (la, 1))),
                    highest (_mm_max_ps (_mm256_castps256_ps128 (ha), _mm256_extractf128_ps (ha, 1))),
                    lowest (_mm_min_ps (_mm256_castps256_ps128 (lb), _mm256_extractf128_ps (lb, 1))),
                    highest (_mm_max_ps (_mm256_castps256_ps128 (hb), _mm256_extractf128_ps (hb, 1))));
}

// Decided once when the library loads, never on the audio thread.
const bool hasAvx2 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
const bool hasAvx512 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx512f") != 0; }();
 #endif
#endif

// Out of order, only a zero can come out differently: +0 and -0 compare equal, and one
// sample at a time keeps the first zero met, the starting value included.
inline float firstZero (float gathered, float start, const float* s, int from, int to) noexcept
{
    if (gathered != 0.0f)
        return gathered;

    if (start == 0.0f)
        return start;

    for (int k = from; k < to; ++k)
        if (s[k] == 0.0f)
            return s[k];

    return gathered;
}

// The extremes of two traces, g = { lowA, highA, lowB, highB }, gathered further over
// a[from..to) and b[from..to), exactly as one sample after the other does: a sample
// replaces low only when smaller, high only when larger. g is 16-byte aligned and, for
// the vector path, last written whole (a partial write would stall the whole read).
void gather (const float* a, const float* b, int from, int to, float* g) noexcept
{
#if defined (__SSE2__)
    if (to - from >= 8)
    {
        const __m128 start = _mm_load_ps (g);
 #if defined (WOBBLOR_SCOPE_AVX2)
        const __m128 r = hasAvx2 ? gatherLanes8 (a, b, from, to, start) : gatherLanes4 (a, b, from, to, start);
 #else
        const __m128 r = gatherLanes4 (a, b, from, to, start);
 #endif

        if (_mm_movemask_ps (_mm_cmpeq_ps (r, _mm_setzero_ps())) == 0)
        {
            _mm_store_ps (g, r);
            return;
        }

        alignas (16) float out[4];
        _mm_store_ps (out, r);
        g[0] = firstZero (out[0], g[0], a, from, to);
        g[1] = firstZero (out[1], g[1], a, from, to);
        g[2] = firstZero (out[2], g[2], b, from, to);
        g[3] = firstZero (out[3], g[3], b, from, to);
        return;
    }
#endif

    for (int i = from; i < to; ++i)
    {
        const float x = a[i], y = b[i];
        g[0] = x < g[0] ? x : g[0];
        g[1] = x > g[1] ? x : g[1];
        g[2] = y < g[2] ? y : g[2];
        g[3] = y > g[3] ? y : g[3];
    }
}

// Starts the extremes of both traces afresh.
inline void restart (float* g, float lowA, float highA, float lowB, float highB) noexcept
{
#if defined (__SSE2__)
    _mm_store_ps (g, _mm_setr_ps (lowA, highA, lowB, highB));
#else
    g[0] = lowA; g[1] = highA; g[2] = lowB; g[3] = highB;
#endif
}

// Writes value into p[from..from + count), a Vector at a time; count is at least one
// Vector. Runs are a few dozen columns, rewritten every block at fast rates: the last few
// columns go in one more store overlapping the previous one. The rows start on 64 bytes,
// so the stores between the first and the last are aligned and none straddles two cache
// lines. Each lane is a copy of the value: adding it to zeros would turn -0 into +0.
template <typename Vector, std::size_t... lane>
__attribute__ ((always_inline)) inline void fillRowWith (float* p, float value, int from, int count,
                                                         std::index_sequence<lane...>) noexcept
{
    constexpr int width = (int) sizeof... (lane);
    const Vector v { ((void) lane, value)... };
    const int last = from + count - width;

    std::memcpy (p + from, &v, sizeof v);

    for (int i = (from + width) & -width; i < last; i += width)
        std::memcpy (p + i, &v, sizeof v);

    std::memcpy (p + last, &v, sizeof v);
}

// Writes values[r] into rows[r][from..from + count) for each of the rows.
template <typename Vector>
__attribute__ ((always_inline)) inline void fillRowsWith (float* const* rows, const float* values, int numRows,
                                                          int from, int count) noexcept
{
    for (int r = 0; r < numRows; ++r)
        fillRowWith<Vector> (rows[r], values[r], from, count, std::make_index_sequence<sizeof (Vector) / sizeof (float)>());
}

using Floats4 = float __attribute__ ((vector_size (16)));

#if defined (WOBBLOR_SCOPE_AVX2)
using Floats8 = float __attribute__ ((vector_size (32)));
using Floats16 = float __attribute__ ((vector_size (64)));

__attribute__ ((target ("avx2"))) void fillRows8 (float* const* rows, const float* values, int numRows, int from, int count) noexcept
{
    fillRowsWith<Floats8> (rows, values, numRows, from, count);
}

__attribute__ ((target ("avx512f"))) void fillRows16 (float* const* rows, const float* values, int numRows, int from, int count) noexcept
{
    fillRowsWith<Floats16> (rows, values, numRows, from, count);
}
#endif

void fillRows (float* const* rows, const float* values, int numRows, int from, int count) noexcept
{
#if defined (WOBBLOR_SCOPE_AVX2)
    if (count >= 16 && hasAvx512)
        return fillRows16 (rows, values, numRows, from, count);

    if (count >= 8 && hasAvx2)
        return fillRows8 (rows, values, numRows, from, count);
#endif
    if (count >= 4)
        return fillRowsWith<Floats4> (rows, values, numRows, from, count);

    for (int r = 0; r < numRows; ++r)
        for (int i = from; i < from + count; ++i)
            rows[r][i] = values[r];
}
} // namespace

void ScopeTrace::planSlow (ScopeWalk& w) noexcept
{
    const int cols = w.numColumns;
    const int n = w.numSamples;
    Walker walker (w.perSample);
    double pos = w.startPosition;
    int last = w.startLastColumn;
    int c = (int) pos < cols - 1 ? (int) pos : cols - 1;
    int count = 0;
    int i = 0;

    while (i < n)
    {
        // Entering a column: it receives what was gathered since the previous one.
        if (c != last)
        {
            w.steps[count++] = { i, c, c };
            last = c;
        }

        i += walker.advance (pos, (double) c + 1.0, n - i);
        c = (int) pos;

        if (c >= cols)
        {
            last = -1;
            pos -= cols;
            c = (int) pos;
        }
    }

    w.firstStep = 0;
    w.numSteps = count;
    w.endPosition = pos;
    w.endLastColumn = last;
}

ScopeTrace::Skip ScopeTrace::skipOverwritten (int n, double b, int cols, double pos, int last) noexcept
{
    Skip skip { 0, pos, last };

    if ((double) n * b >= (double) (cols + 1))
    {
        const int d = (int) ((double) cols / b) + 2;

        if (d < n)
        {
            skip.position = std::fmod (pos + (double) (n - d) * b, (double) cols);
            skip.lastColumn = (int) skip.position - 1;
            skip.first = n - d;
        }
    }

    return skip;
}

void ScopeTrace::planFast (ScopeWalk& w) noexcept
{
    const int cols = w.numColumns;
    const int n = w.numSamples;
    const double b = w.perSample;
    const auto skip = skipOverwritten (n, b, cols, w.startPosition, w.startLastColumn);
    double pos = skip.position;
    int last = skip.lastColumn;
    const int first = skip.first;
    int count = 0;

    int c = (int) pos < cols - 1 ? (int) pos : cols - 1;

    for (int i = first; i < n; ++i)
    {
        // The columns passed since the previous sample hold that sample; the first
        // sample passes on what was gathered before the segment.
        if (c > last)
            w.steps[count++] = { i == first ? -1 : i - 1, last + 1, c };

        last = c;
        pos += b;

        // Compared before truncating: at absurd rates pos may be far beyond int's range.
        if (pos >= (double) cols)
        {
            if (c + 1 <= cols - 1)
                w.steps[count++] = { i, c + 1, cols - 1 };

            last = -1;
            pos -= cols;

            // Only when one sample spans more than a whole row.
            if (pos >= (double) cols)
                pos = std::fmod (pos, (double) cols);
        }

        c = (int) pos;
    }

    // The runs follow each other around the row without a gap, so when they add up to
    // more than a row, the first columns written are written again later in the same
    // segment: only the last row's worth needs writing.
    int excess = -cols;
    for (int k = 0; k < count; ++k)
        excess += w.steps[k].to - w.steps[k].from + 1;

    int firstStep = 0;
    while (excess > 0 && firstStep < count)
    {
        auto& step = w.steps[firstStep];
        const int length = step.to - step.from + 1;

        if (length <= excess)
        {
            excess -= length;
            ++firstStep;
        }
        else
        {
            step.from += excess;
            excess = 0;
        }
    }

    w.firstStep = firstStep;
    w.numSteps = count;
    w.endPosition = pos;
    w.endLastColumn = last;
}

void ScopeTrace::apply (const ScopeWalk& w, const float* samples) noexcept
{
    // The same trace twice: both halves compute and write the same values.
    applyPair (w, *this, samples, *this, samples);
}

void ScopeTrace::applyPair (const ScopeWalk& w, ScopeTrace& ta, const float* a, ScopeTrace& tb, const float* b) noexcept
{
    const int n = w.numSamples;
    alignas (16) float g[4];
    restart (g, ta.gatherMin, ta.gatherMax, tb.gatherMin, tb.gatherMax);

    if (w.fast)
    {
        float* const rows[] = { ta.minimum, ta.maximum, tb.minimum, tb.maximum };

        for (int k = w.firstStep; k < w.numSteps; ++k)
        {
            const auto& step = w.steps[k];
            const int i = step.sample;
            const int count = step.to - step.from + 1;

            if (i < 0)
            {
                fillRows (rows, g, 4, step.from, count);
            }
            else
            {
                const float sampled[] = { a[i], a[i], b[i], b[i] };
                fillRows (rows, sampled, 4, step.from, count);
            }
        }

        restart (g, a[n - 1], a[n - 1], b[n - 1], b[n - 1]);
    }
    else
    {
        int next = 0;

        for (int k = 0; k < w.numSteps; ++k)
        {
            const int i = w.steps[k].sample;
            const int c = w.steps[k].from;
            gather (a, b, next, i, g);
            ta.minimum[c] = g[0];
            ta.maximum[c] = g[1];
            tb.minimum[c] = g[2];
            tb.maximum[c] = g[3];
            restart (g, a[i], a[i], b[i], b[i]);
            next = i + 1;
        }

        gather (a, b, next, n, g);
    }

    for (auto* t : { &ta, &tb })
    {
        t->position.store (w.endPosition, std::memory_order_relaxed);
        t->lastColumn = w.endLastColumn;
    }

    ta.gatherMin = g[0];
    ta.gatherMax = g[1];
    tb.gatherMin = g[2];
    tb.gatherMax = g[3];
}

void ScopeTrace::reset() noexcept
{
    float* const rows[] = { minimum, maximum };
    const float values[] = { restLevel, restLevel };
    fillRows (rows, values, 2, 0, kMaxColumns);
    position.store (0.0, std::memory_order_relaxed);
}

}   // namespace wobblor
