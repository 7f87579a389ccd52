#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Reads Wobblor2's bank chunk (versions 5 and 6): an int32 version, then 16 presets of an int32
// version, a 24-byte UTF-8 name and 1224 floats. What the plug-in stores there is what it
// runs on, whichever format carried the chunk, so names and values read from it are
// current where a format's own parameter cache may not be. The VST3, LV2 and Standalone
// builds follow the bank with "WbPg" and the current program's index (int32); a VST 2
// host keeps that number itself, and so does this tool, in the same form, in its files.
class BankChunk
{
public:
    static constexpr int kPrograms = 16;
    static constexpr int kValues = 1224;

    static bool isBank (const juce::MemoryBlock& chunk);

    // The program index after the bank, or -1.
    static int programAfterBank (const juce::MemoryBlock& chunk);
    static juce::MemoryBlock withProgram (const juce::MemoryBlock& bank, int program);
    static juce::MemoryBlock withoutProgram (const juce::MemoryBlock& chunk);

    // Empty if the chunk is not a bank.
    static std::vector<std::string> names (const juce::MemoryBlock& chunk);
    static std::vector<float> values (const juce::MemoryBlock& chunk, int program);
};
