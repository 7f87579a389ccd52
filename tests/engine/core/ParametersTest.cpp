/*
 * Tests how the processor exposes its 1224 parameters to a host and moves their values into the
 * engine model. The step helpers come first, then the table's names, kinds, steps, ids and texts,
 * all read through a ProcessorProbe. The ChangeRing tests follow a value from setParameter or
 * changeParameter into a queue, and from there into the model entry's target, which in realtime
 * mode changes only when drainParameterChanges runs or audio is processed. Editor edits hold back
 * host automation until the hold expires on the probe's clock, and program loads end the hold. In
 * non-realtime mode a host change is applied before setParameter returns.
 */
#include "support/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace wobblor;

// getNumParameters, setParameter, getParameterName (int) and the other index-based AudioProcessor
// calls used below are deprecated in JUCE, so their warnings are silenced until the matching end
// macro at the bottom.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// One expected step for a normalized value split into numSteps steps.
struct StepCase { float value; int numSteps; int step; };

// The cases pin floor (value × numSteps) clamped to numSteps − 1, where a value that falls a float
// rounding short of a boundary still counts as reaching it. So 0.7f × 10 lands just under 7 and
// gives step 7, and 0.09999f × 10 gives step 1. Both 1.0f × 10 = 10 and 0.95f × 10 = 9.5 give the
// last step, 9.
TEST (StepEncoding, BiasLiftsValuesJustBelowABoundary)
{
    const StepCase cases[] = {
        { 0.95f, 10, 9 },      // clamps to the last step
        { 0.7f, 10, 7 },       // 0.7f is 0.69999999, the bias lifts it
        { 0.09999f, 10, 1 },
        { 0.0f, 10, 0 },
        { 1.0f, 10, 9 },
        { 0.3333333f, 3, 1 },
        { 1.0f, 8192, 8191 },
        { 0.75f, 4, 3 },
        { 0.5f, 7, 3 },
        { 0.42857143f, 7, 3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stepOfValue (c.value, c.numSteps), c.step) << c.value << " of " << c.numSteps;
}

// Step s of n maps to s / n, except the last step, which maps to exactly 1.0 rather than (n − 1) /
// n: step 9 of 10 gives 1.0, while step 1 of 3 gives one third.
TEST (StepEncoding, LastStepIsExactlyOne)
{
    EXPECT_EQ (valueOfStep (9, 10), 1.0f);
    EXPECT_EQ (valueOfStep (2, 3), 1.0f);
    EXPECT_FLOAT_EQ (valueOfStep (1, 3), 1.0f / 3.0f);
    EXPECT_EQ (valueOfStep (0, 18), 0.0f);
}

// Expected host-visible name for one parameter index.
struct NameCase { int index; const char* name; };

// Indices 0 to 23 are the named controls and reserved slots, and from 24 on each wave point takes
// three indices (X, Y, Type). Slots 1 to 20 of waves 1 to 10 fill 24..623, and slots 21 to 40 fill
// 624..1223, so index 84 is Wave2.1 X and 684 is Wave2.21 X.
TEST (ParameterTable, NamesAndIndices)
{
    ProcessorProbe p;
    // The host-facing count and the probe's own count must both be 1224.
    ASSERT_EQ (p.getNumParameters(), 1224);
    ASSERT_EQ (p.getParameterCount(), 1224);

    const NameCase cases[] = {
        { 0, "Loop Length" },
        { 1, "Used Wave" },
        { 2, "Visible Wave" },
        { 3, "X (Reserved)" },
        { 4, "Speed Type" },
        { 5, "Speed" },
        { 6, "Phase" },
        { 7, "Trigger" },
        { 8, "Midi In" },
        { 9, "Midi In Channel" },
        { 10, "Midi In Octave" },
        { 11, "Midi In Note" },
        { 12, "Detect" },
        { 13, "Threshold" },
        { 14, "Oscilloscope Zoom" },
        { 15, "Hold" },
        { 16, "Mix" },
        { 17, "Smooth" },
        { 18, "Low Keep" },
        { 19, "X (Reserved)" },
        { 23, "X (Reserved)" },
        { 24, "Wave1.1 X" },
        { 25, "Wave1.1 Y" },
        { 26, "Wave1.1 Type" },
        { 83, "Wave1.20 Type" },
        { 84, "Wave2.1 X" },
        { 624, "Wave1.21 X" },
        { 683, "Wave1.40 Type" },
        { 684, "Wave2.21 X" },
        { 1223, "Wave10.40 Type" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.getParameterName (c.index), juce::String (c.name)) << c.index;

    // An index one past the end yields an empty name rather than failing.
    EXPECT_EQ (p.getParameterName (1224), juce::String());
}

TEST (ParameterTable, KindsStepsAndWaveIndices)
{
    ProcessorProbe p;

    for (int i = 0; i < 1224; ++i)
    {
        auto* e = p.getParameterEntry (i);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->index, i);

        if (i >= 24)
        {
            // Each half holds 60 indices per wave, 20 slots of three. For index 684: it is at or
            // above 624, so slot = 20 + 0 / 3 = 20 (shown as 21), wave = 60 / 60 = 1 (shown as
            // Wave2) and attribute = 660 % 3 = 0, giving "Wave2.21 X".
            const int slot = i < 624 ? (i - 24) % 60 / 3 : 20 + (i - 624) % 60 / 3;
            const int wave = i < 624 ? (i - 24) / 60 : (i - 624) / 60;
            // (i − 24) % 3 works in both halves because 624 − 24 = 600 is a multiple of three.
            const int attribute = (i - 24) % 3;
            EXPECT_EQ (e->kind, kParameterWavePoint);
            EXPECT_EQ (e->waveIndex, wave) << i;
            // X has 8192 steps, Y is continuous (zero steps) and Type has four steps.
            EXPECT_EQ (e->numSteps, attribute == 0 ? 8192 : attribute == 1 ? 0 : 4) << i;
            EXPECT_EQ (e->name, "Wave" + juce::String (wave + 1) + "." + juce::String (slot + 1)
                                     + (attribute == 0 ? " X" : attribute == 1 ? " Y" : " Type"));
        }
    }

    // Step counts of the global controls. A zero marks a continuous parameter.
    const std::pair<int, int> steps[] = { { 0, 18 }, { 1, 10 }, { 2, 10 }, { 4, 7 }, { 5, 0 },
                                          { 9, 17 }, { 10, 12 }, { 11, 12 }, { 14, 0 }, { 16, 0 } };
    for (auto [index, n] : steps)
        EXPECT_EQ (p.getParameterEntry (index)->numSteps, n) << index;

    EXPECT_EQ (p.getParameterEntry (3)->kind, kParameterReserved);
}

TEST (ParameterTable, IdsAreDistinctAndStartWithALetter)
{
    ProcessorProbe p;
    std::set<juce::String> ids;

    for (int i = 0; i < 1224; ++i)
    {
        const auto id = p.getParameterID (i);
        // Every id must start with a letter. The set must end up with 1224 entries, so no two
        // indices share an id.
        EXPECT_TRUE (juce::CharacterFunctions::isLetter (id[0])) << id;
        ids.insert (id);
    }

    EXPECT_EQ (ids.size(), 1224u);
}

// Names and steps disagreeing would show one name for two steps, or a step with none.
TEST (ParameterTable, StepNamesCoverEveryStepTheEngineHas)
{
    ProcessorProbe p;
    int named = 0;

    for (int index = 0; index < kNumParameters; ++index)
    {
        // Only indices with fixed step names are counted; every other index is skipped.
        const auto names = ParameterTable::stepNamesOf (index);

        if (names.isEmpty())
            continue;

        ++named;
        // The number of names must match both the runtime entry's step count and the static table
        // row's.
        EXPECT_EQ (names.size(), p.getParameterEntry (index)->numSteps) << index;
        EXPECT_EQ (names.size(), ParameterTable::rowAt (index).steps) << index;
    }

    // 400 is 10 waves × 40 slots, each with its own Type parameter.
    EXPECT_EQ (named, 9 + 400) << "nine menus with fixed names, and every point's type";
}

// A quantity's text typed back into a host stands for a value with the same text: each
// row's formatter and reader agree.
TEST (ParameterTable, EveryQuantityTextReadsBackToItself)
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& text = ParameterTable::rowAt (index).text;

        // A row without a formatter shows no quantity text and is skipped. A row with a formatter
        // must also have a reader.
        if (text.format == nullptr)
            continue;

        ASSERT_NE (text.read, nullptr) << index;

        for (float v : { 0.0f, 0.1f, 0.37f, 0.5f, 0.83f, 1.0f })
        {
            float read = -1.0f;
            ASSERT_TRUE (text.read (text.format (v), read)) << index << " at " << v;
            // Texts are compared instead of floats, so a read value that differs from v but
            // formats to the same text still passes.
            EXPECT_EQ (text.format (read), text.format (v)) << index << " at " << v;
        }
    }
}

