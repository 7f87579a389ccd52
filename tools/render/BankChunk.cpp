/*
 * Reads and writes fixed-layout bank chunks by byte offset: an int32 version, then kPrograms
 * preset records of an int32 version, a name field and kValues floats. isBank gates both names and
 * values. The optional 8-byte program trailer is recognised by programAfterBank, appended by
 * withProgram and stripped by withoutProgram. isBank accepts a bank either with or without that
 * trailer.
 */
#include "BankChunk.h"
#include "engine/core/PresetBank.h"

#include <cstring>

namespace
{
constexpr size_t kBankBytes = sizeof (wobblor::BankRecord);
constexpr size_t kPresetBytes = sizeof (wobblor::PresetRecord);
constexpr size_t kNameBytes = wobblor::kPresetNameBytes;
constexpr size_t kTrailerBytes = 8;
constexpr char kProgramTag[4] = { 'W', 'b', 'P', 'g' };

const char* presetAt (const juce::MemoryBlock& chunk, int program)
{
    // Skips the bank's 4-byte version; preset p starts p record sizes further on.
    return static_cast<const char*> (chunk.getData()) + 4 + kPresetBytes * (size_t) program;
}
}   // namespace

int BankChunk::programAfterBank (const juce::MemoryBlock& chunk)
{
    // Only a bank followed by exactly the 8-byte trailer qualifies; any other size gives -1.
    if (chunk.getSize() != kBankBytes + kTrailerBytes)
        return -1;

    const auto* trailer = static_cast<const unsigned char*> (chunk.getData()) + kBankBytes;

    if (std::memcmp (trailer, kProgramTag, sizeof (kProgramTag)) != 0)
        return -1;

    // The index is trailer bytes 4 to 7, least significant first. An index of 16 or more, or one
    // that converts to a negative int, gives -1.
    const int program = (int) ((juce::uint32) trailer[4] | (juce::uint32) trailer[5] << 8
                               | (juce::uint32) trailer[6] << 16 | (juce::uint32) trailer[7] << 24);
    return program >= 0 && program < kPrograms ? program : -1;
}

juce::MemoryBlock BankChunk::withProgram (const juce::MemoryBlock& bank, int program)
{
    // Anything past the bank, such as an earlier trailer, is dropped before the new tag is
    // appended, so repeated calls never stack trailers. Program 3 ends the chunk with the tag
    // followed by bytes 03 00 00 00.
    juce::MemoryBlock result (bank.getData(), juce::jmin (bank.getSize(), kBankBytes));
    const auto p = (juce::uint32) program;
    const unsigned char index[] = { (unsigned char) p, (unsigned char) (p >> 8), (unsigned char) (p >> 16),
                                    (unsigned char) (p >> 24) };
    result.append (kProgramTag, sizeof (kProgramTag));
    result.append (index, sizeof (index));
    return result;
}

juce::MemoryBlock BankChunk::withoutProgram (const juce::MemoryBlock& chunk)
{
    // A chunk without a valid trailer comes back unchanged, even if it is not a bank at all.
    return programAfterBank (chunk) >= 0 ? juce::MemoryBlock (chunk.getData(), kBankBytes) : chunk;
}

bool BankChunk::isBank (const juce::MemoryBlock& chunk)
{
    int32_t version = 0;

    if (chunk.getSize() != kBankBytes && programAfterBank (chunk) < 0)
        return false;

    // Every version from 5 on shares this layout; later ones only gave reserved slots a meaning.
    std::memcpy (&version, chunk.getData(), sizeof (version));
    // The version is the first int32, copied in the machine's byte order. Versions below 5 or
    // above kCurrentBankVersion are refused.
    return version >= 5 && version <= wobblor::kCurrentBankVersion;
}

std::vector<std::string> BankChunk::names (const juce::MemoryBlock& chunk)
{
    std::vector<std::string> result;

    if (! isBank (chunk))
        return result;

    for (int p = 0; p < kPrograms; ++p)
    {
        const char* name = presetAt (chunk, p) + 4;
        // Skips the preset's own version. strnlen caps the name at kNameBytes, so a name filling
        // the whole field without a terminator is read whole and no further.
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
    // The floats follow the name directly and are copied bit for bit.
    std::memcpy (result.data(), presetAt (chunk, program) + 4 + kNameBytes, kValues * sizeof (float));
    return result;
}
