#pragma once

#include <cstdint>

namespace wobblor
{

constexpr int kNumWaves = 10;
constexpr int kPointsPerWave = 40;
constexpr int kWaveXSteps = 8192;
constexpr int kWaveTypeSteps = 4;

// One wave's point slots: the unit of editor rows, undo snapshots and the clipboard.
// A slot with type 0 is empty; types 1..3 enter the curve once, twice or three times.
#pragma pack(push, 1)
struct WavePoints
{
    int32_t x[kPointsPerWave];      // 0..8191
    float y[kPointsPerWave];        // 0..1
    int32_t type[kPointsPerWave];   // 0..3
};
#pragma pack(pop)

static_assert (sizeof (WavePoints) == 480, "WavePoints is stored byte for byte");

}   // namespace wobblor
