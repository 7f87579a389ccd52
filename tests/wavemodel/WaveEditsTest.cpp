// The wave edits as pure functions on one wave's points: the point-parameter mapping,
// neighbours among equal times, step cells at the cycle's ends, steps that continue a
// step of the same level, rotation, the preset shapes, randomizing, flipping and moving
// selected points.
#include "wavemodel/PointParameter.h"
#include "wavemodel/WaveEdits.h"

#include <gtest/gtest.h>
#include <limits>

using namespace wobblor;

namespace
{
// Fills the listed slots of an otherwise zeroed wave. Every other slot has x 0, y 0 and type 0,
// which the tests treat as empty.
WavePoints pointsOf (std::initializer_list<std::tuple<int, int, float, int>> list)
{
    WavePoints p {};
    for (auto [slot, x, y, type] : list)
    {
        p.x[slot] = x;
        p.y[slot] = y;
        p.type[slot] = type;
    }
    return p;
}

TEST (WaveEdits, PointParametersMapBothWays)
{
    struct Case { int wave, slot, field, index; };
    // For slots 0-19 the index is the first argument plus wave*60 + slot*3 + field. Slots 20-39
    // sit 600 further on, at wave*60 + (slot-20)*3 + field. For example, wave 3, slot 25, field 1
    // gives 24 + 600 + 180 + 15 + 1.
    const Case cases[] = { { 0, 0, 0, 24 }, { 0, 19, 2, 24 + 59 }, { 1, 0, 1, 24 + 61 }, { 9, 19, 2, 24 + 599 },
                           { 0, 20, 0, 24 + 600 }, { 3, 25, 1, 24 + 600 + 180 + 15 + 1 }, { 9, 39, 2, 1223 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PointParameter::indexOf (24, c.wave, c.slot, c.field), c.index);
        PointParameter p;
        ASSERT_TRUE (PointParameter::fromIndex (24, c.index, p));
        EXPECT_EQ (p.wave, c.wave);
        EXPECT_EQ (p.slot, c.slot);
        EXPECT_EQ (p.field, c.field);
    }

    PointParameter p;
    // With 24 as the first argument the valid range is 24 through 1223, so both indices just
    // outside it are refused. A negative first argument is refused too.
    EXPECT_FALSE (PointParameter::fromIndex (24, 23, p));
    EXPECT_FALSE (PointParameter::fromIndex (24, 1224, p));
    EXPECT_FALSE (PointParameter::fromIndex (-1, 24, p));

    // Any int a host passes is refused, never overflowed.
    EXPECT_FALSE (PointParameter::fromIndex (24, std::numeric_limits<int>::min(), p));
    EXPECT_FALSE (PointParameter::fromIndex (24, std::numeric_limits<int>::max(), p));
}

TEST (WaveEdits, NeighboursAmongEqualTimesAndHitTies)
{
    // Slots 4 and 7 share x 3000; the next of 2000 is the lower, the previous of 5000 the higher.
    const auto p = pointsOf ({ { 7, 3000, 0.5f, 1 }, { 4, 3000, 0.2f, 1 }, { 1, 5000, 0.5f, 2 }, { 2, 2000, 0.5f, 0 } });
    EXPECT_EQ (WaveEdits::nextPoint (p, 2000), 4);
    EXPECT_EQ (WaveEdits::previousPoint (p, 5000), 7);
    // Slot 1 at 5000 is the last point, so nothing follows it.
    EXPECT_EQ (WaveEdits::nextPoint (p, 5000), -1);
    EXPECT_EQ (WaveEdits::previousPoint (p, 1000), -1) << "an empty slot is no neighbour";

    const WaveGeometry g;
    const auto twins = pointsOf ({ { 6, 4096, 0.5f, 1 }, { 2, 4096, 0.5f, 3 } });
    // Slots 6 and 2 sit on the same spot, and the lower slot wins the tie. The point lies at pixel
    // row 136, so 7 px below it still hits.
    EXPECT_EQ (WaveEdits::hitTest (twins, g, 316, 136), 2);
    EXPECT_EQ (WaveEdits::hitTest (twins, g, 316, 144), -1) << "8 px away is a miss";
    EXPECT_EQ (WaveEdits::hitTest (twins, g, 316, 143), 2);
}

TEST (WaveEdits, StepCellsStayInsideTheCycle)
{
    const WaveGeometry g;
    struct Case { int time; bool triplet; int start, end, before, after; };
    const Case cases[] = {
        { 26, false, 0, 511, 8191, 512 },
        { 62, false, 0, 511, 8191, 512 },      // x 508
        { 63, false, 512, 1023, 511, 1024 },   // x 522
        { 605, false, 7680, 8191, 7679, 0 },
        { 606, false, 7680, 8191, 7679, 0 },   // x 8192 without the limit
        { 26, true, 0, 681, 8191, 682 },
        { 605, true, 7502, 8191, 7501, 0 },    // 12 cells of 682 leave 8 units over
        { 606, true, 7502, 8191, 7501, 0 },
    };

    for (const auto& c : cases)
    {
        // Straight cells are 512 units wide, 16 per cycle, and triplet cells are 682 wide, 12 per
        // cycle. Time 605 falls in straight cell 15, which starts at 15 * 512 = 7680. The last
        // cell's after wraps to 0, just as the first cell's before wraps to 8191.
        const auto cell = WaveEdits::stepCell (g, c.time, WaveEdits::Grid::of (c.triplet));
        EXPECT_EQ (cell.start, c.start) << c.time;
        EXPECT_EQ (cell.end, c.end) << c.time;
        EXPECT_EQ (cell.before, c.before) << c.time;
        EXPECT_EQ (cell.after, c.after) << c.time;
    }
}

TEST (WaveEdits, AStepNextToStepsOfItsLevelDropsTheRepeatedCorner)
{
    // Two corners at 0.75 before the cell 1024..1535 (at 100 and 1023): the step continues
    // them, so the one at 1023 would only repeat the level and goes.
    auto p = pointsOf ({ { 0, 100, 0.75f, 3 }, { 1, 1023, 0.75f, 3 }, { 2, 3000, 0.1f, 1 } });
    const WaveEdits::StepCell cell { 1024, 1535, 1023, 1536 };
    ASSERT_TRUE (WaveEdits::drawStep (p, cell, 0.75f, 0.9f, 0.2f));

    EXPECT_EQ (p.type[1], 0);
    EXPECT_EQ (p.type[0], 3);
    // Right edge: the free slots were 3, 4, 5, 6, ...: the corner goes to the second, the
    // curve's value after the cell to the fourth.
    EXPECT_EQ (p.x[4], 1535);
    EXPECT_EQ (p.y[4], 0.75f);
    EXPECT_EQ (p.type[4], 3);
    EXPECT_EQ (p.x[6], 1536);
    EXPECT_EQ (p.y[6], 0.2f);
    EXPECT_EQ (p.type[6], 3);
    // No corner is added at the left edge: with slot 1 gone, the points are in slots 0, 2, 4 and
    // 6.
    EXPECT_EQ (WaveEdits::countPoints (p), 4);
}

TEST (WaveEdits, RotationWrapsAndShapesReplaceTheWave)
{
    auto p = pointsOf ({ { 0, 8000, 0.5f, 1 }, { 1, 10, 0.5f, 2 }, { 2, 9, 0.5f, 0 } });
    // Times wrap over a cycle of 8192: 8000 + 512 = 8512 becomes 320, and later 320 - 600 = -280
    // becomes 7912.
    WaveEdits::rotate (p, 512);
    EXPECT_EQ (p.x[0], 320);
    EXPECT_EQ (p.x[1], 522);
    EXPECT_EQ (p.x[2], 9) << "empty slots stay";
    WaveEdits::rotate (p, -600);
    EXPECT_EQ (p.x[0], 7912);

    // applyShape clears every slot and writes the shape from slot 0 upward. Shape 12 leaves four
    // points a quarter cycle apart.
    WaveEdits::applyShape (p, 12);
    const int sineX[] = { 0, 2048, 4096, 6144 };
    const float sineY[] = { 0.5f, 1.0f, 0.5f, 0.0f };
    const int sineType[] = { 3, 1, 3, 1 };
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (p.x[s], sineX[s]);
        EXPECT_EQ (p.y[s], sineY[s]);
        EXPECT_EQ (p.type[s], sineType[s]);
    }

