#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace wobblor
{

// The system's MIDI input ports, merged into the host's MIDI: what the processor and the
// editor ask of them.
class MidiInputPorts
{
public:
    virtual ~MidiInputPorts() = default;

    virtual void steppedParameterChanged (int index, int step) = 0;
    // Audio thread: merges what the open port received into the block's MIDI; endBlock
    // gives the host its buffer back.
    virtual void processMidi (juce::MidiBuffer&) = 0;
    virtual void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) = 0;
    virtual juce::StringArray getMidiInputNames() = 0;
    virtual bool hasNoMidiInput() = 0;
};

}   // namespace wobblor