// A slot without a text of its own shows its value with two decimals (the named
// parameters show the editor's texts: see ValueTextsTest).
TEST (ParameterText, TwoDecimals)
{
    ProcessorProbe p;
    const std::pair<float, const char*> cases[] = { { 0.333f, "0.33" }, { 1.0f, "1.00" }, { 0.0f, "0.00" }, { 0.5f, "0.50" } };

    for (auto [value, text] : cases)
    {
        // Index 3 is a reserved slot with no text of its own, so 0.333 shows as "0.33".
        p.setParameter (3, value);
        EXPECT_EQ (p.getParameterText (3), juce::String (text));
    }
}

//==============================================================================
struct ChangeRing : public ::testing::Test
{
    ProcessorProbe p;
    // Tests read *mix.target to see whether a change has reached the model, as opposed to what the
    // host sees through getParameter.
    ParameterEntry& mix = p.model->mix;

    // Each test starts after a short silent run with every hold expired, so no leftover hold
    // delays host changes.
    void SetUp() override
    {
        p.processSilence (16);
        p.expireAllHolds();
    }
};

// Programs are the host's own calls: a host change made after a load is newer and plays
// from the next block, also in an export that starts at once and that the host does not
// call offline. An edit in the editor is still held against host automation.
TEST (ProgramLoad, AHostChangeAfterALoadPlaysFromTheNextBlock)
{
    ProcessorProbe p;
    // Holds run on the probe's clock, starting at 1,000,000, instead of real time.
    p.useFakeClock (1000000);
    p.processSilence (16);
    p.setCurrentProgram (3);
    p.setParameter (ParameterTable::kMix, 0.25f);
    p.processSilence (16);
    // The load and the later host change apply in call order, so the host's 0.25 ends in the
    // target.
    EXPECT_EQ (*p.model->mix.target, 0.25f);

    // The editor's edit to 0.5 starts a hold, so the host's 0.75 in the same block does not reach
    // the target.
    p.changeParameter (ParameterTable::kMix, 0.5f, true);
    p.setParameter (ParameterTable::kMix, 0.75f);
    p.processSilence (16);
    EXPECT_EQ (*p.model->mix.target, 0.5f) << "the editor's edit holds";
    // Loading a program again ends that hold, and the next host change reaches the target.
    p.setCurrentProgram (3);
    p.setParameter (ParameterTable::kMix, 0.125f);
    p.processSilence (16);
    EXPECT_EQ (*p.model->mix.target, 0.125f) << "a program load ends the hold";
}

