#pragma once

#include "engine/core/AudioProcessorMixin.h"
#include "ScopeTraceSet.h"

#include <memory>
#include <vector>

// Captures the input before the tones and the output after them into per-column traces
// that span one cycle of the source oscillator, for the editor's oscilloscope.
class OscilloscopeProcessor : public AudioProcessorMixin
{
public:
    explicit OscilloscopeProcessor (AudioProcessorBase& owner);
    ~OscilloscopeProcessor() override;

    void beginSegment (juce::AudioBuffer<float>&, int offset, int numSamples) override;
    void endSegment (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int numSamples) override;
    void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void setScopeSource (int index, WaveLfo* source) override;
    ScopeTraceSet* getScopeSource (int index) override;
    void noteStarted (const NoteEvent&) override;

    WaveLfo* source = nullptr;
    std::vector<std::unique_ptr<ScopeTraceSet>> traceSets;

private:
    static int channelFor (int wanted, int available) noexcept { return wanted < available ? wanted : 0; }
};
