#pragma once

#include "PresetBank.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// What a host asks for on its audio thread that must not be done there (it would wait for
// the bank, or convert an old chunk with allocations): kept here without waiting or
// allocating, and carried out later on the message thread. Only the audio thread requests,
// only the message thread carries out; a newer request of a kind replaces an older one
// that is still waiting.
class DeferredRequests
{
public:
    // A bank, with the current program after it in some formats.
    static constexpr size_t kMaxChunkBytes = sizeof (BankRecord) + 8;

    DeferredRequests() = default;
    DeferredRequests (const DeferredRequests&) = delete;
    DeferredRequests& operator= (const DeferredRequests&) = delete;

    void requestProgram (int program) noexcept { pendingProgram.store (program, std::memory_order_release); }
    // A program loaded since makes a waiting one obsolete.
    void cancelProgram() noexcept              { pendingProgram.store (-1, std::memory_order_release); }

    // False only while the previous restore is being carried out at this very moment.
    bool requestRestore (const void* data, size_t size, bool wholeBank) noexcept;
    bool requestName (int program, const char* utf8) noexcept;

    // Message thread: calls loadProgram (int), restore (const void*, size_t, bool wholeBank)
    // and rename (int, const char*) for what is waiting.
    template <typename LoadProgram, typename Restore, typename Rename>
    void run (LoadProgram&& loadProgram, Restore&& restore, Rename&& rename)
    {
        if (const int program = pendingProgram.exchange (-1, std::memory_order_acquire); program >= 0)
            loadProgram (program);

        if (begin (chunk.state))
        {
            restore (chunk.bytes, chunk.size, chunk.wholeBank);
            chunk.state.store (kFree, std::memory_order_release);
        }

        if (begin (name.state))
        {
            rename (name.program, name.text);
            name.state.store (kFree, std::memory_order_release);
        }
    }

private:
    enum : int { kFree, kWriting, kReady, kApplying };

    static bool claim (std::atomic<int>& state) noexcept;
    static bool begin (std::atomic<int>& state) noexcept;

    std::atomic<int> pendingProgram { -1 };

    struct
    {
        std::atomic<int> state { kFree };
        size_t size = 0;
        bool wholeBank = true;
        uint8_t bytes[kMaxChunkBytes] {};
    } chunk;

    struct
    {
        std::atomic<int> state { kFree };
        int program = 0;
        char text[kPresetNameBytes] {};
    } name;
};
