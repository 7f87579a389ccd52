/*
 * Tests program handling through ProcessorProbe. The checks cover the size and layout of the bank
 * and preset chunks, factory names and starting values, a bit-exact round trip, switching programs
 * while keeping the edits of the one left, and restoring whole banks and single presets. They also
 * check that newer, truncated or empty chunks are refused and reported, that names are cut to fit,
 * that a load reaches the engine all at once, and whether the current index travels with the state
 * for each wrapper type. MessageLog counts program-loaded events and collects tip messages from
 * the processor's dispatcher.
 */
#include "support/ProcessorProbe.h"
#include "engine/events/EventHandler.h"
#include "engine/events/EventIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace wobblor;

// Silences deprecation warnings up to the matching end macro at the bottom of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct MessageLog : public EventHandler
{
    explicit MessageLog (AudioProcessorBase& p) : EventHandler (&p.dispatcher)
    {
        subscribe (kEventTip);
        subscribe (kEventProgramLoaded);
    }

    void respond (const Event& e) override
    {
        // Only two IDs are subscribed, so any event other than a tip is a program load.
        if (e.id == kEventTip)
            messages.add (e.getString());
        else
            ++programLoads;
    }

    juce::StringArray messages;
    int programLoads = 0;
};

std::vector<float> allValues (ProcessorProbe& p)
{
    std::vector<float> v;
    for (int i = 0; i < kNumParameters; ++i)
        v.push_back (p.getParameter (i));
    return v;
}

TEST (Programs, NewInstanceBankChunk)
{
    ProcessorProbe p;
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);

    // 78788 = 4 + 16 × 4924: one leading four-byte field, then sixteen preset chunks of the size
    // checked below.
    ASSERT_EQ (chunk.getSize(), 78788u);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    // Two four-byte fields come first, then the first program's name; the 14 bytes compared
    // include its terminating nul.
    const unsigned char head[] = { 7, 0, 0, 0, 7, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (bytes, head, 8), 0);
    EXPECT_EQ (std::memcmp (bytes + 8, "Left to Right", 14), 0);

    EXPECT_EQ (p.getProgramName (0), juce::String ("Left to Right"));
    EXPECT_EQ (p.getProgramName (15), juce::String ("Init"));
    // There are 16 programs, so index 16 has no name.
    EXPECT_EQ (p.getProgramName (16), juce::String());
    EXPECT_EQ (p.getCurrentProgram(), 0);

    juce::MemoryBlock preset;
    p.getCurrentProgramStateInformation (preset);
    // A single preset chunk is one of the sixteen slices of the bank.
    EXPECT_EQ (preset.getSize(), 4924u);
}

TEST (Programs, InitialValuesAreProgramZero)
{
    ProcessorProbe p;
    EXPECT_EQ (stepOfValue (*p.model->loopLength.target, 18), 12) << "2 Bars (8/4)";
    EXPECT_EQ (stepOfValue (*p.model->speedType.target, 7), 0) << "Beat Synced";
    EXPECT_EQ (*p.model->mix.target, 1.0f);
    EXPECT_FLOAT_EQ (*p.model->scopeZoom.target, 5.0f / 13.0f);
    EXPECT_EQ (stepOfValue (*p.model->waves[0].points[0].type.target, 4), 1);
}

TEST (Programs, BankRoundTripsBitExactly)
{
    ProcessorProbe p;
    p.changeParameter (ParameterTable::kMix, 0.3f, false);
    p.changeProgramName (2, "Mine");
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    ProcessorProbe q;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    q.getStateInformation (again);

    // Comparing the blocks proves the second save matches the first byte for byte.
    EXPECT_EQ (saved, again);
    EXPECT_EQ (q.getParameter (ParameterTable::kMix), 0.3f);
    EXPECT_EQ (q.getProgramName (2), juce::String ("Mine"));
}

