#include "ScopeTrace.h"
#include "PhaseWalker.h"
#include "SimdKernels.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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
// replaces low only when smaller, high only when larger.
void gather (const float* a, const float* b, int from, int to, float* g) noexcept
{
    if (to - from >= 8)
    {
        alignas (16) float r[4] = { g[0], g[1], g[2], g[3] };
        SimdKernels::chosen().extremes (a + from, b + from, to - from, r);
        g[0] = firstZero (r[0], g[0], a, from, to);
        g[1] = firstZero (r[1], g[1], a, from, to);
        g[2] = firstZero (r[2], g[2], b, from, to);
        g[3] = firstZero (r[3], g[3], b, from, to);
        return;
    }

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
    g[0] = lowA; g[1] = highA; g[2] = lowB; g[3] = highB;
}

} // namespace

void ScopeTrace::planSlow (ScopeWalk& w) noexcept
{
    const int cols = w.numColumns;
    const int n = w.numSamples;
    PhaseWalker walker (w.perSample);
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
                SimdKernels::chosen().fillRows (rows, g, 4, step.from, count);
            }
            else
            {
                const float sampled[] = { a[i], a[i], b[i], b[i] };
                SimdKernels::chosen().fillRows (rows, sampled, 4, step.from, count);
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
    SimdKernels::chosen().fillRows (rows, values, 2, 0, kMaxColumns);
    position.store (0.0, std::memory_order_relaxed);
}

}   // namespace wobblor
