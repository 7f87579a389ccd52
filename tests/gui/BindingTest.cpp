// The two paths between controls and parameters: the GUI writes through the editor (so
// the host sees every edit), the processor posts through the mailbox (so the controls
// follow whatever changed the value).
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <set>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Each test gets a fresh processor and a BareEditor on it. The processor is declared first, so it
// is built before the editor and destroyed after it.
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
        { AudioProcessor::kSpeedType, { 0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 1.0f } },
        { AudioProcessor::kMidiInChannel, { 0.0f, 1.0f / 17.0f, 1.0f } },
    };

    for (const auto& [index, expected] : cases)
    {
        const int n = p.getParameterEntry (index)->numSteps;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            // The last expected value goes with the top step n - 1, the others with step k. For
            // Speed Type (n = 7), steps 0, 1, 2 and 6 give 0, 1/7, 2/7 and exactly 1.0, not 6/7.
            const int step = k + 1 == expected.size() ? n - 1 : (int) k;
            editor.setParameterStep (index, step);
            EXPECT_EQ (p.getParameter (index), expected[k]) << index << " step " << step;
            // The entry's step is read only after the queued changes are drained. The test checks
            // that the written value maps back to the same step.
            p.drainParameterChanges();
            EXPECT_EQ (p.getParameterEntry (index)->getStep(), step);
        }
    }
}

// Only EXPECT checks run between the swap and the restore, so a failure still reaches the restore
// before `three` and `target` go out of scope.
TEST_F (Binding, ThreeStepParameterLandsOnEachStep)
{
    // A reserved slot given three steps: 0, 1/3 and exactly 1.0.
    ParameterEntry three (3);
    float target = 0.0f;
    three.target = &target;
    auto* saved = p.getParameterEntry (3);
    p.replaceEntry (3, &three);

    // The middle step is k/n = 1/3, but the last step is exactly 1.0 rather than 2/3. stepOfValue
    // must map each value back to its step.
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
    RecordingControl a (&editor, AudioProcessor::kMix), b (&editor, AudioProcessor::kMix);
    editor.addControl (AudioProcessor::kMix, &a);
    editor.addControl (AudioProcessor::kMix, &b);

    const float before = p.getParameter (AudioProcessor::kMix);
    float processorSeenByB = -1.0f;
    b.onChange = [&] { processorSeenByB = p.getParameter (AudioProcessor::kMix); };

    // Writes a value that differs from the current one, so a change is sure to happen: 0.4 if the
    // current value is 0.3, otherwise 0.3.
    a.setParameterValue (before == 0.3f ? 0.4f : 0.3f);
    const float now = p.getParameter (AudioProcessor::kMix);

    EXPECT_EQ (b.values, std::vector<float> { now }) << "the other control is told at once";
    EXPECT_EQ (a.values, std::vector<float> { now }) << "the writer hears its own change too";
    // b's callback reads the processor while b is notified, and must still see the old value.
    EXPECT_EQ (processorSeenByB, before) << "before the processor is set";
    ASSERT_FALSE (editor.values.empty());
    EXPECT_EQ (editor.values.back(), std::make_pair ((int) AudioProcessor::kMix, now)) << "then the editor hook";
}

TEST_F (Binding, FiveHostChangesBetweenTicksAreDeliveredFiveTimesWithTheLast)
{
    RecordingControl mix (&editor, AudioProcessor::kMix);
    editor.addControl (AudioProcessor::kMix, &mix);
    p.editorLink.set (&editor);

    // Each host change is drained on its own, yet the single mailbox drain below yields five
    // deliveries, each carrying the latest value.
    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f })
    {
        p.setParameter (AudioProcessor::kMix, v);
        p.drainParameterChanges();
    }

    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> (5, 0.5f));
    p.editorLink.set (nullptr);
}