TEST (Programs, SwitchingKeepsEditsInThePresetLeft)
{
    ProcessorProbe p;
    p.changeParameter (ParameterTable::kMix, 0.25f, false);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), juce::String ("Ryhthm"));
    // Program 3's own mix value is live, not the edit made in program 0.
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 1.0f);

    p.setCurrentProgram (0);
    // Switching back brings the edit made before the first switch.
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.25f);
    // An index out of range is ignored, and program 0 stays current.
    p.setCurrentProgram (99);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (Programs, BankLoadKeepsCurrentIndexAndMakesItsPresetLive)
{
    ProcessorProbe source;
    source.setCurrentProgram (5);
    source.changeParameter (ParameterTable::kSpeed, 0.6f, false);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    ProcessorProbe p;
    MessageLog log (p);
    p.setCurrentProgram (5);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_EQ (p.getParameter (ParameterTable::kSpeed), 0.6f);
    // One silent block lets the audio side apply the queued values to the model.
    p.processSilence (1);
    EXPECT_EQ (*p.model->speed.target, 0.6f);
    // Two loads: one from setCurrentProgram (5) and one from the bank restore.
    EXPECT_EQ (log.programLoads, 2);
    EXPECT_TRUE (log.messages.isEmpty());
}

TEST (Programs, RefusedChunksChangeNothingAndSayWhy)
{
    ProcessorProbe p;
    MessageLog log (p);
    p.changeParameter (ParameterTable::kMix, 0.4f, false);
    const auto before = allValues (p);
    juce::MemoryBlock bankBefore;
    p.getStateInformation (bankBefore);

    juce::MemoryBlock newer (bankBefore);
    const int32_t newerVersion = kCurrentBankVersion + 1;
    // The first four bytes hold the bank version; this writes one past the current version.
    std::memcpy (newer.getData(), &newerVersion, 4);
    p.setStateInformation (newer.getData(), (int) newer.getSize());
    p.setStateInformation (bankBefore.getData(), 1000);   // truncated
    p.setStateInformation (nullptr, 0);
    // The right size for a preset, but its leading version is the newer one.
    p.setCurrentProgramStateInformation (newer.getData(), 4924);
    p.setCurrentProgramStateInformation (bankBefore.getData(), 3);

    EXPECT_EQ (allValues (p), before);
    juce::MemoryBlock bankAfter;
    p.getStateInformation (bankAfter);
    EXPECT_EQ (bankAfter, bankBefore);
    EXPECT_EQ (log.programLoads, 0);

    // One message per refused call, in call order: newer bank, truncated, empty, newer preset,
    // short preset.
    ASSERT_EQ (log.messages.size(), 5);
    EXPECT_EQ (log.messages[0], juce::String ("Unable to load bank. It has been saved with a newer version of the software."));
    EXPECT_EQ (log.messages[3], juce::String ("Unable to load preset. It has been saved with a newer version of the software."));
}

TEST (Programs, PresetChunkLoadsIntoCurrentSlot)
{
    ProcessorProbe source;
    source.setCurrentProgram (7);
    juce::MemoryBlock preset;
    source.getCurrentProgramStateInformation (preset);

    ProcessorProbe p;
    MessageLog log (p);
    p.setCurrentProgramStateInformation (preset.getData(), (int) preset.getSize());
    // A preset chunk fills the current slot, name included, without moving the index.
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String ("Slow Walker"));
    EXPECT_EQ (log.messages, juce::StringArray ("Loaded preset."));
}

TEST (Programs, NamesAreCutToFitAndStayValidText)
{
    ProcessorProbe p;
    p.changeProgramName (1, "abcdefghijklmnopqrstuvwxyz1234");
    // The 30-character name is cut to its first 23 characters.
    EXPECT_EQ (p.getProgramName (1), juce::String ("abcdefghijklmnopqrstuvw"));
    p.changeProgramName (1, juce::String::fromUTF8 ("\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84"));
    // Each character is two UTF-8 bytes, so 24 bytes are given; the cut keeps 11 whole characters
    // rather than half of one.
    EXPECT_EQ (p.getProgramName (1).length(), 11);
    // Out of range, so this only has to be ignored.
    p.changeProgramName (16, "ignored");
}
// What each wrapper saves: VST 2 the bare bank (its hosts keep the program number), the
// others the bank and the current program's index, which a restore makes current again.
// What the engine plays: every parameter's applied value.
std::vector<float> engineValues (ProcessorProbe& p)
{
    std::vector<float> v;
    for (int i = 0; i < kNumParameters; ++i)
        v.push_back (*p.getParameterEntry (i)->target);
    return v;
}

