// The two paths between controls and parameters: the GUI writes through the editor (so
// the host sees every edit), the processor posts through the mailbox (so the controls
// follow whatever changed the value).
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct Binding : public ::testing::Test
{
    ProcessorProbe p;
    BareEditor editor { p };

    void SetUp() override { p.expireAllHolds(); }
};

TEST_F (Binding, StepsFromTheGuiReachTheProcessorNormalised)
{
    // "Midi In Channel" has 17 steps, "Speed Type" 7; build a 3-step case from the rule.
    const std::pair<int, std::vector<float>> cases[] = {
        { ParameterTable::kSpeedType, { 0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 1.0f } },
        { ParameterTable::kMidiInChannel, { 0.0f, 1.0f / 17.0f, 1.0f } },
    };

    for (const auto& [index, expected] : cases)
    {
        const int n = p.getParameterEntry (index)->numSteps;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            const int step = k + 1 == expected.size() ? n - 1 : (int) k;
            editor.setParameterStep (index, step);
            EXPECT_EQ (p.getParameter (index), expected[k]) << index << " step " << step;
            p.drainParameterChanges();
            EXPECT_EQ (p.getParameterEntry (index)->getStep(), step);
        }
    }
}

TEST_F (Binding, ThreeStepParameterLandsOnEachStep)
{
    // A reserved slot given three steps: 0, 1/3 and exactly 1.0.
    ParameterEntry three (3);
    float target = 0.0f;
    three.target = &target;
    auto* saved = p.getParameterEntry (3);
    p.replaceEntry (3, &three);

    const float expected[] = { 0.0f, 1.0f / 3.0f, 1.0f };
    for (int step = 0; step < 3; ++step)
    {
        editor.setParameterStep (3, step);
        EXPECT_EQ (p.getParameter (3), expected[step]);
        EXPECT_EQ (stepOfValue (p.getParameter (3), 3), step);
    }

    p.replaceEntry (3, saved);
}

TEST_F (Binding, ControlsUnderOneIndexFollowEachOtherBeforeTheProcessor)
{
    RecordingControl a (&editor, ParameterTable::kMix), b (&editor, ParameterTable::kMix);
    editor.addControl (ParameterTable::kMix, &a);
    editor.addControl (ParameterTable::kMix, &b);

    const float before = p.getParameter (ParameterTable::kMix);
    float processorSeenByB = -1.0f;
    b.onChange = [&] {
        processorSeenByB = p.getParameter (ParameterTable::kMix);
    };

    a.setParameterValue (before == 0.3f ? 0.4f : 0.3f);
    const float now = p.getParameter (ParameterTable::kMix);

    EXPECT_EQ (b.values, std::vector<float> { now }) << "the other control is told at once";
    EXPECT_EQ (a.values, std::vector<float> { now }) << "the writer hears its own change too";
    EXPECT_EQ (processorSeenByB, before) << "before the processor is set";
    ASSERT_FALSE (editor.values.empty());
    EXPECT_EQ (editor.values.back(), std::make_pair ((int) ParameterTable::kMix, now)) << "then the editor hook";
}

TEST_F (Binding, FiveHostChangesBetweenTicksAreDeliveredOnceWithTheLast)
{
    RecordingControl mix (&editor, ParameterTable::kMix);
    editor.addControl (ParameterTable::kMix, &mix);
    p.editorLink.set (&editor);

    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f })
    {
        p.setParameter (ParameterTable::kMix, v);
        p.drainParameterChanges();
    }

    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> { 0.5f });
    p.editorLink.set (nullptr);
}

// However many posts arrive between two ticks, each parameter's newest one is delivered:
// the mailbox has no queue that could fill up and drop one.
TEST_F (Binding, NoPostIsLostHoweverManyArriveBetweenTicks)
{
    RecordingControl mix (&editor, ParameterTable::kMix);
    editor.addControl (ParameterTable::kMix, &mix);

    for (juce::uint32 k = 0; k < 10000; ++k)
        editor.postParameterValue (100 + (int) k % 1000, 0.5f, 2 * k + 2);

    editor.postParameterValue (ParameterTable::kMix, 0.25f, 2);
    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> { 0.25f });
    EXPECT_EQ (editor.values.size(), 1001u) << "each parameter once, with its newest value";
}

// A new editor takes a parameter's first post whatever its serial, also one past 2^31
// (about 2^30 writes of one parameter: 16 days of automation in every 64-sample block).
TEST_F (Binding, AFirstPostIsTakenWhateverItsSerial)
{
    for (juce::uint32 serial : { 0x80000002u, 0xfffffffeu, 2u })
    {
        BareEditor fresh { p };
        RecordingControl control (&fresh, ParameterTable::kMix);
        fresh.addControl (ParameterTable::kMix, &control);
        fresh.postParameterValue (ParameterTable::kMix, 0.375f, serial);
        fresh.drainParameterMailbox();
        EXPECT_EQ (control.values, std::vector<float> { 0.375f }) << serial;

        // And from then on orders by serial.
        fresh.postParameterValue (ParameterTable::kMix, 0.5f, serial - 2);
        fresh.drainParameterMailbox();
        EXPECT_EQ (control.values, std::vector<float> { 0.375f }) << serial;
    }
}

