// The per-wave edit history on its own: commits, undo, redo, the redo tail, the
// tolerance of equal rows and the cap on its length.
#include "wavemodel/WaveHistory.h"

#include <gtest/gtest.h>

using namespace wobblor;

namespace
{
WavePoints rowWith (int x, float y = 0.5f)
{
    WavePoints p {};
    p.x[0] = x;
    p.y[0] = y;
    p.type[0] = 1;
    return p;
}

TEST (WaveHistory, RowsWithinAMillionthAreTheSame)
{
    struct Case { float dy; bool same; };
    const Case cases[] = { { 0.0f, true }, { 0.0000005f, true }, { 0.000002f, false }, { -0.00001f, false } };

    for (const auto& c : cases)
    {
        WaveHistory h;
        h.commit (rowWith (100, 0.5f));
        h.commit (rowWith (100, 0.5f + c.dy));
        EXPECT_EQ (h.size(), c.same ? 1 : 2) << c.dy;
        EXPECT_EQ (WaveHistory::sameRow (rowWith (100, 0.5f), rowWith (100, 0.5f + c.dy)), c.same) << c.dy;
    }

    WavePoints typed = rowWith (100);
    typed.type[0] = 2;
    EXPECT_FALSE (WaveHistory::sameRow (rowWith (100), typed));
    EXPECT_FALSE (WaveHistory::sameRow (rowWith (100), rowWith (101)));
}

TEST (WaveHistory, UndoAndRedoWalkTheSnapshotsAndANewCommitDropsTheRedoTail)
{
    WaveHistory h;
    EXPECT_EQ (h.getPosition(), -1);
    EXPECT_EQ (h.undo (rowWith (0)), nullptr);

    h.commit (rowWith (1));
    h.commit (rowWith (2));
    h.commit (rowWith (3));

    const auto* back = h.undo (rowWith (3));
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->x[0], 2);
    back = h.undo (rowWith (2));
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->x[0], 1);
    EXPECT_EQ (h.undo (rowWith (1)), nullptr) << "nothing before the first snapshot";

    const auto* forward = h.redo();
    ASSERT_NE (forward, nullptr);
    EXPECT_EQ (forward->x[0], 2);

    h.commit (rowWith (9));
    EXPECT_EQ (h.size(), 3);
    EXPECT_EQ (h.redo(), nullptr) << "the new edit dropped 3";
}

TEST (WaveHistory, UndoSkipsAnEarlierSnapshotEqualToTheWaveNow)
{
    WaveHistory h;
    h.commit (rowWith (1));
    h.commit (rowWith (2));
    EXPECT_EQ (h.undo (rowWith (1)), nullptr);
    EXPECT_EQ (h.getPosition(), 1);
}

TEST (WaveHistory, KeepsAtMostAThousandSnapshotsDroppingTheOldest)
{
    WaveHistory h;
    for (int i = 0; i < WaveHistory::kMaxSnapshots + 250; ++i)
        h.commit (rowWith (i));

    EXPECT_EQ (h.size(), WaveHistory::kMaxSnapshots);
    EXPECT_EQ (h.getPosition(), WaveHistory::kMaxSnapshots - 1);

    // All the way back reaches the oldest kept one, then stops.
    int last = -1;
    WavePoints now = rowWith (WaveHistory::kMaxSnapshots + 249);
    while (const auto* row = h.undo (now))
    {
        now = *row;
        last = row->x[0];
    }
    EXPECT_EQ (last, 250);

    h.reset();
    EXPECT_EQ (h.size(), 0);
    EXPECT_EQ (h.getPosition(), -1);
}
} // namespace