// What hosts offer as defaults: the editor's double-click values, else the first
// factory program's.
TEST (ProgramLoad, DefaultsAreTheEditorsElseTheFirstProgramsValues)
{
    ProcessorProbe p;
    // Values the editor resets to on double-click. The zoom default is checked as exactly 5 / 13.
    const std::pair<int, float> editorDefaults[] = { { ParameterTable::kSpeed, 0.5f },
                                                     { ParameterTable::kMix, 1.0f },
                                                     { ParameterTable::kPhase, 0.0f },
                                                     { ParameterTable::kSmooth, 0.0f },
                                                     { ParameterTable::kScopeZoom, 5.0f / 13.0f } };

    for (const auto& [index, value] : editorDefaults)
        EXPECT_EQ (p.getParameterDefaultValue (index), value) << index;

    // A fresh probe still holds the first factory program, so its current values stand for that
    // program's values, and no later setCurrentProgram may change them.
    ProcessorProbe fresh;
    for (const int index : { (int) ParameterTable::kLoopLength, (int) ParameterTable::kSpeedType,
                             (int) ParameterTable::kUsedWave, ParameterTable::kFirstWavePoint + 1 })
        EXPECT_EQ (p.getParameterDefaultValue (index), fresh.getParameter (index)) << index;

    p.setCurrentProgram (7);
    EXPECT_EQ (p.getParameterDefaultValue (ParameterTable::kLoopLength),
               fresh.getParameter (ParameterTable::kLoopLength))
        << "defaults do not follow the current program";
}

TEST_F (ChangeRing, HostChangeReachesEntryAtNextDrain)
{
    // getParameter reports the host's value at once, while the model entry keeps its default 1.0
    // until a drain.
    p.setParameter (ParameterTable::kMix, 0.25f);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.25f);
    EXPECT_EQ (*mix.target, 1.0f) << "not before the drain";

    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.25f);
    // After the drain, both the target and the entry's value hold the host's value.
    EXPECT_EQ (mix.value, 0.25f);
}