// A program reaches the engine whole: a drain that runs while a program is being loaded
// (a block on the audio thread, here run from the host's notification in the middle of
// the load) applies all of it or none of it, never the new loop length with the old wave.
TEST (Programs, ADrainDuringALoadTakesAllOfTheProgramOrNone)
{
    // fastToSlow is program 4 fully applied, and serves as the expected result.
    ProcessorProbe p, fastToSlow;
    fastToSlow.loadProgram (4, false);
    fastToSlow.drainParameterChanges();
    const auto before = engineValues (p);
    const auto after = engineValues (fastToSlow);
    ASSERT_NE (before, after);

    // Right after the first value in which the two programs differ.
    const int midway = (int) (std::mismatch (before.begin(), before.end(), after.begin()).first - before.begin());

    struct DrainMidway : public juce::AudioProcessorListener
    {
        DrainMidway (ProcessorProbe& probe, int index) : p (probe), at (index) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            // Drains only once, at the first notification for that index, while the load is still
            // under way.
            if (index == at && seen.empty())
            {
                p.drainParameterChanges();
                seen = engineValues (p);
            }
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        ProcessorProbe& p;
        const int at;
        std::vector<float> seen;
    } drain (p, midway);

    p.addListener (&drain);
    // This load notifies listeners, so DrainMidway runs in the middle of it.
    p.loadProgram (4, true);
    p.removeListener (&drain);

    ASSERT_FALSE (drain.seen.empty());
    EXPECT_TRUE (drain.seen == before || drain.seen == after) << "a block would play half a program";

    // Once the load has finished, a drain applies the rest.
    p.drainParameterChanges();
    EXPECT_EQ (engineValues (p), after);
}

TEST (ProgramState, TheIndexTravelsWithTheStateOutsideVst2)
{
    struct Case { juce::AudioProcessor::WrapperType wrapper; size_t size; int restored; };
    // VST saves only the bank, so the receiver keeps its own index 2; the other wrappers add 8
    // bytes, and index 6 comes back.
    const Case cases[] = { { juce::AudioProcessor::wrapperType_VST, 78788, 2 },
                           { juce::AudioProcessor::wrapperType_VST3, 78796, 6 },
                           { juce::AudioProcessor::wrapperType_LV2, 78796, 6 },
                           { juce::AudioProcessor::wrapperType_Standalone, 78796, 6 } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        ProcessorProbe a, b;
        // Resets the type so that instances built later are not affected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        a.setCurrentProgram (6);
        a.changeParameter (ParameterTable::kMix, 0.3f, false);
        juce::MemoryBlock state;
        a.getStateInformation (state);
        EXPECT_EQ (state.getSize(), c.size) << (int) c.wrapper;

        b.setCurrentProgram (2);
        b.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (b.getCurrentProgram(), c.restored) << (int) c.wrapper;
        if (c.restored == 6)
            EXPECT_EQ (b.getParameter (ParameterTable::kMix), 0.3f) << "the edited value is live";
    }
}

TEST (ProgramState, AnIndexCutShortOrOutOfRangeIsIgnored)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    ProcessorProbe a;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    a.setCurrentProgram (6);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    // The cases are: the bare bank; a trailer cut short; full trailers holding 16 or -1; and one
    // byte too many. In every case the index stays 2.
    const std::pair<size_t, int> cases[] = { { 78788, 6 }, { 78793, 6 }, { 78796, 16 }, { 78796, -1 }, { 78797, 6 } };
    for (auto [size, index] : cases)
    {
        juce::MemoryBlock variant (state.getData(), juce::jmin (size, state.getSize()));
        if (size > state.getSize())
            variant.append ("x", 1);
        if (size >= 78796)
            for (int k = 0; k < 4; ++k)
                variant[78792 + k] = (char) ((juce::uint32) index >> (8 * k));

        ProcessorProbe b;
        b.setCurrentProgram (2);
        b.setStateInformation (variant.getData(), (int) variant.getSize());
        EXPECT_EQ (b.getCurrentProgram(), 2) << size << " " << index;
        // The bank part loads even though the index is ignored.
        EXPECT_EQ (b.getProgramName (6), a.getProgramName (6)) << "the bank still loads";
    }
}

} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
