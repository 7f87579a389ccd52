/*
 * Lists the system's MIDI input ports once, at construction, and registers the MIDI-in parameters
 * on the owning processor, sizing the port choice from that list.
 */
#include "MidiPortsProcessor.h"
#include "../core/AudioProcessorBase.h"
#include "../core/EngineModel.h"

#include <juce_audio_devices/juce_audio_devices.h>

MidiPortsProcessor::MidiPortsProcessor (AudioProcessorBase& owner)
    : AudioProcessorMixin (owner)
{
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        inputNames.add (device.name);
}

void MidiPortsProcessor::addMidiInputParameters()
{
    // One step per listed port plus one more, so three ports give four steps.
    model->midiIn = std::make_unique<ParameterEntry> (inputNames.size() + 1);
    processor->registerParameter (*model->midiIn, "Midi In", kParameterPlain);
    processor->registerParameter (model->midiInChannel, "Midi In Channel", kParameterPlain);
    processor->registerParameter (model->midiInOctave, "Midi In Octave", kParameterPlain);
    processor->registerParameter (model->midiInNote, "Midi In Note", kParameterPlain);
}
