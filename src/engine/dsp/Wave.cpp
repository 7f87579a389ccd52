#include "Wave.h"
#include "engine/core/EngineContext.h"

#include <algorithm>
#include <cmath>

namespace wobblor
{

namespace
{
    constexpr int kCycle = kFineTableSize;   // control x is in 1/32768 of a cycle
}

Wave::Wave (AudioNode& shared, WaveRecord& waveRecord)
    : AudioNode (shared), record (waveRecord)
{
}

float Wave::restValueOf (const float* fine, bool hasPoints) noexcept
{
    if (! hasPoints)
        return 0.0f;

    // The curve at x = 8191, snapped to the centre or a side when close to it, so that a
    // finished one-shot holds a clean value.
    const float v = fine[kFineTableSize - 4];

    if (std::abs (v) < 0.025f)  return 0.0f;
    if (v > 0.975f)             return 1.0f;
    if (v < -0.975f)            return -1.0f;

    return v;
}

void Wave::buildControlList (const WavePoints& points, Scratch& s)
{
    auto& controlX = s.controlX;
    auto& controlY = s.controlY;
    int controlCount = 0;

    for (int p = 0; p < kPointsPerWave; ++p)
    {
        const int m = points.type[p];

        if (m <= 0)
            continue;

        const int32_t x = 4 * points.x[p];
        const float y = 2.0f * points.y[p] - 1.0f;

        // Behind every entry of equal x, so equal positions keep their slot order.
        int pos = 0;

        while (pos < controlCount && controlX[pos] <= x)
            ++pos;

        for (int i = controlCount - 1; i >= pos; --i)
        {
            controlX[i + m] = controlX[i];
            controlY[i + m] = controlY[i];
        }

        for (int i = 0; i < m; ++i)
        {
            controlX[pos + i] = x;
            controlY[pos + i] = y;
        }

        controlCount += m;
    }

    s.controlCount = controlCount;
    s.hasPoints = controlCount > 0;

    if (controlCount == 0)
    {
        s.fine[0] = 0.0f;
        return;
    }

    const bool degenerate = controlCount == 1
                         || (controlCount == 2 && controlX[0] == controlX[1])
                         || (controlCount == 3 && controlX[0] == controlX[2]);

    if (degenerate)
    {
        // A constant: three entries at each end of the cycle.
        const float y0 = controlY[0];

        for (int i = 0; i < 6; ++i)
        {
            controlX[i] = i < 3 ? 0 : kCycle;
            controlY[i] = y0;
        }

        s.controlCount = 6;
    }
    else if (controlCount == 2)
    {
        const int32_t x0 = controlX[0], x1 = controlX[1];
        const float y0 = controlY[0], y1 = controlY[1];

        const int32_t xs[8] = { x1 - 2 * kCycle, x0 - kCycle, x1 - kCycle, x0, x1, x0 + kCycle, x1 + kCycle, x0 + 2 * kCycle };
        const float ys[8]   = { y1, y0, y1, y0, y1, y0, y1, y0 };

        std::copy (xs, xs + 8, controlX);
        std::copy (ys, ys + 8, controlY);
        s.controlCount = 8;
    }
    else
    {
        // Close the curve: the last three entries of the previous cycle in front, the
        // first three of the next cycle behind.
        const int n = controlCount;

        for (int i = n - 1; i >= 0; --i)
        {
            controlX[i + 3] = controlX[i];
            controlY[i + 3] = controlY[i];
        }

        for (int i = 0; i < 3; ++i)
        {
            controlX[i] = controlX[n + i] - kCycle;
            controlY[i] = controlY[n + i];
            controlX[n + 3 + i] = controlX[3 + i] + kCycle;
            controlY[n + 3 + i] = controlY[3 + i];
        }

        s.controlCount = n + 6;
    }
}

void Wave::renderFineTable (Scratch& scratch)
{
    float* const table = scratch.fine;
    const int controlCount = scratch.controlCount;
    const int32_t* const controlX = scratch.controlX;
    const float* const controlY = scratch.controlY;
    int j = 0;

    for (int s = 0; s + 3 < controlCount; ++s)
    {
        const int32_t x0 = controlX[s], x1 = controlX[s + 1], x2 = controlX[s + 2], x3 = controlX[s + 3];
        const float y0 = controlY[s], y1 = controlY[s + 1], y2 = controlY[s + 2], y3 = controlY[s + 3];

        if (x3 == x0)
            continue;

        if (x0 == x1 && x1 == x2 && y0 == y1 && y1 == y2)
        {
            // A tripled point: the spline is a straight line leaving it, and its cubic
            // parameter can be solved for each table position directly.
            const float d = (float) (x3 - x0) / 6.0f;

            if (j == 0 && d <= (float) -x0)
                continue;

            table[j++] = y0;

            if (j >= kFineTableSize)
                return;

            for (;;)
            {
                const float t = (float) (j - x0) / d;

                if (t >= 1.0f)
                    break;

                table[j++] = y0 + t * (y3 - y0) / 6.0f;

                if (j >= kFineTableSize)
                    return;
            }

            continue;
        }

        const int32_t maxSpan = std::max (std::max (x1 - x0, x2 - x1), x3 - x2);
        const float u = 1.0f / (float) maxSpan;

        const float ax3 = (float) (3 * x1 - 3 * x2 - x0 + x3) / 6.0f;
        const float ax2 = (float) (3 * x0 - 6 * x1 + 3 * x2) / 6.0f;
        const float ax1 = (float) (3 * x2 - 3 * x0) / 6.0f;
        const float ax0 = (float) (x0 + 4 * x1 + x2) / 6.0f;

        const float ay3 = (3.0f * y1 - y0 - 3.0f * y2 + y3) / 6.0f;
        const float ay2 = (3.0f * y0 - 6.0f * y1 + 3.0f * y2) / 6.0f;
        const float ay1 = (3.0f * y2 - 3.0f * y0) / 6.0f;
        const float ay0 = (y0 + 4.0f * y1 + y2) / 6.0f;

        // The parameter step is fine enough that x never skips a table position within
        // the segment; at most one value is written per step.
        for (float t = 0.0f; t <= 1.0f; t += u)
        {
            const float x = ((ax3 * t + ax2) * t + ax1) * t + ax0;

            if ((int) x >= j)
            {
                table[j++] = ((ay3 * t + ay2) * t + ay1) * t + ay0;

                if (j >= kFineTableSize)
                    return;
            }
        }
    }
}

void Wave::buildDerivedTables (const float* fine, float* levels) const
{
    for (int k = 0; k < 8192; ++k)
        levels[k] = (fine[4 * k] + fine[4 * k + 1] + fine[4 * k + 2] + fine[4 * k + 3]) * 0.25f;

    for (int level = 1; level < EngineContext::kNumLevels; ++level)
    {
        const float* const src = levels + context->levelStarts[level - 1];
        float* const dst = levels + context->levelStarts[level];
        const int n = 8192 >> level;

        for (int k = 0; k < n; ++k)
            dst[k] = (src[2 * k] + src[2 * k + 1]) * 0.5f;
    }
}

void Wave::showLevels (const float* levels)
{
    for (int k = 0; k < kDisplaySize; ++k)
        displayTable[k].store (levels[k], std::memory_order_relaxed);
}

void Wave::clearDisplayTable()
{
    for (auto& v : displayTable)
        v.store (0.0f, std::memory_order_relaxed);
}

}   // namespace wobblor