// Automation floods the mailbox while the editor does not tick (a busy message thread),
// then a program loads: every control ends on the new program, none on an old value that
// the next edit would write back.
// A program whose value equals what the engine holds overtakes an edit still waiting for
// the engine: the edit is then stale, and the editor must show the program's value, not
// the edit's (a later whole-row gesture would write the edit's value back).
TEST_F (Binding, AProgramThatOvertakesAWaitingEditIsShown)
{
    p.editorLink.set (&editor);
    p.postAllParametersForTest (editor);
    editor.drainParameterMailbox();
    const float engineMix = p.getParameterEntry (ParameterTable::kMix)->value;
    ASSERT_NE (engineMix, 0.25f);

    editor.setParameterValue (ParameterTable::kMix, 0.25f);
    p.setCurrentProgram (p.getCurrentProgram());   // reloads the stored value
    p.drainParameterChanges();
    editor.drainParameterMailbox();
    p.editorLink.set (nullptr);

    EXPECT_EQ (p.getParameter (ParameterTable::kMix), engineMix);
    EXPECT_EQ (p.getParameterEntry (ParameterTable::kMix)->value, engineMix);
    ASSERT_FALSE (editor.values.empty());
    float shown = -1.0f;
    for (const auto& [index, value] : editor.values)
        if (index == ParameterTable::kMix)
            shown = value;
    EXPECT_EQ (shown, engineMix) << "the editor still shows the overtaken edit";
}

TEST_F (Binding, AProgramLoadedAfterAFloodOfAutomationReachesEveryControl)
{
    p.editorLink.set (&editor);
    p.postAllParametersForTest (editor);
    editor.drainParameterMailbox();

    for (int k = 0; k < 3000; ++k)
    {
        p.setParameter (ParameterTable::kMix, k % 2 == 0 ? 0.25f : 0.75f);
        p.setParameter (ParameterTable::kScopeZoom, k % 2 == 0 ? 0.125f : 0.625f);
        p.drainParameterChanges();
    }

    p.setCurrentProgram (4);
    p.drainParameterChanges();
    editor.drainParameterMailbox();
    p.editorLink.set (nullptr);

    std::map<int, float> values;
    std::map<int, int> steps;
    for (const auto& [index, value] : editor.values)
        values[index] = value;
    for (const auto& [index, step] : editor.steps)
        steps[index] = step;

    int stale = 0;
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& entry = *p.getParameterEntry (i);

        if (entry.kind == kParameterReserved)
            continue;

        const bool shown = entry.isStepped() ? steps.count (i) != 0 && steps[i] == entry.getStep()
                                             : values.count (i) != 0 && values[i] == entry.value;
        if (! shown && ++stale <= 5)
            ADD_FAILURE() << "parameter " << i << " shows an old value";
    }

    EXPECT_EQ (stale, 0);
}

TEST_F (Binding, AnOlderPostNeverReplacesANewerOne)
{
    RecordingControl mix (&editor, ParameterTable::kMix);
    editor.addControl (ParameterTable::kMix, &mix);

    editor.postParameterValue (ParameterTable::kMix, 0.9f, 12);
    editor.postParameterValue (ParameterTable::kMix, 0.1f, 10);   // e.g. the opening post, read earlier
    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> { 0.9f });
}

TEST_F (Binding, ChangesPostedBeforeStartAppearAtTheFirstTick)
{
    auto* opened = dynamic_cast<AudioEditorBase*> (p.createEditor());
    ASSERT_NE (opened, nullptr);
    RecordingControl mix (opened, ParameterTable::kMix);
    opened->addControl (ParameterTable::kMix, &mix);

    p.setParameter (ParameterTable::kMix, 0.125f);
    p.drainParameterChanges();
    ASSERT_TRUE (mix.values.empty()) << "nothing before a tick";

    opened->drainParameterMailbox();
    ASSERT_FALSE (mix.values.empty());
    EXPECT_EQ (mix.values.back(), 0.125f);
    EXPECT_EQ (mix.values.size(), 1u) << "the opening post and the change: one delivery of the latest value";
    delete opened;
}

TEST_F (Binding, OpeningPostsEveryParameterButTheReservedOnes)
{
    p.editorLink.set (&editor);
    p.postAllParametersForTest (editor);
    editor.drainParameterMailbox();
    p.editorLink.set (nullptr);

    std::set<int> seen;
    for (auto& [index, step] : editor.steps) seen.insert (index);
    for (auto& [index, value] : editor.values) seen.insert (index);

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (seen.count (i) == 1, p.getParameterEntry (i)->kind != kParameterReserved) << i;
}

TEST_F (Binding, EnablingFollowsTheIndex)
{
    RecordingControl a (&editor, 7), b (&editor, 7), other (&editor, 8);
    editor.addControl (7, &a);
    editor.addControl (7, &b);
    editor.addControl (8, &other);

    editor.setControlsEnabled (7, false);
    EXPECT_FALSE (a.isEnabled());
    EXPECT_FALSE (b.isEnabled());
    EXPECT_TRUE (other.isEnabled());
    editor.setControlsEnabled (7, true);
    EXPECT_TRUE (a.isEnabled());
    editor.setControlsEnabled (99, false);   // no controls: nothing happens
}

TEST_F (Binding, TipsAreCreatedOnlyForText)
{
    RecordingControl c (&editor, 7);
    c.setTip ({});
    EXPECT_EQ (c.getTipClient(), nullptr);
    c.setTip ("Hello");
    ASSERT_NE (c.getTipClient(), nullptr);
    c.setTip ({});
    ASSERT_NE (c.getTipClient(), nullptr);
    EXPECT_TRUE (c.getTipClient()->getText().isEmpty());
}

TEST_F (Binding, GesturesReachTheHost)
{
    struct Host : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { calls.push_back (i); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { calls.push_back (-i); }
        std::vector<int> calls;
    } host;
    p.addListener (&host);

    RecordingControl c (&editor, ParameterTable::kMix);
    c.beginGesture();
    c.endGesture();
    c.beginGesture (ParameterTable::kSpeed);
    c.endGesture (ParameterTable::kSpeed);
    EXPECT_EQ (host.calls, (std::vector<int> { 16, -16, 5, -5 }));
    p.removeListener (&host);
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
