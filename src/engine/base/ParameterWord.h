#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace wobblor
{

// A parameter value (or step) packed with the serial of the write that made it, so one
// atomic word carries both and "newer" can be decided without a lock.
namespace ParameterWord
{
    inline juce::uint64 pack (juce::uint32 serial, juce::uint32 bits) noexcept { return (juce::uint64) serial << 32 | bits; }
    inline juce::uint32 serialOf (juce::uint64 word) noexcept { return (juce::uint32) (word >> 32); }
    inline juce::uint32 bitsOf (juce::uint64 word) noexcept   { return (juce::uint32) word; }

    inline float toFloat (juce::uint32 bits) noexcept
    {
        float v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    inline juce::uint32 fromFloat (float v) noexcept
    {
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    }

    // The low bit of a serial says who wrote: host automation is held behind inside edits.
    constexpr juce::uint32 kHostWrite = 0;
    constexpr juce::uint32 kInsideWrite = 1;

    // The serial of the write after the one in `word`, marked with who writes it.
    inline juce::uint32 nextSerial (juce::uint64 word, juce::uint32 writer) noexcept { return ((serialOf (word) & ~1u) + 2u) | writer; }

    // Serials wrap around; a difference below 2^31 still orders them.
    inline bool isNewer (juce::uint32 a, juce::uint32 b) noexcept { return (juce::int32) (a - b) > 0; }
}

}   // namespace wobblor