    // Shape 15 leaves only two points, so the four from shape 12 are gone.
    WaveEdits::applyShape (p, 15);
    EXPECT_EQ (WaveEdits::countPoints (p), 2);
    EXPECT_EQ (p.x[0], 2048);
    EXPECT_EQ (p.y[1], 0.0f);
    EXPECT_EQ (p.type[1], 3);
}
TEST (WaveEdits, EveryPresetShapeHasItsPoints)
{
    struct Case { int shape; int count; int x1; float y1; int type1; };
    const Case cases[] = {
        { 9, 1, 0, 0.0f, 0 },   { 10, 0, 0, 0.0f, 0 },      { 11, 1, 0, 0.0f, 0 },      { 13, 2, 8191, 0.0f, 3 },
        { 14, 4, 4096, 1.0f, 3 }, { 17, 2, 8191, 0.0f, 1 },  { 18, 2, 0, 0.5f, 1 },      { 19, 1, 0, 0.0f, 0 },
        { 20, 2, 8191, 1.0f, 3 }, { 21, 4, 8191, 0.75f, 3 }, { 22, 3, 8191, 0.7f, 3 },   { 23, 4, 8191, 0.55f, 3 },
        { 24, 3, 8191, 0.2f, 3 },
    };

    for (const auto& c : cases)
    {
        // No shape writes slot 7, so its type shows whether the old wave was cleared.
        auto p = pointsOf ({ { 7, 100, 0.3f, 2 } });
        ASSERT_TRUE (WaveEdits::applyShape (p, c.shape));
        SCOPED_TRACE (c.shape);
        EXPECT_EQ (WaveEdits::countPoints (p), c.count);
        EXPECT_EQ (p.type[7], 0) << "the old points go";
        if (c.count > 1)
        {
            EXPECT_EQ (p.x[1], c.x1);
            EXPECT_FLOAT_EQ (p.y[1], c.y1);
            EXPECT_EQ (p.type[1], c.type1);
        }
    }

    // The x values computed from 8191.
    auto p = pointsOf ({});
    WaveEdits::applyShape (p, 21);
    // Fractions of 8191 are truncated: half gives 4095, and three quarters, 6143.25, gives 6143. A
    // quarter, 2047.75, gives 2047, and 3685 and 4505 match 0.45 and 0.55 of 8191 truncated the
    // same way.
    EXPECT_EQ (p.x[2], 4095);
    EXPECT_EQ (p.x[3], 6143);
    WaveEdits::applyShape (p, 22);
    EXPECT_EQ (p.x[2], 2047);
    WaveEdits::applyShape (p, 23);
    EXPECT_EQ (p.x[2], 3685);
    EXPECT_EQ (p.x[3], 4505);
    EXPECT_FALSE (WaveEdits::applyShape (p, 16)) << "randomize is no shape";
}

