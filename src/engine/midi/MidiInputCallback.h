#pragma once

#include "engine/base/LockFreeQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>

namespace wobblor
{

// Receives a MIDI device's messages on the driver's thread and hands them to the audio
// thread through a fixed ring. Neither side ever waits or allocates; when the ring is
// full, new messages are dropped whole (and counted), never half-written.
class MidiInputCallback : public juce::MidiInputCallback
{
public:
    // Longer messages (long SysEx) are dropped: nothing downstream reads them.
    static constexpr int kMaxMessageBytes = 16;
    static constexpr size_t kCapacity = 1024;

    struct Message
    {
        uint8_t size = 0;
        uint8_t bytes[kMaxMessageBytes] {};
    };

    MidiInputCallback() = default;
    ~MidiInputCallback() override = default;

    // The driver's thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // The consumer: the oldest collected message, or false when none is waiting.
    bool take (Message& out) noexcept { return messages.pop (out); }
    bool hasPending() const noexcept  { return ! messages.isEmpty(); }

    // Forgets what an earlier device left behind.
    void discardPending() noexcept;

    // 0 accepts every message; 1..16 only that channel's (system messages have none).
    void setChannel (int newChannel) noexcept { channel.store (newChannel, std::memory_order_relaxed); }
    int getChannel() const noexcept          { return channel.load (std::memory_order_relaxed); }

    uint64_t getDroppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

    // The channel of a message for the filter: 1..16, or 0 for system messages.
    static int channelOf (const uint8_t* data, int size) noexcept;

private:
    std::atomic<int> channel { 1 };
    LockFreeQueue<Message, kCapacity> messages;
    std::atomic<uint64_t> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiInputCallback)
};

}   // namespace wobblor
