#include "EngineModel.h"

namespace wobblor
{

EngineModel::EngineModel()
{
    input.second = input.storage + kSubBlockSize;
    output.second = output.storage + kSubBlockSize;

    // A point's changes mark its own wave for a rebuild.
    for (int w = 0; w < kNumWaves; ++w)
        for (auto& point : waves[w].points)
            point.x.waveIndex = point.y.waveIndex = point.type.waveIndex = w;
}

}   // namespace wobblor
