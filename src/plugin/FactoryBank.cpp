/*
 * Builds the version-2 bank chunk: the version goes in the first four bytes, then one preset per
 * factory program. Each preset is filled in a zeroed PresetRecord with the program's name, general
 * values and wave points. Only its leading kPresetBytes are copied into the chunk.
 */
#include "FactoryBank.h"

#include "FactoryPrograms.h"
#include "engine/core/PresetBank.h"

#include <cstring>

namespace wobblor
{

namespace
{
constexpr int kNumWaves = 10;
constexpr int kOldNumValues = 624;
constexpr size_t kPresetBytes = 4 + kPresetNameBytes + 4 * kOldNumValues;   // 2,524

static_assert (FactoryBank::kBytes == 4 + kNumPrograms * kPresetBytes, "version-2 bank layout");

constexpr int kLoopLength = 0;
constexpr int kUsedWave = 1;
constexpr int kVisibleWave = 2;
constexpr int kSpeedType = 4;
constexpr int kSpeed = 5;

int pointIndex (int wave, int slot, int attribute)
{
    // Point values start after the 24 general values, and each wave takes 20 slots of 3 values.
    // Wave 1, slot 1, X is index 24; wave 10, slot 20, type is 24 + 540 + 57 + 2 = 623, the last
    // of the 624.
    return 24 + (wave - 1) * 60 + (slot - 1) * 3 + attribute;
}

void writePoints (PresetRecord& preset, int wave, const std::vector<FactoryPrograms::Point>& points)
{
    for (const auto& point : points)
    {
        preset.values[pointIndex (wave, point.slot, 0)] = point.x;
        preset.values[pointIndex (wave, point.slot, 1)] = point.y;
        preset.values[pointIndex (wave, point.slot, 2)] = point.type;
    }
}
} // namespace

std::vector<uint8_t> FactoryBank::build()
{
    std::vector<uint8_t> bank (kBytes, 0);
    std::memcpy (bank.data(), &kVersion, sizeof kVersion);

    const auto& table = FactoryPrograms::all();

    // The loop stops at whichever runs out first, the table or the bank's program count. Preset
    // slots without a program stay all zero.
    for (size_t p = 0; p < table.size() && p < (size_t) kNumPrograms; ++p)
    {
        const auto& program = table[p];

        // The version-2 preset is the first kPresetBytes of a current record. Used and
        // visible wave stay at step 0 (wave 1). Index 3, MIDI, zoom and mix are left at 0:
        // the conversion to the current layout sets them.
        PresetRecord preset {};
        preset.version = kVersion;
        PresetBank::setName (preset, program.name);
        preset.values[kLoopLength] = (float) program.loopLength;
        preset.values[kUsedWave] = 0.0f;
        preset.values[kVisibleWave] = 0.0f;
        preset.values[kSpeedType] = (float) program.speedType;
        preset.values[kSpeed] = program.speed;

        writePoints (preset, 1, program.wave1);

        if (program.firstFlatWave > 0)
            for (int wave = program.firstFlatWave; wave <= kNumWaves; ++wave)
                writePoints (preset, wave, FactoryPrograms::flatWave());

        // Each preset lands right after the version word and the presets before it.
        std::memcpy (bank.data() + 4 + p * kPresetBytes, &preset, kPresetBytes);
    }

    return bank;
}

}   // namespace wobblor
