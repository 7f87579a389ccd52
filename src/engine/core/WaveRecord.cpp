#include "WaveRecord.h"

namespace wobblor
{

// Zeroed tables: an unbuilt wave plays the centre until it is rebuilt.
WaveRecord::WaveRecord() = default;

void WaveRecord::readPoints (WavePoints& out) const noexcept
{
    for (int p = 0; p < kPointsPerWave; ++p)
    {
        out.x[p] = stepOfValue (*points[p].x.target, kWaveXSteps);
        out.y[p] = *points[p].y.target;
        out.type[p] = stepOfValue (*points[p].type.target, kWaveTypeSteps);
    }
}

}   // namespace wobblor
