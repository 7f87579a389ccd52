/*
 * Builds the 32-times oversampled Catmull-Rom entries of a level and keeps them in two slots of
 * one buffer, one for level 0 and one for whichever other level was read last; a slot is rebuilt
 * only when its wave, that wave's generation or its level changes.
 */
#include "WaveCubic.h"

namespace wobblor
{

void WaveCubic::buildOversampled (const float* level, int n, float* out) noexcept
{
    // The table entry is computed in double precision and rounded once; the oscillator
    // has always read exactly these values.
    double fractions[kCubicOversampling];

    for (int k = 0; k < kCubicOversampling; ++k)
        fractions[k] = k * 0.03125;

    // n must be a power of two: the mask wraps the neighbours, so at s = 0 the previous sample is
    // level[n - 1].
    const int mask = n - 1;

    for (int s = 0; s < n; ++s)
    {
        const double a = level[(s - 1) & mask];
        const double b = level[s];
        const double c = level[(s + 1) & mask];
        const double d = level[(s + 2) & mask];

        // At f = 0 the segment gives b and at f = 1 it gives c, so neighbouring segments join.
        const double c1 = (c - a) * 0.5;
        const double c2 = a - 2.5 * b + 2.0 * c - 0.5 * d;
        const double c3 = 0.5 * (d - a) + 1.5 * (b - c);

        float* const entry = out + kCubicOversampling * s;

        for (int k = 0; k < kCubicOversampling; ++k)
        {
            const double f = fractions[k];
            entry[k] = (float) (((c3 * f + c2) * f + c1) * f + b);
        }
    }
}

namespace
{
constexpr int kLevelZeroEntries = kCubicOversampling * 8192;
constexpr int kOtherLevelEntries = kCubicOversampling * 4096;
}

WaveCubic::Cache::Cache()
    : storage (new float[kLevelZeroEntries + kOtherLevelEntries]())
{
    levelZero.data = storage.get();
    otherLevel.data = storage.get() + kLevelZeroEntries;
}

const float* WaveCubic::Cache::entries (const WaveRecord& wave, const int* levelStarts, int level) noexcept
{
    auto& slot = level == 0 ? levelZero : otherLevel;

    if (slot.wave != &wave || slot.generation != wave.generation() || slot.level != level)
    {
        buildOversampled (wave.levels() + levelStarts[level], 8192 >> level, slot.data);
        slot.wave = &wave;
        slot.generation = wave.generation();
        slot.level = level;
    }

    return slot.data;
}

}   // namespace wobblor
