#include "ScopeTrace.h"
#include "../core/EngineContext.h"
#include "../core/EngineModel.h"

#include <cmath>

ScopeTrace::ScopeTrace (AudioNode& shared) noexcept
    : AudioNode (shared), zoom (model->scopeZoom)
{
    reset();
}

void ScopeTrace::reset() noexcept
{
    for (int i = 0; i < kMaxColumns; ++i)
    {
        minimum[i].store (restLevel, std::memory_order_relaxed);
        maximum[i].store (restLevel, std::memory_order_relaxed);
    }

    position.store (0.0, std::memory_order_relaxed);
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

void ScopeTrace::feed (const float* samples, int n) noexcept
{
    if (n <= 0)
        return;

    const int cols = columns.load (std::memory_order_relaxed);

    // Columns advanced per sample. The seconds per column are taken in single precision.
    const float secondsPerColumn = 1.0f / frequency / (float) cols;
    const double b = 1.0 / ((double) secondsPerColumn * context->sampleRate);

    // A frequency of 0 gives b = 0 (everything lands in one column); nonsense gives up.
    if (! (b >= 0.0) || ! std::isfinite (b))
        return;

    if (b < 1.0)
        feedSlow (samples, n, cols, b);
    else
        feedFast (samples, n, cols, b);
}

void ScopeTrace::feedSlow (const float* samples, int n, int cols, double b) noexcept
{
    double pos = position.load (std::memory_order_relaxed);
    int last = lastColumn;
    float low = gatherMin;
    float high = gatherMax;
    int c = (int) pos < cols - 1 ? (int) pos : cols - 1;

    for (int i = 0; i < n; ++i)
    {
        const float s = samples[i];

        if (c != last)
        {
            // Entering a column: it receives what was gathered since the previous one.
            minimum[c].store (low, std::memory_order_relaxed);
            maximum[c].store (high, std::memory_order_relaxed);
            last = c;
            low = high = s;
        }
        else
        {
            // low <= high, so testing both is the same as "else if"; without the
            // branch, noise costs no mispredictions.
            low = s < low ? s : low;
            high = s > high ? s : high;
        }

        pos += b;
        c = (int) pos;

        if (c >= cols)
        {
            last = -1;
            pos -= cols;
            c = (int) pos;
        }
    }

    position.store (pos, std::memory_order_relaxed);
    lastColumn = last;
    gatherMin = low;
    gatherMax = high;
}

void ScopeTrace::feedFast (const float* samples, int n, int cols, double b) noexcept
{
    double pos = position.load (std::memory_order_relaxed);
    int last = lastColumn;
    float low = gatherMin;
    float high = gatherMax;
    int first = 0;

    // Samples that later samples of this segment would overwrite are skipped, so a
    // segment never costs more than cols + 2 samples.
    if ((double) n * b >= (double) (cols + 1))
    {
        const int d = (int) ((double) cols / b) + 2;

        if (d < n)
        {
            pos = std::fmod (pos + (double) (n - d) * b, (double) cols);
            last = (int) pos - 1;
            first = n - d;
        }
    }

    int c = (int) pos < cols - 1 ? (int) pos : cols - 1;

    for (int i = first; i < n; ++i)
    {
        const float s = samples[i];

        if (c > last)
            fill (last + 1, c, low, high);

        last = c;
        low = high = s;
        pos += b;

        // Compared before truncating: at absurd rates pos may be far beyond int's range.
        if (pos >= (double) cols)
        {
            fill (c + 1, cols - 1, s, s);
            last = -1;
            pos -= cols;

            // Only when one sample spans more than a whole row.
            if (pos >= (double) cols)
                pos = std::fmod (pos, (double) cols);
        }

        c = (int) pos;
    }

    position.store (pos, std::memory_order_relaxed);
    lastColumn = last;
    gatherMin = low;
    gatherMax = high;
}

void ScopeTrace::fill (int from, int to, float low, float high) noexcept
{
    for (int i = from; i <= to; ++i)
    {
        minimum[i].store (low, std::memory_order_relaxed);
        maximum[i].store (high, std::memory_order_relaxed);
    }
}
