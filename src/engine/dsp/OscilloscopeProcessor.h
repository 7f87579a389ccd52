#pragma once

#include "engine/core/AudioNode.h"
#include "ScopeTraceSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace wobblor
{

class AudioProcessorBase;
class WaveLfo;
struct NoteEvent;

// Captures the input before the tones and the output after them into per-column traces
// that span one cycle of the source oscillator, for the editor's oscilloscope.
class OscilloscopeProcessor : public AudioNode
{
public:
    explicit OscilloscopeProcessor (AudioProcessorBase& owner);
    ~OscilloscopeProcessor();

    void beginSegment (juce::AudioBuffer<float>&, int offset, int numSamples);
    void endSegment (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int numSamples);
    void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&);
    void setScopeSource (int index, WaveLfo* source);
    ScopeTraceSet* getScopeSource (int index);
    void noteStarted (const NoteEvent&);

    AudioProcessorBase* processor;

    WaveLfo* source = nullptr;
    std::vector<std::unique_ptr<ScopeTraceSet>> traceSets;

private:
    static int channelFor (int wanted, int available) noexcept { return wanted < available ? wanted : 0; }
};

}   // namespace wobblor
