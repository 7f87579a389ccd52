/*
 * Tests that the editor link forwards applied parameter values to a mailbox only while one is set,
 * and that postAll sends an opening editor each applied value with its serial. Mailbox records
 * every post as an index, value and serial tuple. Engine plays the processor's part: it turns each
 * applied value into the bits the store keeps and reports them through noteApplied, which is what
 * postAll later reads. The fixture registers a plain entry, a four-step entry and one reserved
 * slot.
 */
#include "engine/base/ParameterWord.h"
#include "engine/core/EditorLink.h"
#include "engine/core/ParameterStore.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace wobblor;

namespace
{
struct Mailbox : public EditorMailbox
{
    using Post = std::tuple<int, float, juce::uint32>;

    void postParameterStep (int index, int step, juce::uint32 serial) override
    {
        // The step is stored as a float so that steps and values share one Post type and compare
        // the same way.
        steps.emplace_back (index, (float) step, serial);
    }
    void postParameterValue (int index, float value, juce::uint32 serial) override
    {
        values.emplace_back (index, value, serial);
    }
    void setPlayPosition (float, float) override {}

    std::vector<Post> steps, values;
};

// Applies as the processor does: records what it applied for an opening editor.
struct Engine : public ParameterStore::Applier
{
    void applyParameter (int index, float value) override
    {
        auto& entry = *store->getEntry (index);
        // A stepped entry records its step number; any other entry records the float's bit word.
        const juce::uint32 bits =
            entry.isStepped() ? (juce::uint32) stepOfValue (value, entry.numSteps) : ParameterWord::fromFloat (value);
        store->noteApplied (index, bits);
    }

    ParameterStore* store = nullptr;
};

class EditorLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.store = &store;
        store.registerParameter (plain, "Plain", kParameterPlain);
        store.registerParameter (stepped, "Stepped", kParameterPlain);
        // The reserved slot takes index 2. The second test writes to it, and postAll must leave it
        // out.
        store.registerReserved (1);
    }

    Engine engine;
    ParameterStore store { engine };
    EditorLink link { store };
    Mailbox mailbox;
    ParameterEntry plain;
    ParameterEntry stepped { 4 };
};

TEST_F (EditorLinkFixture, AnAppliedWriteReachesOnlyALinkedEditor)
{
    plain.value = 0.5f;
    // No mailbox is set yet, so this post with serial 7 is dropped.
    link.postApplied (0, plain, 0, 7);

    link.set (&mailbox);
    link.postApplied (0, plain, 0, 9);
    link.postApplied (1, stepped, 3, 11);
    // After unlinking, the post with serial 13 must reach nothing.
    link.set (nullptr);
    link.postApplied (1, stepped, 2, 13);

    EXPECT_EQ (mailbox.values, (std::vector<Mailbox::Post> { { 0, 0.5f, 9u } }));
    EXPECT_EQ (mailbox.steps, (std::vector<Mailbox::Post> { { 1, 3.0f, 11u } }));
}

TEST_F (EditorLinkFixture, AnOpeningEditorGetsEveryAppliedValueWithItsSerial)
{
    const auto plainSerial = store.changeFromInside (0, 0.25f);
    const auto steppedSerial = store.changeFromInside (1, 0.75f);
    store.changeFromInside (2, 0.5f);
    // An unbounded drain with the hold ignored applies all three changes through Engine before
    // postAll reads them back; the stepped value 0.75 comes out as step 3.
    store.drain (std::numeric_limits<int>::max(), store.now(), false);

    link.postAll (mailbox);
    EXPECT_EQ (mailbox.values, (std::vector<Mailbox::Post> { { 0, 0.25f, plainSerial } }));
    EXPECT_EQ (mailbox.steps, (std::vector<Mailbox::Post> { { 1, 3.0f, steppedSerial } })) << "no reserved one";
}
}   // namespace
