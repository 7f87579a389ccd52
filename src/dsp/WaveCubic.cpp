/*
 * Rebuilds the base tables first, then fills the cubic tables with 32 Catmull-Rom points per level
 * sample, treating each level as one periodic cycle.
 */
#include "WaveCubic.h"
#include "../core/EngineContext.h"

void WaveCubic::buildDerivedTables()
{
    Wave::buildDerivedTables();

    // Every level, taken as periodic, oversampled 32 times by Catmull-Rom segments, so the
    // oscillator reads the nearest entry and never interpolates per sample.
    double fractions[kCubicOversampling];

    // These are k / 32, so entry 16 lies halfway to the next sample.
    for (int k = 0; k < kCubicOversampling; ++k)
        fractions[k] = k * 0.03125;

    const float* const levels = record.levelTables.target;
    float* const cubic = record.cubicTables.target;

    for (int level = 0; level < EngineContext::kNumLevels; ++level)
    {
        const int start = context->levelStarts[level];
        // Each level halves the last: level 0 has 8192 samples and level 3 has 1024, so the mask
        // wraps only because n stays a power of two.
        const int n = 8192 >> level;
        const int mask = n - 1;
        const float* const src = levels + start;

        for (int s = 0; s < n; ++s)
        {
            // Masking wraps the neighbours: at s = 0, a is the last sample; at s = n - 1, c and d
            // are the first two.
            const double a = src[(s - 1) & mask];
            const double b = src[s];
            const double c = src[(s + 1) & mask];
            const double d = src[(s + 2) & mask];

            const double c1 = (c - a) * 0.5;
            const double c2 = a - 2.5 * b + 2.0 * c - 0.5 * d;
            const double c3 = 0.5 * (d - a) + 1.5 * (b - c);

            float* const out = cubic + kCubicOversampling * (start + s);

            for (int k = 0; k < kCubicOversampling; ++k)
            {
                const double f = fractions[k];
                out[k] = (float) (((c3 * f + c2) * f + c1) * f + b);
            }
        }
    }
}
