#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace wobblor
{

// The system's MIDI input devices as the ports processor sees them: their names and the
// opening of one device by its place in the list. Production uses juce::MidiInput; tests
// put a fake in their place.
class MidiDeviceLayer
{
public:
    // An open, started device. Destroying it stops and closes the device; an input
    // delivers nothing to its receiver once its destructor has returned.
    class Port
    {
    public:
        virtual ~Port() = default;
    };

    virtual ~MidiDeviceLayer() = default;

    virtual juce::StringArray getInputNames() = 0;

    // Null when the device cannot be opened. May block on the driver: never call these
    // on the audio thread.
    virtual std::unique_ptr<Port> openInput (int index, juce::MidiInputCallback& receiver) = 0;

    // The layer a new ports processor uses: the override if one is set, else the system's.
    static std::unique_ptr<MidiDeviceLayer> create();

    // Not owned; it must outlive every processor built while it is set. For tests; returns
    // the override it replaces.
    static MidiDeviceLayer* setOverride (MidiDeviceLayer* layer) noexcept;
};

}   // namespace wobblor
