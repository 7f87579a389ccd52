#include "ToneWobblor.h"
#include "engine/core/EngineModel.h"

namespace wobblor
{

ToneWobblor::ToneWobblor (AudioNode& shared)
    : ToneBase (shared)
{
    lfo = std::make_unique<WaveLfo> (*this, model->loopLength, model->speed, model->speedType, model->phase,
                                     model->lfoOutput);
    panSmoother = std::make_unique<PanSmoother> (*this, model->smooth, model->lfoOutput);
    panner =
        std::make_unique<Panner> (Panner::Signals { model->input, model->output, model->lfoOutput, model->mixSignal });

    // Step 2 of the quality entry: nearest entry of the oversampled cubic table.
    *model->quality.target = valueOfStep (2, model->quality.numSteps);
}

ToneWobblor::~ToneWobblor()
{
    panner.reset();
    panSmoother.reset();
    lfo.reset();
}

void ToneWobblor::noteOn (int newNote, int velocity, bool retrigger, int previousNote)
{
    ToneBase::noteOn (newNote, velocity, retrigger, previousNote);
    lfo->noteOn (newNote, velocity);
}

void ToneWobblor::render (int numSamples)
{
    lfo->render (numSamples);
    panSmoother->process (numSamples);
    panner->render (numSamples);
}

}   // namespace wobblor
