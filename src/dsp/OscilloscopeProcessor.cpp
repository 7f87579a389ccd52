/*
 * Registers the scope zoom as a plain parameter of the owning processor and keeps the LFO that the
 * scope follows.
 */
#include "OscilloscopeProcessor.h"
#include "../core/AudioProcessorBase.h"
#include "../core/EngineModel.h"

OscilloscopeProcessor::OscilloscopeProcessor (AudioProcessorBase& owner)
    : AudioProcessorMixin (owner)
{
}

void OscilloscopeProcessor::addScopeParameters()
{
    processor->registerParameter (model->scopeZoom, "Oscilloscope Zoom", kParameterPlain);
}

void OscilloscopeProcessor::setScopeSource (int index, WaveLfo* newSource)
{
    // Only index 0 sets the source; any other index leaves it as it was.
    if (index == 0)
        source = newSource;
}
