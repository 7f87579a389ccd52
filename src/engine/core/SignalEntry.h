#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace wobblor
{

// Audio-rate signals are processed in slices of at most this many samples.
constexpr int kSubBlockSize = 512;

// A value record that consumers read through `target`. It holds a run of N floats;
// when `varying` is false only the first value counts and stands for the whole run,
// which lets constant signals skip per-sample work.
template <size_t N>
struct SignalEntry
{
    static constexpr size_t size = N;

    SignalEntry() = default;
    SignalEntry (const SignalEntry&) = delete;
    SignalEntry& operator= (const SignalEntry&) = delete;

    int32_t numSteps = 0;
    float value = -1.0f;
    float offset = 0.0f;
    float storage[N] = {};
    bool varying = false;
    float* target = storage;
    float* second = nullptr;   // right half of a stereo pair, else null
    int32_t kind = 0;
    int32_t index = -1;
    juce::String name;
    int32_t waveIndex = 0;

    // Makes the whole run the constant c.
    void setConstant (float c) noexcept
    {
        varying = false;
        storage[0] = c;
    }
};

}   // namespace wobblor
