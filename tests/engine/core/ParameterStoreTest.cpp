/*
 * Tests the parameter store. A host write waits behind an inside edit until the hold time ends,
 * and a newer serial overtakes an older write before the drain applies it. An edit that meets a
 * full change ring is not lost. A program load is applied whole, whole edits settle, and entries
 * take their index in registration order. RecordingApplier logs each applyParameter call. A global
 * atomic acts as the clock: the fixture sets it to 100000 and the tests move it forward. hostWrite
 * stores a host write and marks its index pending.
 */
#include "engine/base/ParameterWord.h"
#include "engine/core/ParameterStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

using namespace wobblor;

namespace
{
struct RecordingApplier : public ParameterStore::Applier
{
    void applyParameter (int index, float value) override { applied.emplace_back (index, value); }

    std::vector<std::pair<int, float>> applied;
};

// The clock is global because the clock lambda captures nothing and reads it from there.
std::atomic<juce::int64> clockNow { 0 };

class ParameterStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clockNow = 100000;
        store.setClock ([]() noexcept { return clockNow.load(); });
    }

    void hostWrite (int index, float v)
    {
        juce::uint32 serial = 0;
        ASSERT_TRUE (store.store (index, v, ParameterWord::kHostWrite, true, serial));
        store.markPending (index);
    }

    bool drainAll (bool honourHold = true)
    {
        // A budget of the largest int makes the drain unbounded.
        return store.drain (std::numeric_limits<int>::max(), clockNow.load(), honourHold);
    }

    RecordingApplier applier;
    ParameterStore store { applier };
};

using Applied = std::vector<std::pair<int, float>>;

TEST_F (ParameterStoreFixture, HostAutomationWaitsBehindAnInsideEditUntilTheHoldEnds)
{
    store.changeFromInside (5, 0.25f);
    hostWrite (5, 0.75f);
    // The inside edit at 100000 is applied, and the host write stays held back.
    drainAll();
    EXPECT_EQ (applier.applied, (Applied { { 5, 0.25f } }));
    EXPECT_EQ (store.pendingChanges(), 1u) << "the host write stays marked";

    // At 100000 + kHoldMs - 1 the hold still applies; one more millisecond releases the host
    // write.
    clockNow += kHoldMs - 1;
    drainAll();
    EXPECT_EQ (applier.applied.size(), 1u);

    clockNow += 1;
    drainAll();
    EXPECT_EQ (applier.applied, (Applied { { 5, 0.25f }, { 5, 0.75f } }));
    EXPECT_EQ (store.getValue (5), 0.75f);
}

TEST_F (ParameterStoreFixture, AnOfflineDrainHonoursNoHold)
{
    store.changeFromInside (5, 0.25f);
    hostWrite (5, 0.75f);
    drainAll (false);
    EXPECT_EQ (applier.applied, (Applied { { 5, 0.25f }, { 5, 0.75f } }));
}

TEST_F (ParameterStoreFixture, AWriteOvertakenBeforeTheDrainIsNeverApplied)
{
    hostWrite (7, 0.9f);
    // The inside edit takes a newer serial than the host write, so only 0.1 is applied.
    const auto serial = store.changeFromInside (7, 0.1f);
    EXPECT_TRUE (ParameterWord::isNewer (serial, 0));
    EXPECT_EQ (store.getSerial (7), serial);

    EXPECT_TRUE (drainAll());
    EXPECT_EQ (applier.applied, (Applied { { 7, 0.1f } }));
    EXPECT_EQ (store.getAppliedSerial (7), serial);

    // A host write of the value already there stores nothing.
    juce::uint32 unused = 0;
    // Storing the value already in place returns false and leaves the serial unchanged.
    EXPECT_FALSE (store.store (7, 0.1f, ParameterWord::kHostWrite, true, unused));
    EXPECT_EQ (store.getSerial (7), serial);
}

TEST_F (ParameterStoreFixture, WithTheRingFullAnEditTravelsAsAMarkAndIsNotLost)
{
    // Fills the ring with stale records for index 3 that carry serial 0.
    while (store.getChangeRing().push ({ 3, 0.5f, 0 }))
    {
    }

    // The ring is full, so this edit can only travel as a pending mark.
    store.changeFromInside (9, 0.5f);
    // A budget of 10 cannot get through a full ring.
    EXPECT_FALSE (store.drain (10, clockNow.load(), true)) << "a bounded drain leaves the rest";
    EXPECT_TRUE (drainAll());
    // The serial-0 records match nothing, so index 3 is never applied.
    EXPECT_EQ (applier.applied, (Applied { { 9, 0.5f } })) << "stale records apply nothing";
}

TEST_F (ParameterStoreFixture, AProgramIsAppliedWholeByTheNextUnboundedDrain)
{
    std::vector<float> values (kNumParameters);

    for (int i = 0; i < kNumParameters; ++i)
        values[(size_t) i] = (float) (i % 7) / 8.0f;

    // The expectations show the out-of-range values being forced into range on load: -1 becomes 0
    // and NaN becomes 1.
    values[2] = -1.0f;
    values[3] = std::numeric_limits<float>::quiet_NaN();
    store.loadProgram (values.data());
    EXPECT_EQ (store.getValue (2), 0.0f);
    EXPECT_EQ (store.getValue (3), 1.0f);

    // A budget of 5 applies exactly five entries and reports that work is left.
    EXPECT_FALSE (store.drain (5, clockNow.load(), true));
    EXPECT_EQ (applier.applied.size(), 5u);

    EXPECT_TRUE (drainAll());
    ASSERT_EQ (applier.applied.size(), (size_t) kNumParameters);

    // The rest arrive in index order, one entry each.
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (applier.applied[(size_t) i].first, i);
}

TEST_F (ParameterStoreFixture, ABlockOverlappedByAWholeEditIsNotSettled)
{
    store.drainForBlock (clockNow.load(), true);
    EXPECT_TRUE (store.wholeEditsSettled());

    store.beginWholeEdit();
    store.drainForBlock (clockNow.load(), true);
    // A block drained while a whole edit is open does not count as settled; the first block after
    // endWholeEdit does.
    EXPECT_FALSE (store.wholeEditsSettled()) << "open";

    store.endWholeEdit();
    store.drainForBlock (clockNow.load(), true);
    EXPECT_TRUE (store.wholeEditsSettled());
}

TEST_F (ParameterStoreFixture, EntriesTakeTheirIndexInRegistrationOrder)
{
    ParameterEntry a, b;
    store.registerParameter (a, "A", kParameterPlain);
    // The two reserved slots take indices 1 and 2, so b lands at 3 and the count is 4.
    store.registerReserved (2);
    store.registerParameter (b, "B", kParameterPlain);

    EXPECT_EQ (store.getCount(), 4);
    EXPECT_EQ (b.index, 3);
    EXPECT_EQ (store.getEntry (3), &b);
    EXPECT_EQ (store.getEntry (1)->kind, kParameterReserved);
    // An index past the table gives nullptr.
    EXPECT_EQ (store.getEntry (kNumParameters), nullptr);
}
}   // namespace
