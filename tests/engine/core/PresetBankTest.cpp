/*
 * Tests the conversion of stored bank and preset chunks from every older layout into the current
 * BankRecord and PresetRecord, and the name helpers. Raw writers lay out old chunks byte by byte.
 * A preset is a four-byte version, a 24-byte name and floats from byte 28: 624 floats up to
 * version 3 and 1224 from version 4. A bank is its own four-byte version followed by 8 presets up
 * to version 1 and 16 after that. The tests check converted values, refusal of unknown versions,
 * truncated chunks and null data with the output left untouched, bit-exact pass-through of current
 * data, and how names are cut.
 */
#include "plugin/FactoryBank.h"
#include "plugin/FactoryPrograms.h"
#include "engine/core/PresetBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace wobblor;

namespace
{
// Four bytes of version plus the 24-byte name.
constexpr size_t kValuesOffset = 28;

// Each size is 4 + presets × preset size: 4 + 8 × 2524 = 20196, 4 + 16 × 2524 = 40388, and 4 + 16
// × 4924 = 78788.
size_t bankSize (int version) { return version <= 1 ? 20196 : version <= 3 ? 40388 : 78788; }
// A preset is 28 bytes plus its floats: 28 + 624 × 4 = 2524 up to version 3, and 28 + 1224 × 4 =
// 4924 after.
size_t presetSize (int version) { return version <= 3 ? 2524 : 4924; }
int presetCount (int version) { return version <= 1 ? 8 : 16; }

// Raw chunk writers, independent of the record structs, for the old layouts.
void putInt (std::vector<uint8_t>& chunk, size_t offset, int32_t v) { std::memcpy (chunk.data() + offset, &v, 4); }
void putFloat (std::vector<uint8_t>& chunk, size_t offset, float v) { std::memcpy (chunk.data() + offset, &v, 4); }

// Presets follow the bank's four-byte version back to back, so preset 3 of a version-2 bank starts
// at 4 + 3 × 2524 = 7576.
size_t presetOffset (int bankVersion, int p) { return 4 + presetSize (bankVersion) * (size_t) p; }

std::vector<uint8_t> makePreset (int version)
{
    // Versions outside 0..kCurrentBankVersion get the current size. A bad-version chunk is then
    // still long enough, and only its version is wrong; every other byte is zero.
    std::vector<uint8_t> chunk (presetSize (version < 0 || version > kCurrentBankVersion ? kCurrentBankVersion
                                                                                         : version),
                                0);
    putInt (chunk, 0, version);
    return chunk;
}

void putPresetValue (std::vector<uint8_t>& chunk, size_t presetStart, int k, float v)
{
    // Value k of the preset starting at presetStart sits 28 + 4k bytes in.
    putFloat (chunk, presetStart + kValuesOffset + 4 * (size_t) k, v);
}

void putPresetName (std::vector<uint8_t>& chunk, size_t presetStart, const char* name)
{
    // Copies the name together with its terminating zero, so names passed here must be at most 23
    // characters to stay inside the 24-byte field.
    std::memcpy (chunk.data() + presetStart + 4, name, std::strlen (name) + 1);
}

// A bank whose every preset has the bank's version and name "P<p>".
std::vector<uint8_t> makeBank (int version)
{
    std::vector<uint8_t> chunk (bankSize (version), 0);
    putInt (chunk, 0, version);
    for (int p = 0; p < presetCount (version); ++p)
    {
        putInt (chunk, presetOffset (version, p), version);
        putPresetName (chunk, presetOffset (version, p), ("P" + std::to_string (p)).c_str());
    }
    return chunk;
}

std::unique_ptr<BankRecord> filledBank (uint8_t pattern)
{
    // Every byte is set to pattern, so a test can tell whether a conversion wrote any of it.
    auto bank = std::make_unique<BankRecord>();
    std::memset (bank.get(), pattern, sizeof (BankRecord));
    return bank;
}

bool sameBytes (const void* a, const void* b, size_t n) { return std::memcmp (a, b, n) == 0; }

bool allZero (const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

int stepOf (float v, int n)
{
    // Adds a small upward bias and clamps to the last step. A stored 3/7 (0.42857143) × 7 lands on
    // 3 and reads as step 3, while 1.0 × 18 = 18 clamps to step 17.
    const int s = (int) ((v + 0.00001f) * (float) n);
    return s < n - 1 ? s : n - 1;
}

// Parameter index of a wave point, with wave and slot counted from 1 and attribute 0 = X, 1 = Y, 2
// = Type. For example, wave 2, slot 21, X gives 624 + 60 + 0 = 684.
int pointIndex (int wave, int slot, int attribute)
{
    return slot <= 20 ? 24 + (wave - 1) * 60 + (slot - 1) * 3 + attribute
                      : 624 + (wave - 1) * 60 + (slot - 21) * 3 + attribute;
}

// The stored step of an old speed type after conversion: "Beat Synced" or "Hertz Synced"
// of the seven types.
int convertedSpeedTypeStep (FactoryPrograms::SpeedType type)
{
    return type == FactoryPrograms::kHertzSynced ? 3 : 0;
}

// Points in use per wave: wave 1's listed points, and the flat wave's two from firstFlatWave on.
std::vector<int> pointsInUse (const FactoryPrograms::Program& program)
{
    std::vector<int> counts (10, 0);
    counts[0] = (int) program.wave1.size();

    // Waves other than wave 1 stay at zero unless firstFlatWave is above 1. Then every wave from
    // firstFlatWave to 10 counts two points.
    if (program.firstFlatWave > 1)
        for (int wave = program.firstFlatWave; wave <= 10; ++wave)
            counts[(size_t) wave - 1] = 2;

    return counts;
}

BankRecord& convertedFactoryBank()
{
    // The bank is built and converted once and shared by every test that calls this. A failed
    // conversion is reported in the first of those tests.
    static BankRecord bank = [] {
        BankRecord b {};
        const auto chunk = FactoryBank::build();
        EXPECT_TRUE (PresetBank::convertBank (chunk.data(), chunk.size(), b));
        return b;
    }();
    return bank;
}
} // namespace

TEST (FactoryBankTest, IsVersionTwoBankOfVersionTwoPresets)
{
    const auto chunk = FactoryBank::build();
    // A version-2 bank: 4 + 16 × 2524 bytes.
    ASSERT_EQ (chunk.size(), 40388u);

    int32_t version;
    std::memcpy (&version, chunk.data(), 4);
    EXPECT_EQ (version, 2);

    for (int p = 0; p < 16; ++p)
    {
        std::memcpy (&version, chunk.data() + presetOffset (2, p), 4);
        EXPECT_EQ (version, 2) << "preset " << p;
    }
}

TEST (FactoryBankTest, ConvertsToTheListedPresets)
{
    const auto& programs = FactoryPrograms::all();
    ASSERT_EQ (programs.size(), 16u);
    const BankRecord& bank = convertedFactoryBank();
    EXPECT_EQ (bank.version, kCurrentBankVersion);

    for (int p = 0; p < 16; ++p)
    {
        SCOPED_TRACE ("program " + std::to_string (p));
        const auto& expected = programs[(size_t) p];
        const PresetRecord& preset = bank.presets[p];
        const float* v = preset.values;
        const auto inUse = pointsInUse (expected);

        EXPECT_EQ (preset.version, kCurrentBankVersion);
        EXPECT_EQ (PresetBank::getName (preset), expected.name);

        // Loop length is stored as its step count over 18, and stepOf must read that step back.
        EXPECT_EQ (v[0], (float) expected.loopLength / 18.0f);
        EXPECT_EQ (stepOf (v[0], 18), (int) expected.loopLength);
        EXPECT_EQ (v[1], 0.0f);
        EXPECT_EQ (v[2], 0.0f);
        EXPECT_EQ (v[3], 1.0f);
        // Hertz Synced becomes 3/7, which is step 3 of the seven speed types. Every other old type
        // becomes step 0.
        EXPECT_EQ (v[4], expected.speedType == FactoryPrograms::kHertzSynced ? 0.42857143f : 0.0f);
        EXPECT_EQ (stepOf (v[4], 7), convertedSpeedTypeStep (expected.speedType));
        EXPECT_EQ (v[5], expected.speed);
        EXPECT_EQ (v[8], 0.0f);
        // 1/17 is step 1 of the 17 steps of index 9.
        EXPECT_EQ (v[9], 0.05882353f);
        EXPECT_EQ (stepOf (v[9], 17), 1);
        EXPECT_EQ (v[10], 0.0f);
        EXPECT_EQ (v[11], 0.0f);
        // 5/13, the same value the editor's default gives the scope zoom.
        EXPECT_EQ (v[14], 0.3846154f);
        EXPECT_EQ (v[16], 1.0f);
        EXPECT_EQ (v[6], 0.0f) << "Phase";
        EXPECT_EQ (v[17], 0.0f) << "Smooth";

        EXPECT_EQ (v[7], 0.0f) << "Trigger: Notes";
        EXPECT_EQ (v[12], 0.0f) << "Detect: Full Range";
        EXPECT_EQ (v[13], 0.6f) << "Threshold: -24 dB";
        EXPECT_EQ (v[15], 0.349485f) << "Hold: 50 ms";

        for (int k : { 18, 19, 20, 21, 22, 23 })
            EXPECT_EQ (v[k], 0.0f) << "reserved index " << k;

        // Slots 21 to 40 did not exist in a version-2 preset, so they stay empty.
        for (int k = 624; k < 1224; ++k)
            ASSERT_EQ (v[k], 0.0f) << "slots 21-40, index " << k;

        // Every value must be normalized.
        for (int k = 0; k < 1224; ++k)
            ASSERT_TRUE (v[k] >= 0.0f && v[k] <= 1.0f) << "index " << k;

        for (int wave = 1; wave <= 10; ++wave)
        {
            // A point counts as used when its Type is non-zero, and the count per wave must match
            // pointsInUse.
            int used = 0;
            for (int slot = 1; slot <= 40; ++slot)
                if (v[pointIndex (wave, slot, 2)] != 0.0f)
                    ++used;
            EXPECT_EQ (used, inUse[(size_t) wave - 1]) << "wave " << wave;
        }

        // Listed wave-1 points keep their x, y and type exactly, and every unlisted slot in 1..20
        // has Type 0.
        std::vector<bool> listed (21, false);
        for (const auto& point : expected.wave1)
        {
            listed[(size_t) point.slot] = true;
            EXPECT_EQ (v[pointIndex (1, point.slot, 0)], point.x) << "slot " << point.slot;
            EXPECT_EQ (v[pointIndex (1, point.slot, 1)], point.y) << "slot " << point.slot;
            EXPECT_EQ (v[pointIndex (1, point.slot, 2)], point.type) << "slot " << point.slot;
        }
        for (int slot = 1; slot <= 20; ++slot)
            EXPECT_TRUE (listed[(size_t) slot] || v[pointIndex (1, slot, 2)] == 0.0f) << "unlisted slot " << slot;

        // The other waves in use hold the flat two-point wave.
        for (int wave = 2; wave <= 10; ++wave)
        {
            if (inUse[(size_t) wave - 1] == 0)
                continue;
            SCOPED_TRACE ("wave " + std::to_string (wave));
            // The flat wave uses only slots 1 and 20, both with Type 1.0 and the same y. Its x
            // runs from 0 in slot 1 to 1 in slot 20.
            EXPECT_EQ (v[pointIndex (wave, 1, 0)], 0.0f);
            EXPECT_EQ (v[pointIndex (wave, 1, 1)], 0.7106816f);
            EXPECT_EQ (v[pointIndex (wave, 1, 2)], 1.0f);
            EXPECT_EQ (v[pointIndex (wave, 20, 0)], 1.0f);
            EXPECT_EQ (v[pointIndex (wave, 20, 1)], 0.7106816f);
            EXPECT_EQ (v[pointIndex (wave, 20, 2)], 1.0f);
        }
    }
}

TEST (PresetBankTest, OldSmallBanksFillBothHalves)
{
    // Versions 0 and 1 hold eight presets. The converted bank has 16, with preset p taken from p %
    // 8.
    for (int version : { 0, 1 })
    {
        SCOPED_TRACE ("bank version " + std::to_string (version));
        auto chunk = makeBank (version);
        for (int p = 0; p < 8; ++p)
        {
            const size_t at = presetOffset (version, p);
            putPresetName (chunk, at, std::string (1, (char) ('A' + p)).c_str());
            // The old loop length is a raw step count (p), which converts to p / 18.
            putPresetValue (chunk, at, 0, (float) p);
            putPresetValue (chunk, at, 4, 1.0f);   // dropped: no speed type before version 2
            // Speed did not exist before version 2 either, so it converts to 0.
            putPresetValue (chunk, at, 5, 0.5f);
            // Index 623 is the last float of the old layout (wave 10, slot 20, Type) and is kept.
            putPresetValue (chunk, at, 623, 0.125f * (float) p);
        }

        // Filled with 0xAB so that any byte the conversion misses would show.
        auto out = filledBank (0xAB);
        ASSERT_TRUE (PresetBank::convertBank (chunk.data(), chunk.size(), *out));
        EXPECT_EQ (out->version, kCurrentBankVersion);

        for (int p = 0; p < 16; ++p)
        {
            const PresetRecord& preset = out->presets[p];
            const int source = p % 8;
            EXPECT_EQ (preset.version, kCurrentBankVersion);
            EXPECT_EQ (PresetBank::getName (preset), std::string (1, (char) ('A' + source))) << p;
            EXPECT_EQ (preset.values[0], (float) source / 18.0f) << p;
            EXPECT_EQ (preset.values[4], 0.0f) << p;
            EXPECT_EQ (preset.values[5], 0.0f) << p;
            EXPECT_EQ (preset.values[623], 0.125f * (float) source) << p;
            // The new slots from 624 on start empty.
            EXPECT_EQ (preset.values[624], 0.0f) << p;
        }
    }
}

// One value written at index into a preset of the given version, and the value expected at
// checkedIndex after conversion.
struct ValueCase
{
    int version;
    int index;
    float stored;
    int checkedIndex;
    float expected;
};

TEST (PresetBankTest, ConvertsValuesOfEachOldVersion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Versions 2 and 3 store raw counts. Loop length 12 becomes 12/18, used wave 9 becomes 0.9,
    // visible wave 3 becomes 0.3, and speed type 1 becomes 3/7. A version-4 speed type of 0.5 or
    // 0.74 becomes 3/7, while 0.4999, 1.0, −0.3, NaN and 1e30 become 0.
    const ValueCase cases[] {
        { 2, 0, 12.0f, 0, 0.6666667f },   // "2 Bars (8/4)"
        { 0, 0, 12.0f, 0, 12.0f / 18.0f },
        { 2, 1, 9.0f, 1, 0.9f },
        { 2, 2, 3.0f, 2, 0.3f },
        { 2, 3, 0.0f, 3, 1.0f },
        { 2, 4, 1.0f, 4, 0.42857143f },
        { 2, 4, 0.0f, 4, 0.0f },
        { 1, 4, 1.0f, 4, 0.0f },   // speed type and speed did not exist yet
        { 1, 5, 0.7f, 5, 0.0f },
        { 2, 5, 0.7f, 5, 0.7f },
        { 4, 4, 0.5f, 4, 0.42857143f },
        { 4, 4, 0.4999f, 4, 0.0f },
        { 4, 4, 0.74f, 4, 0.42857143f },
        { 4, 4, 1.0f, 4, 0.0f },
        { 4, 4, -0.3f, 4, 0.0f },
        { 4, 4, nan, 4, 0.0f },
        { 4, 4, 1.0e30f, 4, 0.0f },
        { 3, 4, 0.5f, 4, 0.42857143f },
        { 7, 4, 0.5f, 4, 0.5f },   // current presets are taken as they are
        { 6, 4, 0.5f, 4, 0.5f },
        { 5, 4, 0.5f, 4, 0.5f },
        { 4, 8, 0.7f, 8, 0.0f },
        { 4, 9, 0.7f, 9, 0.05882353f },
        { 4, 10, 0.7f, 10, 0.0f },
        { 4, 11, 0.7f, 11, 0.0f },
        { 4, 14, 0.7f, 14, 0.3846154f },
        { 4, 16, 0.2f, 16, 1.0f },
        { 4, 19, 0.2f, 19, 0.2f },
        { 4, 1000, 0.3f, 1000, 0.3f },
        { 3, 623, 0.3f, 623, 0.3f },
        { 0, 623, 0.3f, 623, 0.3f },
        // "Phase" and "Smooth" start off in every older layout, whatever their slots held.
        { 0, 6, 0.7f, 6, 0.0f },
        { 2, 6, 0.7f, 6, 0.0f },
        { 4, 6, 0.7f, 6, 0.0f },
        { 1, 17, 0.9f, 17, 0.0f },
        { 3, 17, 0.9f, 17, 0.0f },
        { 4, 17, 0.9f, 17, 0.0f },
        { 5, 6, 0.25f, 6, 0.25f },   // later presets keep them
        { 5, 17, 0.5f, 17, 0.5f },
        // The audio trigger's slots were reserved before version 6: older presets always
        // play from notes, whatever a host left in them, the detector set to -24 dB and 50 ms.
        { 5, 7, 0.9f, 7, 0.0f },
        { 5, 12, 0.9f, 12, 0.0f },
        { 5, 13, 0.9f, 13, 0.6f },
        { 5, 15, 0.9f, 15, 0.349485f },
        { 4, 7, 1.0f, 7, 0.0f },
        { 2, 15, 0.5f, 15, 0.349485f },
        { 0, 13, 0.5f, 13, 0.6f },
        { 6, 7, 0.5f, 7, 0.5f },   // later presets keep the trigger
        { 6, 15, 0.25f, 15, 0.25f },
        // "Low Keep" was reserved before version 7: older presets always play unsplit.
        { 6, 18, 0.9f, 18, 0.0f },
        { 4, 18, 0.2f, 18, 0.0f },
        { 0, 18, 0.5f, 18, 0.0f },
        { 7, 18, 0.4f, 18, 0.4f },   // current presets keep it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("version " + std::to_string (c.version) + ", index " + std::to_string (c.index));
        auto chunk = makePreset (c.version);
        // The preset chunk starts at offset 0, so the value lands at 28 + 4 × index.
        putPresetValue (chunk, 0, c.index, c.stored);

        PresetRecord out {};
        ASSERT_TRUE (PresetBank::convertPreset (chunk.data(), chunk.size(), out));
        EXPECT_EQ (out.version, kCurrentBankVersion);
        EXPECT_EQ (out.values[c.checkedIndex], c.expected);
    }
}

TEST (PresetBankTest, OldPresetGainsEmptySlotsAndIgnoresBytesBeyondItsLayout)
{
    // Versions 0 to 3 use the 624-value layout.
    for (int version = 0; version <= 3; ++version)
    {
        SCOPED_TRACE ("version " + std::to_string (version));
        // An old preset followed by unrelated bytes: only its own 2,524 bytes count.
        std::vector<uint8_t> chunk (4924, 0x3F);
        putInt (chunk, 0, version);
        putPresetName (chunk, 0, "Old");
        // The 624 old values are zeroed, but bytes from 2524 on stay 0x3F, which as floats are
        // non-zero. Zeros in 624..1223 therefore show that those bytes were not read.
        for (int k = 0; k < 624; ++k)
            putPresetValue (chunk, 0, k, 0.0f);

        PresetRecord out {};
        ASSERT_TRUE (PresetBank::convertPreset (chunk.data(), chunk.size(), out));
        EXPECT_EQ (PresetBank::getName (out), "Old");
        EXPECT_TRUE (allZero (out.values + 624, 600 * sizeof (float)));
    }
}

TEST (PresetBankTest, NameIsCarriedUpToItsZeroByte)
{
    auto chunk = makePreset (3);
    // Copies 24 bytes: "AB", its zero, and leftover bytes after it that the conversion must not
    // carry over.
    std::memcpy (chunk.data() + 4, "AB\0leftover-bytes-here!", 24);

    PresetRecord out {};
    ASSERT_TRUE (PresetBank::convertPreset (chunk.data(), chunk.size(), out));
    EXPECT_EQ (PresetBank::getName (out), "AB");
    // The 22 bytes after "AB" must be zero in the record.
    EXPECT_TRUE (allZero (out.name + 2, 22));

    // A name filling all 24 bytes without a zero is kept whole.
    std::memcpy (chunk.data() + 4, "abcdefghijklmnopqrstuvwx", 24);
    ASSERT_TRUE (PresetBank::convertPreset (chunk.data(), chunk.size(), out));
    EXPECT_EQ (PresetBank::getName (out), "abcdefghijklmnopqrstuvwx");
}

TEST (PresetBankTest, UnknownVersionsAreRefusedAndLeaveOutUntouched)
{
    // Versions above the current one, negative values and the smallest int32 are all refused.
    for (int version : { 8, 9, -1, 1000, std::numeric_limits<int32_t>::min() })
    {
        SCOPED_TRACE ("version " + std::to_string (version));
        auto bankChunk = makeBank (5);
        putInt (bankChunk, 0, version);
        auto out = filledBank (0x5A);
        // A second bank with the same fill, used as the reference.
        const auto before = filledBank (0x5A);
        EXPECT_FALSE (PresetBank::convertBank (bankChunk.data(), bankChunk.size(), *out));
        EXPECT_TRUE (sameBytes (out.get(), before.get(), sizeof (BankRecord)));

        auto presetChunk = makePreset (5);
        putInt (presetChunk, 0, version);
        PresetRecord preset;
        std::memset (&preset, 0x5A, sizeof preset);
        EXPECT_FALSE (PresetBank::convertPreset (presetChunk.data(), presetChunk.size(), preset));
        // presets[0] of the 0x5A bank is a record made of the same 0x5A bytes, so the refused
        // preset must still match it.
        EXPECT_TRUE (sameBytes (&preset, &before->presets[0], sizeof preset));
    }

    auto out = filledBank (0x5A);
    // Null data is refused even when the size given is a full layout.
    EXPECT_FALSE (PresetBank::convertBank (nullptr, 78788, *out));
    PresetRecord preset {};
    EXPECT_FALSE (PresetBank::convertPreset (nullptr, 4924, preset));
}

// Every chunk shorter than its layout is refused. The chunk is placed at the very end of
// its allocation, so a read past `size` leaves the buffer (and trips a sanitizer).
TEST (PresetBankTest, TruncatedChunksAreRefusedAndLeaveOutUntouched)
{
    // Reference image of an untouched output.
    const auto pristine = filledBank (0xC3);

    for (int version = 0; version <= kCurrentBankVersion; ++version)
    {
        SCOPED_TRACE ("version " + std::to_string (version));
        const size_t full = bankSize (version);
        auto buffer = makeBank (version);
        auto out = filledBank (0xC3);

        // Tries every size from 0 up to one byte short of the layout.
        for (size_t size = 0; size < full; ++size)
        {
            // The chunk ends at the buffer's last byte. For size 10 of a 20196-byte bank it starts
            // at byte 20186.
            uint8_t* chunk = buffer.data() + (full - size);
            // Chunks of four bytes or more carry the right version, so only their length can cause
            // the refusal.
            if (size >= 4)
                std::memcpy (chunk, &version, 4);

            ASSERT_FALSE (PresetBank::convertBank (chunk, size, *out)) << "bank size " << size;
            ASSERT_EQ (out->version, pristine->version) << "bank size " << size;
            // The version is checked at every size, but the whole record only at multiples of 97
            // and at the 63 sizes just below full.
            if (size % 97 == 0 || full - size < 64)
            {
                ASSERT_TRUE (sameBytes (out.get(), pristine.get(), sizeof (BankRecord))) << "bank size " << size;
            }
        }

        const size_t fullPreset = presetSize (version);
        auto presetBuffer = makePreset (version);
        PresetRecord preset;
        // Starts from the same 0xC3 bytes as the pristine bank's first preset.
        std::memcpy (&preset, &pristine->presets[0], sizeof preset);

        for (size_t size = 0; size < fullPreset; ++size)
        {
            uint8_t* chunk = presetBuffer.data() + (fullPreset - size);
            if (size >= 4)
                std::memcpy (chunk, &version, 4);

            ASSERT_FALSE (PresetBank::convertPreset (chunk, size, preset)) << "preset size " << size;
            ASSERT_TRUE (sameBytes (&preset, &pristine->presets[0], sizeof preset)) << "preset size " << size;
        }

        // The exact layout size is enough.
        auto exact = makeBank (version);
        EXPECT_TRUE (PresetBank::convertBank (exact.data(), exact.size(), *out));
        auto exactPreset = makePreset (version);
        EXPECT_TRUE (PresetBank::convertPreset (exactPreset.data(), exactPreset.size(), preset));
    }
}

struct BadPresetCase
{
    int bankVersion;
    int presetVersion;
};

// A preset that cannot be converted is left as a zeroed record (version 0) in the next
// bank. Later bank steps convert that record like any version-0 preset, so it ends as an
// empty preset: the current version, no name, no points, only the values the steps from
// version 4 on fill in.
TEST (PresetBankTest, PresetOfBadVersionInsideOldBankBecomesEmpty)
{
    // Unknown versions, and versions newer than the bank's layout can hold.
    const BadPresetCase cases[] {
        { 2, 7 }, { 2, -1 }, { 2, 4 }, { 2, 5 }, { 0, 2 }, { 1, 3 }, { 3, 6 }, { 4, 9 }, { 4, -1 }, { 5, 8 }, { 5, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bank " + std::to_string (c.bankVersion) + ", preset " + std::to_string (c.presetVersion));
        auto chunk = makeBank (c.bankVersion);
        const int bad = 3;
        // Preset 3 gets the bad version plus a non-zero speed and a non-zero wave value, neither
        // of which may show in the empty result.
        putInt (chunk, presetOffset (c.bankVersion, bad), c.presetVersion);
        putPresetValue (chunk, presetOffset (c.bankVersion, bad), 5, 0.5f);
        putPresetValue (chunk, presetOffset (c.bankVersion, bad), 30, 0.5f);

        // Dropped in the last step, the record stays zeroed; dropped earlier, the later steps
        // take the zeroed record as a version-0 preset and give it their defaults.
        PresetRecord empty {};
        // Only a bank at least two steps old passes the zeroed record through a later step that
        // fills in values 3, 9, 13, 14, 15 and 16.
        if (c.bankVersion < kCurrentBankVersion - 1)
        {
            empty.version = kCurrentBankVersion;
            empty.values[3] = 1.0f;
            empty.values[9] = 0.05882353f;
            empty.values[14] = 0.3846154f;
            empty.values[16] = 1.0f;
            empty.values[13] = 0.6f;
            empty.values[15] = 0.349485f;
        }

        auto out = filledBank (0xEE);
        ASSERT_TRUE (PresetBank::convertBank (chunk.data(), chunk.size(), *out));
        EXPECT_EQ (out->version, kCurrentBankVersion);

        for (int p = 0; p < 16; ++p)
        {
            // Small banks repeat their eight presets, so both copies of preset 3 come out empty.
            const int source = c.bankVersion <= 1 ? p % 8 : p;
            if (source == bad)
            {
                EXPECT_TRUE (sameBytes (&out->presets[p], &empty, sizeof empty)) << "preset " << p;
            }
            else
            {
                EXPECT_EQ (out->presets[p].version, kCurrentBankVersion) << "preset " << p;
                EXPECT_EQ (PresetBank::getName (out->presets[p]), "P" + std::to_string (source));
            }
        }
    }
}

TEST (PresetBankTest, CurrentBankAndPresetRoundTripBitExactly)
{
    // A fixed seed gives the same random bytes on every run.
    std::mt19937 random (1234);
    std::vector<uint8_t> chunk (78788);
    for (auto& byte : chunk)
        byte = (uint8_t) random();
    putInt (chunk, 0, kCurrentBankVersion);   // presets keep whatever version they claim

    auto out = filledBank (0);
    ASSERT_TRUE (PresetBank::convertBank (chunk.data(), chunk.size(), *out));
    // The whole chunk, including every preset's random version, must come through byte for byte.
    EXPECT_TRUE (sameBytes (out.get(), chunk.data(), chunk.size()));

    // The first preset's bytes, with its version set to the current one.
    std::vector<uint8_t> presetChunk (chunk.begin() + 4, chunk.begin() + 4 + 4924);
    putInt (presetChunk, 0, kCurrentBankVersion);
    PresetRecord preset {};
    ASSERT_TRUE (PresetBank::convertPreset (presetChunk.data(), presetChunk.size(), preset));
    EXPECT_TRUE (sameBytes (&preset, presetChunk.data(), presetChunk.size()));
}

// An input name and the bytes setName should store for it.
struct NameCase
{
    const char* input;
    const char* stored;
};

TEST (PresetBankTest, SetNameCutsAtCharacterBoundary)
{
    // Stored names are at most 23 bytes and end only where a whole character ends. Malformed or
    // cut-off bytes end the name where they start.
    const NameCase cases[] {
        { "", "" },
        { "Left to Right", "Left to Right" },
        { "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw" },                   // 23 bytes fit
        { "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw" },            // 30 -> 23
        { "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
          "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84" },   // 13 x "Ä" -> 11
        { "a\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
          "a\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84" },  // "Ä" ends at byte 23
        { "abcdefghijklmnopqrstu\xF0\x9F\x98\x80", "abcdefghijklmnopqrstu" },        // emoji over byte 23
        { "abcdefghijklmnopqrs\xF0\x9F\x98\x80", "abcdefghijklmnopqrs\xF0\x9F\x98\x80" },   // emoji just fits
        { "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
          "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" },      // 8 x "€" -> 7
        { "ab\xFF" "cd", "ab" },                                                     // malformed text ends the name
        { "ab\xC3", "ab" },                                                          // cut-off character
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        PresetRecord preset;
        // Every byte is set to 0x77, so the version check shows that setName writes only the name
        // field.
        std::memset (&preset, 0x77, sizeof preset);
        // A longer earlier name, so the test also shows that its leftover bytes are cleared.
        PresetBank::setName (preset, "a name that was there before");
        PresetBank::setName (preset, c.input);

        const size_t length = std::strlen (c.stored);
        // At most 23 bytes, which leaves room for the terminating zero.
        ASSERT_LE (length, 23u);
        EXPECT_EQ (PresetBank::getName (preset), c.stored);
        // Every byte after the stored name must be zero.
        EXPECT_TRUE (allZero (preset.name + length, 24 - length));
        EXPECT_EQ (preset.version, 0x77777777);
    }
}
