#include "MidiPortsProcessor.h"
#include "engine/core/AudioProcessorBase.h"
#include "engine/core/EngineModel.h"
#include "engine/events/EventIds.h"
#include "engine/voice/AudioProcessorNotesBase.h"

namespace wobblor
{

const char* const MidiPortsProcessor::kOpenFailedText =
    "Error\nCannot open this MIDI port. Please choose another MIDI port.";

namespace
{
// A MidiBuffer event: int32 position, uint16 size, then the bytes.
constexpr int kEventHeaderBytes = 6;
}

MidiPortsProcessor::MidiPortsProcessor (AudioProcessorBase& owner)
    : EventPoster (&owner.dispatcher),
      AudioNode (owner),
      layer (MidiDeviceLayer::create()),
      callback (std::make_unique<MidiInputCallback>()),
      inputDevices (layer->getInputNames()),
      processor (&owner),
      notes (dynamic_cast<AudioProcessorNotesBase*> (&owner))
{
    merged.ensureSize (kMergeBytes);
    // "Midi In": "In From Host", then every input of the machine.
    model->midiIn = std::make_unique<ParameterEntry> (inputDevices.size() + 1);
    timer.start (kServiceIntervalMs);
}

MidiPortsProcessor::~MidiPortsProcessor()
{
    timer.stop();
    inputOpen.store (false);
    input.reset();
}

//==============================================================================
void MidiPortsProcessor::steppedParameterChanged (int index, int step)
{
    if (model->midiIn != nullptr && index == model->midiIn->index)
        openInput (step);
    else if (index == model->midiInChannel.index)
        callback->setChannel (step);
    else if (index == model->midiInOctave.index || index == model->midiInNote.index)
        updateNoteFilter();
}

void MidiPortsProcessor::updateNoteFilter() noexcept
{
    const int octave = model->midiInOctave.getStep();
    int filter = -1;

    if (octave != 0)
    {
        filter = 12 * (octave - 1) + model->midiInNote.getStep();

        if (filter > 128)
            filter = -1;
    }

    if (notes != nullptr)
        notes->setNoteFilter (filter);
}

//==============================================================================
void MidiPortsProcessor::processMidi (juce::MidiBuffer& midi)
{
    merging = inputOpen.load (std::memory_order_acquire);

    if (! merging || ! callback->hasPending())
        return;

    // The merge goes into our own preallocated buffer, which then trades places with the
    // host's, so nothing grows on this thread. While the host's MIDI alone would not
    // leave room, the device's messages wait in the ring.
    const int hostBytes = midi.data.size();
    int room = kMergeBytes - hostBytes;

    if (room < kEventHeaderBytes + MidiInputCallback::kMaxMessageBytes)
        return;

    merged.clear();
    auto event = midi.cbegin();

    // Device messages go at sample 0, after any host event already there.
    for (; event != midi.cend() && (*event).samplePosition <= 0; ++event)
    {
        const auto e = *event;
        merged.addEvent (e.data, e.numBytes, e.samplePosition);
    }

    MidiInputCallback::Message message;

    while (room >= kEventHeaderBytes + MidiInputCallback::kMaxMessageBytes && callback->take (message))
    {
        merged.addEvent (message.bytes, message.size, 0);
        room -= kEventHeaderBytes + message.size;
    }

    for (; event != midi.cend(); ++event)
    {
        const auto e = *event;
        merged.addEvent (e.data, e.numBytes, e.samplePosition);
    }

    midi.swapWith (merged);
    swapped = true;
}

void MidiPortsProcessor::endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Give the host its own storage back before emptying it.
    if (swapped)
    {
        midi.swapWith (merged);
        swapped = false;
    }

    if (merging)
        midi.clear();

    merging = false;
}

//==============================================================================
void MidiPortsProcessor::openInput (int step) noexcept
{
    wantedInput.store (step, std::memory_order_relaxed);
    inputRequests.fetch_add (1, std::memory_order_release);
}

void MidiPortsProcessor::serviceDeviceRequests()
{
    // Several requests since the last tick collapse into the latest one.
    const auto inputSerial = inputRequests.load (std::memory_order_acquire);

    if (inputSerial != servedInput)
    {
        servedInput = inputSerial;
        applyInput (wantedInput.load (std::memory_order_relaxed));
    }
}

void MidiPortsProcessor::applyInput (int step)
{
    inputOpen.store (false, std::memory_order_release);
    input.reset();

    if (step == 0)
        return;

    // Whatever the previous device left in the ring is not this device's.
    callback->discardPending();

    if (juce::isPositiveAndBelow (step - 1, inputDevices.size()))
        input = layer->openInput (step - 1, *callback);

    if (input == nullptr)
    {
        postString (kEventMessageScreen, kOpenFailedText);
        return;
    }

    inputOpen.store (true, std::memory_order_release);
}

//==============================================================================
bool MidiPortsProcessor::hasNoMidiInput()
{
    return ! inputOpen.load (std::memory_order_acquire);
}

}   // namespace wobblor
