#pragma once

#include "engine/dsp/Lookahead.h"
#include "engine/dsp/LowKeep.h"
#include "engine/dsp/PanSmoother.h"
#include "engine/dsp/Panner.h"
#include "engine/dsp/ToneBase.h"
#include "engine/dsp/WaveLfo.h"

#include <memory>

namespace wobblor
{

// The product's single voice: the oscillator, the "Smooth" slew limit on its output, the
// lookahead an audio trigger needs, the panner, and the crossover that keeps the lows out
// of the panner. A note or a hit only restarts the
// oscillator; releasing a note changes nothing.
class ToneWobblor : public ToneBase
{
public:
    explicit ToneWobblor (AudioNode& shared);
    ~ToneWobblor() override;

    void noteOn (int newNote, int velocity, bool retrigger, int previousNote) override;
    void retrigger() override;
    bool isFinished() override { return false; }
    void render (int numSamples) override;

    std::unique_ptr<WaveLfo> lfo;
    std::unique_ptr<PanSmoother> panSmoother;
    std::unique_ptr<Lookahead> lookahead;
    std::unique_ptr<LowKeep> lowKeep;
    std::unique_ptr<Panner> panner;

private:
    void restarted();
};

}   // namespace wobblor
