// Feeds arbitrary bytes to both set-state calls. A chunk the converter refuses must leave
// the whole state as it was and post the refusal; an accepted one must become exactly
// the converted bank or preset, with the live program's values clamped to 0..1.
#include "FuzzFixture.h"
#include "engine/core/PresetBank.h"

#include <cstring>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
const char* const kBankRefused = "Unable to load bank. It has been saved with a newer version of the software.";
const char* const kPresetRefused = "Unable to load preset. It has been saved with a newer version of the software.";
const char* const kPresetLoaded = "Loaded preset.";

// What loading a program does to a stored value before it goes live.
float clampedLikeLoad (float v) { return v < 0.0f ? 0.0f : juce::jmin (1.0f, v); }

BankRecord bankOf (const juce::MemoryBlock& chunk)
{
    FUZZ_CHECK (chunk.getSize() == sizeof (BankRecord), "bank chunk of %zu bytes", chunk.getSize());
    BankRecord b;
    std::memcpy (&b, chunk.getData(), sizeof b);
    return b;
}

bool sameBytes (const void* a, const void* b, size_t n) { return std::memcmp (a, b, n) == 0; }

// The live preset after a load: version and name as stored, values as they went live.
void checkLivePreset (const PresetRecord& live, const PresetRecord& stored, int program)
{
    FUZZ_CHECK (live.version == stored.version, "program %d version %d, stored %d", program, live.version, stored.version);
    FUZZ_CHECK (sameBytes (live.name, stored.name, sizeof live.name), "program %d name changed", program);

    for (int i = 0; i < kNumPresetValues; ++i)
    {
        const float expected = clampedLikeLoad (stored.values[i]);
        FUZZ_CHECK (live.values[i] == expected, "program %d value %d is %g, stored %g",
                    program, i, (double) live.values[i], (double) stored.values[i]);
        FUZZ_CHECK (std::isfinite (live.values[i]), "program %d value %d not finite", program, i);
    }
}

void fuzzBank (FuzzFixture& f, const uint8_t* data, size_t size)
{
    auto& p = *f.processor;
    juce::MemoryBlock before, after;
    p.getStateInformation (before);

    BankRecord expected {};
    const bool accepted = PresetBank::convertBank (data, size, expected);

    f.messages.texts.clear();
    p.setStateInformation (data, (int) size);
    p.getStateInformation (after);

    const bool refusalPosted = f.messages.texts.contains (kBankRefused);
    FUZZ_CHECK (refusalPosted != accepted, "converter says %d, refusal posted %d", (int) accepted, (int) refusalPosted);

    if (! accepted)
    {
        FUZZ_CHECK (before == after, "a refused bank changed the state");
        return;
    }

    const auto bank = bankOf (after);
    const int current = p.getCurrentProgram();
    FUZZ_CHECK (bank.version == kCurrentBankVersion, "bank version %d", bank.version);

    for (int program = 0; program < kNumPrograms; ++program)
    {
        if (program == current)
            checkLivePreset (bank.presets[program], expected.presets[program], program);
        else
            FUZZ_CHECK (sameBytes (&bank.presets[program], &expected.presets[program], sizeof (PresetRecord)),
                        "program %d differs from the converted bank", program);
    }
}

void fuzzPreset (FuzzFixture& f, const uint8_t* data, size_t size)
{
    auto& p = *f.processor;
    juce::MemoryBlock before, after;
    p.getStateInformation (before);

    PresetRecord expected {};
    const bool accepted = PresetBank::convertPreset (data, size, expected);

    f.messages.texts.clear();
    p.setCurrentProgramStateInformation (data, (int) size);
    p.getStateInformation (after);

    const bool refusalPosted = f.messages.texts.contains (kPresetRefused);
    FUZZ_CHECK (refusalPosted != accepted, "converter says %d, refusal posted %d", (int) accepted, (int) refusalPosted);
    FUZZ_CHECK (f.messages.texts.contains (kPresetLoaded) == accepted, "\"Loaded preset.\" posted wrongly");

    if (! accepted)
    {
        FUZZ_CHECK (before == after, "a refused preset changed the state");
        return;
    }

    const auto old = bankOf (before);
    const auto bank = bankOf (after);
    const int current = p.getCurrentProgram();

    for (int program = 0; program < kNumPrograms; ++program)
    {
        if (program == current)
            checkLivePreset (bank.presets[program], expected, program);
        else
            FUZZ_CHECK (sameBytes (&bank.presets[program], &old.presets[program], sizeof (PresetRecord)),
                        "loading a preset changed program %d", program);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = FuzzFixture::get();

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    fuzzBank (f, data, size);

    // The program a chunk lands in should not matter; vary it anyway.
    f.processor->setCurrentProgram ((int) (size % kNumPrograms));
    fuzzPreset (f, data, size);

    // Whatever went live must also play: render one block and check the values.
    juce::MidiBuffer midi;
    f.render (64, midi);
    f.checkParameters();
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