TEST_F (Binding, FullRingQueuesNothingButKeepsTheValue)
{
    RecordingControl mix (&editor, AudioProcessor::kMix);
    editor.addControl (AudioProcessor::kMix, &mix);

    // The test expects these 2224 posts to fill the ring. They use indices 100..1099 and stamps
    // 1..2224, so none of them reaches any control registered here.
    for (juce::uint32 k = 0; k < 2224; ++k)
        editor.postParameterValue (100 + (int) k % 1000, 0.5f, k + 1);

    editor.postParameterValue (AudioProcessor::kMix, 0.25f, 1);   // ring full: not queued
    editor.drainParameterMailbox();
    EXPECT_TRUE (mix.values.empty());

    // The same stamp is accepted once the drain has made room, so the dropped post left no trace.
    editor.postParameterValue (AudioProcessor::kMix, 0.25f, 1);   // queued now, same value
    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> { 0.25f });
}

TEST_F (Binding, AnOlderPostNeverReplacesANewerOne)
{
    RecordingControl mix (&editor, AudioProcessor::kMix);
    editor.addControl (AudioProcessor::kMix, &mix);

    editor.postParameterValue (AudioProcessor::kMix, 0.9f, 12);
    // The lower stamp arrives second and is ignored, so only 0.9 is delivered.
    editor.postParameterValue (AudioProcessor::kMix, 0.1f, 10);   // e.g. the opening post, read earlier
    editor.drainParameterMailbox();
    EXPECT_EQ (mix.values, std::vector<float> { 0.9f });
}

TEST_F (Binding, ChangesPostedBeforeStartAppearAtTheFirstTick)
{
    auto* opened = dynamic_cast<AudioEditorBase*> (p.createEditor());
    ASSERT_NE (opened, nullptr);
    RecordingControl mix (opened, AudioProcessor::kMix);
    opened->addControl (AudioProcessor::kMix, &mix);

    p.setParameter (AudioProcessor::kMix, 0.125f);
    p.drainParameterChanges();
    ASSERT_TRUE (mix.values.empty()) << "nothing before a tick";

    opened->drainParameterMailbox();
    ASSERT_FALSE (mix.values.empty());
    EXPECT_EQ (mix.values.back(), 0.125f);
    // Creating the editor queues an opening post; the drained change adds a second. Both are
    // delivered at the first drain with 0.125.
    EXPECT_EQ (mix.values.size(), 2u) << "the opening post and the change, each with the latest value";
    delete opened;
}

TEST_F (Binding, OpeningPostsEveryParameterButTheReservedOnes)
{
    p.editorLink.set (&editor);
    p.postAllParametersForTest (editor);
    editor.drainParameterMailbox();
    p.editorLink.set (nullptr);

    std::set<int> seen;
    // An index counts as posted if it shows up either as a step or as a value.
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
    // Index 99 has no controls, so the call must do nothing and must not fail.
    editor.setControlsEnabled (99, false);   // no controls: nothing happens
}

TEST_F (Binding, TipsAreCreatedOnlyForText)
{
    RecordingControl c (&editor, 7);
    c.setTip ({});
    EXPECT_EQ (c.getTipClient(), nullptr);
    c.setTip ("Hello");
    ASSERT_NE (c.getTipClient(), nullptr);
    // Once a tip client exists, clearing the text keeps the client and empties its text.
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
    // The listener records a begin as the index and an end as the negated index. The two are
    // distinguishable here because neither index is 0.
    p.addListener (&host);

    RecordingControl c (&editor, AudioProcessor::kMix);
    // Without an argument, a gesture uses the control's own index, which the expected list below
    // takes as 16. An explicit index, as for kSpeed (5), overrides it.
    c.beginGesture();
    c.endGesture();
    c.beginGesture (AudioProcessor::kSpeed);
    c.endGesture (AudioProcessor::kSpeed);
    EXPECT_EQ (host.calls, (std::vector<int> { 16, -16, 5, -5 }));
    p.removeListener (&host);
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
