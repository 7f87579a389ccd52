/*
 * A WaveProcessor whose waves are all WaveCubic ones.
 */
#pragma once

#include "WaveProcessor.h"

namespace wobblor
{

class WaveCubicProcessor : public WaveProcessor
{
public:
    explicit WaveCubicProcessor (AudioProcessorBase& owner);
};

}   // namespace wobblor