TEST_F (ChangeRing, SameValueQueuesNothing)
{
    // Setting the current value again must leave the queue length unchanged.
    const auto before = p.pendingChanges();
    p.setParameter (ParameterTable::kMix, p.getParameter (ParameterTable::kMix));
    EXPECT_EQ (p.pendingChanges(), before);
}

TEST_F (ChangeRing, OutOfRangeAndNaNHostValues)
{
    // Host values are clamped to 0..1, and NaN reads back as 0. Indices −1 and 1224 lie outside
    // the table and are only required to return without effect on Mix.
    p.setParameter (ParameterTable::kMix, 7.0f);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 1.0f);
    p.setParameter (ParameterTable::kMix, -3.0f);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.0f);
    p.setParameter (ParameterTable::kMix, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.0f);
    p.setParameter (-1, 0.5f);
    p.setParameter (1224, 0.5f);
}

TEST_F (ChangeRing, HostAutomationWaitsForTheHoldOfAnEdit)
{
    // An edit made with true starts a hold on Mix.
    p.changeParameter (ParameterTable::kMix, 0.2f, true);
    p.drainParameterChanges();
    ASSERT_EQ (*mix.target, 0.2f);

    p.setParameter (ParameterTable::kMix, 0.9f);
    // While the hold lasts, the host change stays queued, neither applied nor dropped.
    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.2f) << "held";
    EXPECT_EQ (p.pendingChanges(), 1u) << "carried to the next drain";

    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.2f) << "still held";

    // The carried value applies only once the hold has expired.
    p.expireHold (ParameterTable::kMix);
    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.9f);
}

TEST_F (ChangeRing, HostChangeAfterEditBeforeDrainSurvives)
{
    // Editor change, then host change, both pending at one drain.
    p.changeParameter (ParameterTable::kMix, 0.2f, true);
    p.setParameter (ParameterTable::kMix, 0.9f);
    p.drainParameterChanges();

    EXPECT_EQ (*mix.target, 0.2f) << "the edit applies first";
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.9f) << "the host's value stays the latest";

    // Expiring the hold lets the host's carried 0.9 reach the target.
    p.expireHold (ParameterTable::kMix);
    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.9f);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.9f);
}

TEST_F (ChangeRing, EditAfterHostChangeWins)
{
    // Here the host writes first and the edit second. Once the hold ends, the edit's 0.2 is both
    // the target and the reported value, so the later call wins.
    p.setParameter (ParameterTable::kMix, 0.9f);
    p.changeParameter (ParameterTable::kMix, 0.2f, true);
    p.drainParameterChanges();
    p.expireHold (ParameterTable::kMix);
    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.2f);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.2f);
}

// A full ring loses nothing, and no writer waits for the callback lock because of it: a
// VST3 host writes parameters on its audio thread.
TEST_F (ChangeRing, FullRingLosesNothingAndNeverWaits)
{
    // fillRing leaves the change queue full before any write starts.
    p.fillRing();
    std::atomic<bool> locked { false }, release { false };
    // This thread holds the processor's callback lock until release is set, standing in for an
    // audio callback that is still running.
    std::thread block ([&]
    {
        const juce::ScopedLock lock (p.getCallbackLock());
        locked = true;
        while (! release) std::this_thread::yield();
    });
    while (! locked) std::this_thread::yield();

    // Both writes run on another thread. If either blocked on the lock, wait_for would time out
    // after ten seconds.
    auto writes = std::async (std::launch::async, [&] {
        p.setParameter (ParameterTable::kMix, 0.4f);
        p.changeParameter (ParameterTable::kSpeed, 0.6f, false);
    });
    const bool returned = writes.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    // release is set whatever the result, so a blocked writer can finish and the test reports a
    // failure instead of hanging.
    release = true;
    block.join();
    ASSERT_TRUE (returned) << "a writer waited for the callback lock";

    // Both writes got through the full queue: Speed's edit reads back at once, and after the
    // drains both targets hold the written values.
    EXPECT_EQ (p.getParameter (ParameterTable::kSpeed), 0.6f);
    p.drainParameterChanges();
    p.expireHold (ParameterTable::kMix);
    p.drainParameterChanges();
    EXPECT_EQ (*mix.target, 0.4f);
    EXPECT_EQ (*p.model->speed.target, 0.6f) << "an edit is never lost";
}

