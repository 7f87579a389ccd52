/*
 * Sets up the instance's data block. Each wave point's x, y and type entries carry their own
 * wave's index. The input and output pairs point either at the host's channels or at their own
 * storage, with the right half after the left.
 */
#include "EngineModel.h"

namespace wobblor
{

EngineModel::EngineModel()
{
    useOwnAudio();

    // A point's changes mark its own wave for a rebuild.
    for (int w = 0; w < kNumWaves; ++w)
        for (auto& point : waves[w].points)
            point.x.waveIndex = point.y.waveIndex = point.type.waveIndex = w;
}

void EngineModel::useAudio (float* left, float* right) noexcept
{
    input.target = output.target = left;
    input.second = output.second = right;
}

void EngineModel::useOwnAudio() noexcept
{
    input.target = input.storage;
    input.second = input.storage + kSubBlockSize;
    output.target = output.storage;
    output.second = output.storage + kSubBlockSize;
}

}   // namespace wobblor
