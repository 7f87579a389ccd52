#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/MidiInputPorts.h"
#include "engine/events/EventPoster.h"
#include "engine/base/OwnedTimer.h"
#include "MidiDeviceLayer.h"
#include "MidiInputCallback.h"

#include <atomic>
#include <memory>

namespace wobblor
{

class AudioProcessorBase;
class AudioProcessorNotesBase;

// Merges MIDI from a system input port into the host's MIDI, and turns "Midi In Octave"
// and "Midi In Note" into the processor's note filter.
//
// Devices are opened and closed only on the message thread: a driver call may block, and
// parameter changes arrive on the audio thread. A change of "Midi In" is recorded as a
// request that serviceDeviceRequests carries out at its next tick (every 50 ms), which
// also reports a device that cannot be opened.
class MidiPortsProcessor : public MidiInputPorts, public EventPoster, public AudioNode
{
public:
    static constexpr int kServiceIntervalMs = 50;
    // Room for the host's events plus a full ring of device messages.
    static constexpr int kMergeBytes = 32768;

    explicit MidiPortsProcessor (AudioProcessorBase& owner);
    ~MidiPortsProcessor() override;

    void steppedParameterChanged (int index, int step) override;
    void processMidi (juce::MidiBuffer& midi) override;
    void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override;
    juce::StringArray getMidiInputNames() override  { return inputDevices; }
    bool hasNoMidiInput() override;

    // Message thread: opens and closes devices as the latest requests ask.
    void serviceDeviceRequests();

    MidiInputCallback& getCallback() noexcept { return *callback; }

    static const char* const kOpenFailedText;

private:
    // A request; it takes effect at the next service.
    void openInput (int step) noexcept;

    void applyInput (int step);
    void updateNoteFilter() noexcept;

    std::unique_ptr<MidiDeviceLayer> layer;
    std::unique_ptr<MidiInputCallback> callback;
    juce::StringArray inputDevices;    // read once: the "Midi In" steps are fixed
    std::unique_ptr<MidiDeviceLayer::Port> input;    // message thread only

    std::atomic<int> wantedInput { 0 };
    std::atomic<juce::uint32> inputRequests { 0 };
    juce::uint32 servedInput = 0;
    std::atomic<bool> inputOpen { false };

    // Audio thread: this block's merge, kept until endBlock.
    juce::MidiBuffer merged;
    bool merging = false;
    bool swapped = false;

    AudioProcessorBase* processor;
    AudioProcessorNotesBase* notes = nullptr;
    OwnedTimer timer { [this] { serviceDeviceRequests(); } };
};

}   // namespace wobblor