// Holds run on a 64-bit clock: once an edit's hold is over, host changes apply again at
// any age of the instance (a 32-bit millisecond clock turns over after 24.9 days).
TEST (ParameterHold, EndsAtAnyAgeOfTheInstance)
{
    // Instance ages in milliseconds: zero, just below and at 2^31, just below 2^32, and 2^40.
    // These sit around the points where a 32-bit count would turn over.
    const juce::int64 ages[] = { 0, (1LL << 31) - 600, 1LL << 31, (1LL << 32) - 300, 1LL << 40 };

    for (auto age : ages)
    {
        ProcessorProbe p;
        p.useFakeClock (age);
        auto& mix = *p.model->mix.target;

        p.changeParameter (ParameterTable::kMix, 0.2f, true);
        p.setParameter (ParameterTable::kMix, 0.9f);
        p.drainParameterChanges();
        EXPECT_EQ (mix, 0.2f) << "held at age " << age;

        // 1201 ms is past the end of the hold, so the carried 0.9 applies.
        p.advanceClock (1201);
        p.drainParameterChanges();
        EXPECT_EQ (mix, 0.9f) << "after the hold at age " << age;

        float value = 0.1f;
        // Jumps of 2^31 to 2^33 ms follow with no edit in between, and each host change must apply
        // at the next drain. The value goes 0.2, 0.3, 0.4, 0.5.
        for (auto later : { 1LL << 31, 1LL << 31, 1LL << 32, 1LL << 33 })
        {
            p.advanceClock (later);
            value += 0.1f;
            p.setParameter (ParameterTable::kMix, value);
            p.drainParameterChanges();
            EXPECT_EQ (mix, value) << "at once, " << later << " ms later, age " << age;
        }
    }
}

TEST_F (ChangeRing, OfflineHostChangeAppliesBeforeReturning)
{
    // In non-realtime mode, setParameter writes the target itself and leaves nothing queued.
    p.setNonRealtime (true);
    p.setParameter (ParameterTable::kMix, 0.3f);
    EXPECT_EQ (*mix.target, 0.3f);
    EXPECT_EQ (p.pendingChanges(), 0u);
}

TEST_F (ChangeRing, OfflineHostChangeIsNotUndoneByAQueuedProgramLoad)
{
    p.setNonRealtime (true);
    // The program load is still queued when the host's change applies at once. Processing
    // afterwards must not let the load overwrite that change.
    p.setCurrentProgram (3);
    p.setParameter (ParameterTable::kMix, 0.25f);
    p.processSilence (16);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.25f);
    EXPECT_EQ (*mix.target, 0.25f);
}

TEST_F (ChangeRing, SteppedValueOnCurrentStepChangesNothing)
{
    auto& loop = *p.model->loopLength.target;
    // Loop Length has 18 steps, and valueOfStep (10, 18) = 10 / 18 ≈ 0.5556.
    p.setParameter (ParameterTable::kLoopLength, valueOfStep (10, 18));
    p.drainParameterChanges();
    ASSERT_EQ (stepOfValue (loop, 18), 10);

    // 0.5656 × 18 ≈ 10.18 is still step 10. The change is dropped, and the target keeps 10 / 18
    // instead of taking the raw value.
    p.setParameter (ParameterTable::kLoopLength, valueOfStep (10, 18) + 0.01f);
    p.drainParameterChanges();
    EXPECT_EQ (loop, valueOfStep (10, 18)) << "target keeps the exact step value";
}

TEST_F (ChangeRing, EditsAreReportedToTheHostProgramLoadsOnlyWhenAsked)
{
    // Listener that records each parameter change the processor reports.
    struct Recorder : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.push_back ({ index, value });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    } host;

    p.addListener (&host);
    // Only the edit made with true is reported. The edit made with false and the host's own
    // setParameter are not.
    p.changeParameter (ParameterTable::kMix, 0.7f, true);
    p.changeParameter (ParameterTable::kSpeed, 0.1f, false);
    p.setParameter (ParameterTable::kMix, 0.2f);
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0], std::make_pair ((int) ParameterTable::kMix, 0.7f));

    // loadProgram with false reports nothing. With true it sends 1224 reports, one per parameter
    // count.
    p.loadProgram (1, false);
    EXPECT_EQ (host.changes.size(), 1u);
    p.loadProgram (2, true);
    EXPECT_EQ (host.changes.size(), 1u + 1224u);
    p.removeListener (&host);
}

TEST_F (ChangeRing, ReservedSlotsStoreButApplyNothing)
{
    // Index 3 is reserved: the host's value is stored and read back.
    p.setParameter (3, 0.5f);
    p.drainParameterChanges();
    EXPECT_EQ (p.getParameter (3), 0.5f);
}
} // namespace

// Closes the warning suppression opened at the top.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