TEST (WaveEdits, RandomizeDrawsTimeValueAndTypeOfEveryPoint)
{
    // Each point takes three draws, in order time, value and type, here between 0 and 32767. So
    // 16384 gives time 16384 * 8192 / 32768 = 4096, 32767 gives time 8191, value 1.0 and type 3,
    // and 0 gives value 0.0 and type 1.
    const int draws[] = { 16384, 32767, 0, 32767, 0, 32767 };
    int next = 0;
    auto draw = [&] { return draws[next++]; };
    auto p = pointsOf ({ { 2, 100, 0.3f, 2 }, { 5, 4000, 0.3f, 1 } });

    WaveEdits::randomize (p, draw, false, WaveEdits::Grid::of (false));
    EXPECT_EQ (next, 6);
    EXPECT_EQ (p.x[2], 4096);
    EXPECT_EQ (p.y[2], 1.0f);
    EXPECT_EQ (p.type[2], 1);
    EXPECT_EQ (p.x[5], 8191) << "a free time is taken";
    EXPECT_EQ (p.y[5], 0.0f);
    EXPECT_EQ (p.type[5], 3);

    auto taken = pointsOf ({ { 0, 4096, 0.3f, 1 }, { 1, 7, 0.3f, 1 } });
    const int again[] = { 16384, 1000, 1000, 0, 0, 0 };
    next = 0;
    // The time drawn for slot 0 is 16384, which maps to 4096, the time it already holds, so it
    // stays.
    WaveEdits::randomize (taken, [&] { return again[next++]; }, false, WaveEdits::Grid::of (false));
    EXPECT_EQ (taken.x[0], 4096) << "4096 is its own time: kept";

    auto empty = pointsOf ({});
    next = 0;
    WaveEdits::randomize (empty, draw, false, WaveEdits::Grid::of (false));
    // With no points nothing is drawn, so the counter stays at 0.
    EXPECT_EQ (next, 0);
}

TEST (WaveEdits, FlipMirrorsTheSelectionWithinItsRangeOrEverySlot)
{
    auto p = pointsOf ({ { 0, 0, 0.2f, 1 }, { 1, 10, 0.5f, 1 }, { 2, 20, 0.9f, 1 }, { 3, 30, 0.4f, 1 } });
    // A selection is mirrored within its own lowest and highest value: 0.2 and 0.9 sum to 1.1, so
    // 0.5 becomes 0.6.
    WaveEdits::flipValues (p, { 0, 1, 2 });
    EXPECT_FLOAT_EQ (p.y[0], 0.9f);
    EXPECT_NEAR (p.y[1], 0.6f, 1e-6);
    EXPECT_FLOAT_EQ (p.y[2], 0.2f);
    EXPECT_FLOAT_EQ (p.y[3], 0.4f) << "not selected";

    // An empty selection flips every slot as 1 - y: 0.4 becomes 0.6, and an empty slot's 0 becomes
    // 1.
    WaveEdits::flipValues (p, {});
    EXPECT_FLOAT_EQ (p.y[3], 0.6f);
    EXPECT_FLOAT_EQ (p.y[39], 1.0f) << "empty slots flip too";
}

