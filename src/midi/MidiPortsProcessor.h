#pragma once

#include "../core/AudioProcessorMixin.h"

// Merges MIDI from a system input port into the host's MIDI.
class MidiPortsProcessor : public AudioProcessorMixin
{
public:
    explicit MidiPortsProcessor (AudioProcessorBase& owner);

    void addMidiInputParameters() override;
    juce::StringArray getMidiInputNames() override { return inputNames; }
    bool hasNoMidiInput() override { return true; }

private:
    // Read once: the "Midi In" steps are fixed when the parameter is registered.
    juce::StringArray inputNames;
};
