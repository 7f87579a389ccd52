#include "DeferredRequests.h"

#include <algorithm>
#include <cstring>

bool DeferredRequests::claim (std::atomic<int>& state) noexcept
{
    // Free, or ready and not yet taken: then the newer request replaces the older.
    int expected = kFree;

    if (state.compare_exchange_strong (expected, kWriting, std::memory_order_acquire))
        return true;

    expected = kReady;
    return state.compare_exchange_strong (expected, kWriting, std::memory_order_acquire);
}

bool DeferredRequests::begin (std::atomic<int>& state) noexcept
{
    int expected = kReady;
    return state.compare_exchange_strong (expected, kApplying, std::memory_order_acquire);
}

bool DeferredRequests::requestRestore (const void* data, size_t size, bool wholeBank) noexcept
{
    if (! claim (chunk.state))
        return false;

    // Bytes past a bank's layout only count as the program trailer when exactly 8 follow
    // it, so a longer chunk keeps its meaning when cut to the layout; a preset is read up
    // to its own layout.
    if (size > kMaxChunkBytes)
        size = wholeBank ? std::max<size_t> (PresetBank::bankLayoutSize (data, size), 4) : kMaxChunkBytes;

    std::memcpy (chunk.bytes, data, size);
    chunk.size = size;
    chunk.wholeBank = wholeBank;
    chunk.state.store (kReady, std::memory_order_release);
    return true;
}

bool DeferredRequests::requestName (int program, const char* utf8) noexcept
{
    if (! claim (name.state))
        return false;

    name.program = program;
    std::memset (name.text, 0, sizeof (name.text));
    std::strncpy (name.text, utf8, sizeof (name.text) - 1);
    name.state.store (kReady, std::memory_order_release);
    return true;
}
