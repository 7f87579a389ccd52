/*
 * Creates one WaveCubic for each of the kNumWaves model wave records, each sharing this
 * processor's node.
 */
#include "WaveCubicProcessor.h"
#include "WaveCubic.h"
#include "engine/core/EngineModel.h"

namespace wobblor
{

WaveCubicProcessor::WaveCubicProcessor (AudioProcessorBase& owner)
    : WaveProcessor (owner)
{
    for (int i = 0; i < kNumWaves; ++i)
    {
        waves[i] = std::make_unique<WaveCubic> (static_cast<AudioNode&> (*this), model->waves[i]);
    }
}

}   // namespace wobblor