TEST (WaveEdits, SelectedMovesAreAllOrNothing)
{
    struct Case { float y0, y1, delta; bool moves; };
    const Case values[] = { { 0.5f, 0.98f, 0.047619f, false }, { 0.5f, 0.9f, 0.047619f, true },
                            { 0.01f, 0.5f, -0.047619f, false }, { 0.01f, 0.5f, -0.005964f, true } };

    for (const auto& c : values)
    {
        auto p = pointsOf ({ { 0, 0, c.y0, 1 }, { 1, 10, c.y1, 1 } });
        // A move that would carry any selected value outside 0..1 is refused for all of them: 0.98
        // + 0.047619 exceeds 1, so neither point moves.
        EXPECT_EQ (WaveEdits::moveValues (p, { 0, 1 }, c.delta), c.moves) << c.y1;
        EXPECT_FLOAT_EQ (p.y[0], c.moves ? c.y0 + c.delta : c.y0);
        EXPECT_FLOAT_EQ (p.y[1], c.moves ? c.y1 + c.delta : c.y1);
    }

    struct TimeCase { int x0, x1, delta; bool moves; };
    const TimeCase times[] = { { 0, 7680, 512, false }, { 0, 7679, 512, true }, { 31, 4000, -32, false },
                               { 32, 4000, -32, true } };

    for (const auto& c : times)
    {
        auto p = pointsOf ({ { 0, c.x0, 0.5f, 1 }, { 1, c.x1, 0.5f, 1 } });
        // Times must stay within 0..8191. So 7680 + 512 = 8192 is refused while 7679 + 512 = 8191
        // is allowed, and 31 - 32 = -1 is refused while 32 - 32 = 0 is allowed.
        EXPECT_EQ (WaveEdits::moveTimes (p, { 0, 1 }, c.delta), c.moves) << c.x1;
        EXPECT_EQ (p.x[0], c.moves ? c.x0 + c.delta : c.x0);
        EXPECT_EQ (p.x[1], c.moves ? c.x1 + c.delta : c.x1);
    }
}

TEST (WaveEdits, PlacedSelectionsKeepTimeOrderAndStayInsideTheCycle)
{
    const WaveGeometry g;
    const int end = g.timeLength - g.timeMargin;   // the first pixel past the cycle

    // Squeezed onto one pixel: equal times stay equal, later groups one unit apart.
    auto p = pointsOf ({ { 0, 1000, 0.5f, 1 }, { 1, 1000, 0.2f, 1 }, { 2, 3000, 0.5f, 1 }, { 3, 500, 0.5f, 1 } });
    // All four are placed on time pixel 100 and keep their old order. Slot 3 (500) takes that
    // pixel's time, slots 0 and 1 (both 1000) the next unit, and slot 2 (3000) the one after.
    WaveEdits::placeSelected (p, g, { { 0, 100, 50 }, { 1, 100, 60 }, { 2, 100, 70 }, { 3, 100, 80 } });
    const int t = g.xOfTimePixel (100);
    EXPECT_EQ (p.x[3], t);
    EXPECT_EQ (p.x[0], t + 1);
    EXPECT_EQ (p.x[1], t + 1);
    EXPECT_EQ (p.x[2], t + 2);
    EXPECT_FLOAT_EQ (p.y[0], g.valueOfValuePixel (50));

    // Pushed against the end of the cycle: the last stops at 8191, the others before it.
    struct Case { int pixel; };
    for (const Case c : { Case { end - 1 }, Case { end }, Case { end + 12 } })
    {
        WavePoints q {};
        std::vector<WaveEdits::Placement> all;
        for (int s = 0; s < 30; ++s)
        {
            q.x[s] = 7000 + s * 10;
            q.type[s] = 1;
            // Thirty points at times 7000 to 7290 are all sent to one pixel at or past the cycle's
            // end.
            all.push_back ({ s, c.pixel, 100 });
        }
        q.x[30] = q.x[29];   // a pair with equal times
        q.type[30] = 1;
        all.push_back ({ 30, c.pixel, 120 });

        WaveEdits::placeSelected (q, g, all);
        SCOPED_TRACE (c.pixel);
        // The 31 points are packed back from 8191, so slot 0 lands at 8191 - 29 = 8162.
        EXPECT_EQ (q.x[29], 8191);
        EXPECT_EQ (q.x[30], 8191);
        for (int s = 1; s < 30; ++s)
            EXPECT_EQ (q.x[s], q.x[s - 1] + 1);
    }
}
} // namespace
