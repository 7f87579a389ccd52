#pragma once

#include "Wave.h"

#include <memory>

namespace wobblor
{

// A wave the oscillator reads 32 times oversampled, through Catmull-Rom segments over its
// level tables, at the nearest entry. The oversampled entries of a level are built when
// the oscillator first reads that level of the wave's current tables, and kept for the
// levels it reads most: the level below 5.4 Hz and one other. (Tables of every level of
// every wave took 2 MB a wave.)
class WaveCubic : public Wave
{
public:
    using Wave::Wave;

    // The 32 n oversampled entries of a periodic level of n samples.
    static void buildOversampled (const float* level, int n, float* out) noexcept;

    // What an oscillator reads: the entries of one level of one wave's current tables.
    class Cache
    {
    public:
        Cache();

        // Builds them when they are not at hand (a wave switch, new tables, another level).
        const float* entries (const WaveRecord& wave, const int* levelStarts, int level) noexcept;

    private:
        struct Slot
        {
            const WaveRecord* wave = nullptr;
            uint32_t generation = 0;
            int level = -1;
            float* data = nullptr;
        };

        std::unique_ptr<float[]> storage;
        Slot levelZero, otherLevel;
    };
};

}   // namespace wobblor
