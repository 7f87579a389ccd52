#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/SignalEntry.h"

// Equal-power panning of the model's input pair by the oscillator, blended by "Mix".
class Panner : public AudioNode
{
public:
    explicit Panner (AudioNode& shared);

    void render (int numSamples);
};
