#pragma once

#include "Wave.h"

// A wave the oscillator reads 32 times oversampled, through Catmull-Rom segments over its
// level tables. The oversampled entries are computed when read, in exactly the double
// precision expression a table of them would hold, so no such table is kept (it took
// 2 MB per wave).
class WaveCubic : public Wave
{
public:
    using Wave::Wave;

    // Reads entries of one level of n samples (levelMask = n - 1); entry i lies i / 32 of
    // the way through the cycle's samples. Keeps the last segment's coefficients, since an
    // oscillator reads many entries of a segment in a row.
    class Reader
    {
    public:
        Reader (const float* levelSamples, uint32_t levelMask) noexcept : level (levelSamples), mask (levelMask) {}

        float operator() (uint32_t index) noexcept
        {
            const uint32_t s = index >> 5;

            if (s != segment)
            {
                segment = s;
                const double a = level[(s - 1) & mask];
                b = level[s];
                const double c = level[(s + 1) & mask];
                const double d = level[(s + 2) & mask];

                c1 = (c - a) * 0.5;
                c2 = a - 2.5 * b + 2.0 * c - 0.5 * d;
                c3 = 0.5 * (d - a) + 1.5 * (b - c);
            }

            const double f = (double) (index & (kCubicOversampling - 1)) * 0.03125;
            return (float) (((c3 * f + c2) * f + c1) * f + b);
        }

    private:
        const float* level;
        uint32_t mask;
        uint32_t segment = ~0u;
        double b = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    };
};
