#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Reads Wobblor2's bank chunk (version 5): an int32 version, then 16 presets of an int32
// version, a 24-byte UTF-8 name and 1224 floats. What the plug-in stores there is what it
// runs on, whichever format carried the chunk, so names and values read from it are
// current where a format's own parameter cache may not be.
class BankChunk
{
public:
    static constexpr int kPrograms = 16;
    static constexpr int kValues = 1224;

    static bool isBank (const juce::MemoryBlock& chunk);

    // Empty if the chunk is not a bank.
    static std::vector<std::string> names (const juce::MemoryBlock& chunk);
    static std::vector<float> values (const juce::MemoryBlock& chunk, int program);
};
