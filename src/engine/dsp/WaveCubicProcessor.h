#pragma once

#include "WaveProcessor.h"

class WaveCubicProcessor : public WaveProcessor
{
public:
    explicit WaveCubicProcessor (AudioProcessorBase& owner);
};
