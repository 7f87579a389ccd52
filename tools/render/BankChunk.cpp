#include "BankChunk.h"

#include <cstring>

namespace
{
    constexpr size_t kBankBytes = 78788;
    constexpr size_t kPresetBytes = 4924;
    constexpr size_t kNameBytes = 24;

    const char* presetAt (const juce::MemoryBlock& chunk, int program)
    {
        return static_cast<const char*> (chunk.getData()) + 4 + kPresetBytes * (size_t) program;
    }
}

bool BankChunk::isBank (const juce::MemoryBlock& chunk)
{
    int32_t version = 0;

    if (chunk.getSize() != kBankBytes)
        return false;

    std::memcpy (&version, chunk.getData(), sizeof (version));
    return version == 5;
}

std::vector<std::string> BankChunk::names (const juce::MemoryBlock& chunk)
{
    std::vector<std::string> result;

    if (! isBank (chunk))
        return result;

    for (int p = 0; p < kPrograms; ++p)
    {
        const char* name = presetAt (chunk, p) + 4;
        result.emplace_back (name, strnlen (name, kNameBytes));
    }

    return result;
}

std::vector<float> BankChunk::values (const juce::MemoryBlock& chunk, int program)
{
    std::vector<float> result;

    if (! isBank (chunk) || program < 0 || program >= kPrograms)
        return result;

    result.resize (kValues);
    std::memcpy (result.data(), presetAt (chunk, program) + 4 + kNameBytes, kValues * sizeof (float));
    return result;
}
