#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wobblor
{

// Byte layout of the stored state. The host chunk is these records byte for byte
// (little-endian, unpadded), so they must never change shape.
constexpr int kNumPrograms = 16;
constexpr int kNumPresetValues = 1224;
constexpr int kPresetNameBytes = 24;
constexpr int kCurrentBankVersion = 7;

#pragma pack(push, 1)
struct PresetRecord
{
    int32_t version;
    char name[kPresetNameBytes];
    float values[kNumPresetValues];
};

struct BankRecord
{
    int32_t version;
    PresetRecord presets[kNumPrograms];
};
#pragma pack(pop)

static_assert (sizeof (PresetRecord) == 4924, "preset layout");
static_assert (sizeof (BankRecord) == 78788, "bank layout");

// Reads banks and presets of every layout version we ever wrote (0..6) and turns them
// into the current layout. All functions are pure: they touch only their arguments.
class PresetBank
{
public:
    // Room for the steps of a bank's conversion, so that converting allocates nothing.
    struct ConversionSpace
    {
        uint8_t bank[sizeof (BankRecord)];
    };

    // Converts a bank chunk of any known version into `out`. Returns false (and leaves
    // `out` untouched) for an unknown version or a chunk shorter than its layout.
    static bool convertBank (const void* data, size_t size, BankRecord& out, ConversionSpace& space);
    static bool convertBank (const void* data, size_t size, BankRecord& out);

    // The size of the bank layout the chunk starts with; 0 for an unknown version.
    static size_t bankLayoutSize (const void* data, size_t size);

    // Same for one preset chunk.
    static bool convertPreset (const void* data, size_t size, PresetRecord& out);

    // Writes `utf8` into the 24 name bytes: zero-filled, cut at a character boundary so
    // that the name plus its terminating zero fits.
    static void setName (PresetRecord& preset, const char* utf8);

    // The name up to the first zero byte (or all 24 bytes).
    static std::string getName (const PresetRecord& preset);
};

}   // namespace wobblor
