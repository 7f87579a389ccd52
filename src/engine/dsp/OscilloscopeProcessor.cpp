#include "OscilloscopeProcessor.h"
#include "WaveLfo.h"
#include "engine/core/AudioProcessorBase.h"
#include "engine/core/EngineModel.h"

#include <cmath>

namespace wobblor
{

OscilloscopeProcessor::OscilloscopeProcessor (AudioProcessorBase& owner) : AudioNode (owner), processor (&owner)
{
    traceSets.push_back (std::make_unique<ScopeTraceSet> (*this));
}

OscilloscopeProcessor::~OscilloscopeProcessor() = default;

void OscilloscopeProcessor::setScopeSource (int index, WaveLfo* newSource)
{
    if (index == 0)
        source = newSource;
}

ScopeTraceSet* OscilloscopeProcessor::getScopeSource (int index)
{
    return juce::isPositiveAndBelow (index, (int) traceSets.size()) ? traceSets[(size_t) index].get() : nullptr;
}

void OscilloscopeProcessor::beginSegment (juce::AudioBuffer<float>& buffer, int offset, int numSamples)
{
    auto& set = *traceSets.front();
    set.applyRequestedColumns();

    if (source == nullptr)
        return;

    // For the synced types this also sets the phase from the song position, so equal
    // positions give equal columns.
    source->updateRate();

    // A finished one-shot cycle keeps its last picture.
    if (source->oneShotDone)
        return;

    // Columns follow where the wave is read, so the picture lines up with the wave drawn.
    const double phase = source->readPhase();
    const auto frequency = (float) source->frequency;

    set.startSegment (phase, frequency);

    const int channels = juce::jmin (processor->getTotalNumInputChannels(), buffer.getNumChannels());

    if (channels <= 0 || numSamples <= 0)
        return;

    set.feedInputs (buffer.getReadPointer (0, offset), buffer.getReadPointer (channelFor (1, channels), offset), numSamples);
}

void OscilloscopeProcessor::endSegment (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int offset, int numSamples)
{
    if (source == nullptr || source->oneShotDone)
        return;

    auto& set = *traceSets.front();
    const int channels = juce::jmin (processor->getTotalNumOutputChannels(), buffer.getNumChannels());

    if (channels <= 0 || numSamples <= 0)
        return;

    set.feedOutputs (buffer.getReadPointer (0, offset), buffer.getReadPointer (channelFor (1, channels), offset), numSamples);
}

void OscilloscopeProcessor::endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Once a block, so an open view costs one copy per request rather than one per segment.
    for (auto& set : traceSets)
        set->publishIfWanted();
}

void OscilloscopeProcessor::noteStarted (const NoteEvent&)
{
    if (source == nullptr)
        return;

    // Synced types keep running through notes; every other type restarts its cycle.
    if (WaveLfo::restartsOnNotes (source->speedType.getStep()))
        traceSets.front()->reset();
}

}   // namespace wobblor
