#pragma once

#include "../dsp/Panner.h"
#include "../dsp/ToneBase.h"
#include "../dsp/WaveLfo.h"

#include <memory>

// The product's single voice: the oscillator and the panner it drives. A note only
// restarts the oscillator; releasing it changes nothing.
class ToneWobblor : public ToneBase
{
public:
    explicit ToneWobblor (AudioNode& shared);
    ~ToneWobblor() override;

    void noteOn (int newNote, int velocity, bool retrigger, int previousNote) override;
    bool isFinished() override { return false; }
    void render (int numSamples) override;

    std::unique_ptr<WaveLfo> lfo;
    std::unique_ptr<Panner> panner;
};
