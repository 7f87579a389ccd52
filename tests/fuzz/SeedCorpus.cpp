// Writes the fuzzers' seed corpora: valid bank and preset chunks of every layout version
// 0..5 (from the factory bank, stepped forward by hand the way each version stored it),
// a few refused chunks, and short MIDI and automation scripts in the fuzzers' formats.
// Usage: fuzz_seed_corpus <corpus folder>   (writes <folder>/state, /midi, /automation)
// Inputs that once found a bug stay in the corpus beside the generated seeds
// (midi/absurd_tempo: a host tempo of 2.7e36 bpm).
#include "support/ProcessorProbe.h"
#include "engine/core/PresetBank.h"
#include "plugin/FactoryBank.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <vector>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr size_t kOldPreset = 2524;
constexpr size_t kNewPreset = 4924;
constexpr size_t kValues = 28;

void putInt (Bytes& b, size_t at, int32_t v) { std::memcpy (b.data() + at, &v, 4); }
float getFloat (const Bytes& b, size_t at) { float v; std::memcpy (&v, b.data() + at, 4); return v; }
void putFloat (Bytes& b, size_t at, float v) { std::memcpy (b.data() + at, &v, 4); }

// The factory's version-2 preset p with its version field set to `version` and, from
// version 3 on, the general values in the normalised form that version stored.
Bytes preset (const Bytes& factory, int p, int32_t version)
{
    Bytes out (factory.begin() + 4 + (long) (kOldPreset * (size_t) p), factory.begin() + 4 + (long) (kOldPreset * (size_t) (p + 1)));
    putInt (out, 0, version);

    if (version >= 3)
    {
        const float scale[] = { 1.0f / 18.0f, 1.0f / 10.0f, 1.0f / 10.0f, 1.0f / 3.0f, 0.5f };
        for (int k = 0; k < 5; ++k)
            putFloat (out, kValues + 4 * (size_t) k, getFloat (out, kValues + 4 * (size_t) k) * scale[k]);
    }

    if (version >= 4)
        out.resize (kNewPreset, 0);

    return out;
}

Bytes bank (const Bytes& factory, int32_t version)
{
    Bytes out (4, 0);
    putInt (out, 0, version);

    for (int p = 0; p < (version <= 1 ? 8 : 16); ++p)
    {
        const auto record = preset (factory, p, version);
        out.insert (out.end(), record.begin(), record.end());
    }

    return out;
}

bool write (const juce::File& file, const void* data, size_t size)
{
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    return true;
}

bool write (const juce::File& file, const Bytes& b) { return write (file, b.data(), b.size()); }

// Script helpers: each mirrors what the fuzzer reads.
struct Script
{
    Bytes b;
    Script& u8 (int v) { b.push_back ((uint8_t) v); return *this; }
    Script& u16 (int v) { return u8 (v & 0xff).u8 ((v >> 8) & 0xff); }

    static int statusIndex (int status) { return status == 0x90 ? 0 : status == 0x80 ? 1 : 2; }

    // MidiFuzzer: a block of `sizeKind` (see blockSize) with channel messages at in-block positions.
    Script& block (int sizeKind, std::initializer_list<std::array<int, 4>> events)
    {
        u8 (0).u8 (sizeKind).u8 ((int) events.size());
        for (auto& e : events)   // position, status, data1, data2
            u8 (2).u16 (e[0]).u8 (2).u8 (statusIndex (e[1] & 0xf0)).u8 (e[1] & 0x0f).u8 (e[2]).u8 (e[3]);
        return *this;
    }

    // AutomationFuzzer: setParameter (index, a value from the special table or u16 / 65535).
    Script& special (int index, int which) { return u8 (0).u8 (0).u16 (index).u8 (which); }
    Script& value (int index, int v16) { return u8 (0).u8 (0).u16 (index).u8 (200).u16 (v16); }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto state = root.getChildFile ("state");
    const auto factory = FactoryBank::build();
    bool ok = true;

    for (int v = 0; v <= 4; ++v)
    {
        const auto b = bank (factory, v);
        BankRecord check;
        if (! PresetBank::convertBank (b.data(), b.size(), check))
        {
            std::fprintf (stderr, "generated bank v%d is refused\n", v);
            ok = false;
        }
        ok = write (state.getChildFile ("bank_v" + juce::String (v)), b) && ok;
        ok = write (state.getChildFile ("preset_v" + juce::String (v)), preset (factory, 3, v)) && ok;
    }

    {
        ProcessorProbe p;
        p.setCurrentProgram (10);
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        ok = write (state.getChildFile ("bank_current"), chunk.getData(), chunk.getSize()) && ok;
        p.getCurrentProgramStateInformation (chunk);
        ok = write (state.getChildFile ("preset_current"), chunk.getData(), chunk.getSize()) && ok;

        // Refused: a newer version, a chunk cut short, nothing but a version.
        Bytes newer (chunk.getSize());
        std::memcpy (newer.data(), chunk.getData(), newer.size());
        putInt (newer, 0, kCurrentBankVersion + 1);
        ok = write (state.getChildFile ("preset_newer"), newer) && ok;
        newer.resize (1000);
        putInt (newer, 0, kCurrentBankVersion);
        ok = write (state.getChildFile ("preset_current_short"), newer) && ok;
        ok = write (state.getChildFile ("version_only"), Bytes { 1, 0, 0, 0 }) && ok;
    }

    const auto midi = root.getChildFile ("midi");
    ok = write (midi.getChildFile ("notes"),
                Script().block (2, { { { 0, 0x90, 60, 100 } }, { { 300, 0x80, 60, 0 } } })
                        .block (3, { { { 10, 0x91, 64, 90 } } })
                        .block (0, {})
                        .block (1, { { { 0, 0x80, 64, 0 } } }).b) && ok;
    ok = write (midi.getChildFile ("retrigger"),
                Script().u8 (6).u8 (4)                                         // program 4
                        .u8 (4).u8 (0).u16 (4).u8 (60)                         // "Speed Type": a note mode
                        .block (2, { { { 5, 0x90, 48, 127 } }, { { 6, 0x90, 55, 1 } }, { { 400, 0xb0, 123, 0 } } })
                        .block (5, { { { 100, 0x90, 72, 64 } } }).b) && ok;
    ok = write (midi.getChildFile ("transport"),
                Script().u8 (7).u8 (0).u8 (1).u8 (1).u8 (6).u8 (3).u8 (3)     // odd tempo
                        .block (4, { { { 0, 0x90, 60, 100 } } }).b) && ok;

    const auto automation = root.getChildFile ("automation");
    ok = write (automation.getChildFile ("non_finite"),
                Script().special (16, 0).special (5, 2).special (24, 3).special (25, 4).special (26, 7)
                        .u8 (144).u16 (512).u8 (1).u8 (151).b) && ok;
    ok = write (automation.getChildFile ("ranges"),
                Script().value (4, 65535).value (5, 30000).value (24, 12).value (25, 65535).value (26, 40000)
                        .u8 (147).u8 (1).u8 (144).u16 (700).u8 (0).u8 (148).u8 (7).u8 (0).u8 (0).u8 (0).b) && ok;
    ok = write (automation.getChildFile ("names"),
                Script().u8 (149).u8 (255).u8 (255).u8 (255).u8 (255)
                        .u8 (150).u8 (3).u8 (30).u16 (0xa4c3).u16 (0x41f0).b) && ok;

    return ok ? 0 : 1;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
