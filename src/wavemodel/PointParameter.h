#pragma once

#include "WavePoints.h"

namespace wobblor
{

// Which wave point a parameter index stands for, and back. Slots 0..19 of all ten waves
// come first, then slots 20..39; each slot has x, y and type in that order.
struct PointParameter
{
    enum Field { kX = 0, kY = 1, kType = 2 };

    int wave = 0;
    int slot = 0;
    int field = kX;

    static constexpr int kCount = kNumWaves * kPointsPerWave * 3;

    static int indexOf (int firstPointParameter, int wave, int slot, int field) noexcept
    {
        const int half = kPointsPerWave / 2;
        const int offset = wave * half * 3 + slot * 3 + (slot >= half ? kNumWaves * half * 3 - half * 3 : 0);
        return firstPointParameter + offset + field;
    }

    // False for an index outside the point parameters.
    static bool fromIndex (int firstPointParameter, int index, PointParameter& p) noexcept
    {
        // Compared before subtracting: a host may pass any int, and INT_MIN - first overflows.
        if (firstPointParameter < 0 || index < firstPointParameter || index - firstPointParameter >= kCount)
            return false;

        const int r = index - firstPointParameter;

        const int half = kPointsPerWave / 2;
        const int perHalf = kNumWaves * half * 3;
        p.wave = r % perHalf / (half * 3);
        p.slot = (r / 3) % half + (r >= perHalf ? half : 0);
        p.field = r % 3;
        return true;
    }
};

}   // namespace wobblor
