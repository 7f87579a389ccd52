/*
 * Filters incoming messages by channel, copies each accepted one whole into a fixed slot of the
 * ring, and counts those that are empty, too long or find the ring full.
 */
#include "MidiInputCallback.h"

#include <cstring>

namespace wobblor
{

int MidiInputCallback::channelOf (const uint8_t* data, int size) noexcept
{
    // Status bytes of 0xf0 and up are system messages, which carry no channel.
    if (size <= 0 || data[0] >= 0xf0)
        return 0;

    // The low nibble counts channels from zero, so status 0x93 gives channel 4.
    return (data[0] & 15) + 1;
}

void MidiInputCallback::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const int wanted = channel.load (std::memory_order_relaxed);

    // Messages left out by the channel filter are not counted as dropped.
    if (wanted != 0 && channelOf (data, size) != wanted)
        return;

    if (size <= 0 || size > kMaxMessageBytes)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const bool stored = messages.pushWith ([data, size] (Message& slot)
    {
        slot.size = (uint8_t) size;
        std::memcpy (slot.bytes, data, (size_t) size);
    });

    if (! stored)
        dropped.fetch_add (1, std::memory_order_relaxed);
}

void MidiInputCallback::discardPending() noexcept
{
    Message m;

    for (size_t i = 0; i < kCapacity && messages.pop (m); ++i)
    {
    }
}

}   // namespace wobblor
