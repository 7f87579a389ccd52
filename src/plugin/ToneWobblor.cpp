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
    lookahead = std::make_unique<Lookahead> (model->input, model->lfoOutput);
    lowKeep = std::make_unique<LowKeep> (model->lowKeep, model->input, model->output);
    panner =
        std::make_unique<Panner> (Panner::Signals { model->input, model->output, model->lfoOutput, model->mixSignal });

    // Step 2 of the quality entry: nearest entry of the oversampled cubic table.
    *model->quality.target = valueOfStep (2, model->quality.numSteps);
}

ToneWobblor::~ToneWobblor()
{
    panner.reset();
    lowKeep.reset();
    lookahead.reset();
    panSmoother.reset();
    lfo.reset();
}

void ToneWobblor::noteOn (int newNote, int velocity, bool retrigger, int previousNote)
{
    ToneBase::noteOn (newNote, velocity, retrigger, previousNote);
    lfo->noteOn (newNote, velocity);
    restarted();
}

void ToneWobblor::retrigger()
{
    lfo->noteOn (note, 127);
    restarted();
}

void ToneWobblor::restarted()
{
    // Only a wave that starts again glides there; a synced one plays on untouched.
    if (WaveLfo::restartsOnNotes (model->speedType.getStep()))
        lookahead->restartAhead();
}

void ToneWobblor::render (int numSamples)
{
    lfo->render (numSamples);
    panSmoother->process (numSamples);
    // Hits are only known ahead with an audio trigger; notes alone need no delay.
    lookahead->process (numSamples, model->soundTriggers());
    lowKeep->split (numSamples);
    panner->render (numSamples);
    lowKeep->restore (numSamples);
}

}   // namespace wobblor
