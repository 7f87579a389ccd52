// The wave edits as pure functions on one wave's points: the point-parameter mapping,
// neighbours among equal times, step cells at the cycle's ends, steps that continue a
// step of the same level, rotation and the toolbar's shapes.
#include "gui/wave/PointParameter.h"
#include "gui/wave/WaveEdits.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_FALSE (PointParameter::fromIndex (24, 23, p));
    EXPECT_FALSE (PointParameter::fromIndex (24, 1224, p));
    EXPECT_FALSE (PointParameter::fromIndex (-1, 24, p));
}

TEST (WaveEdits, NeighboursAmongEqualTimesAndHitTies)
{
    // Slots 4 and 7 share x 3000; the next of 2000 is the lower, the previous of 5000 the higher.
    const auto p = pointsOf ({ { 7, 3000, 0.5f, 1 }, { 4, 3000, 0.2f, 1 }, { 1, 5000, 0.5f, 2 }, { 2, 2000, 0.5f, 0 } });
    EXPECT_EQ (WaveEdits::nextPoint (p, 2000), 4);
    EXPECT_EQ (WaveEdits::previousPoint (p, 5000), 7);
    EXPECT_EQ (WaveEdits::nextPoint (p, 5000), -1);
    EXPECT_EQ (WaveEdits::previousPoint (p, 1000), -1) << "an empty slot is no neighbour";

    const WaveGeometry g;
    const auto twins = pointsOf ({ { 6, 4096, 0.5f, 1 }, { 2, 4096, 0.5f, 3 } });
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
    EXPECT_EQ (WaveEdits::countPoints (p), 4);
}

TEST (WaveEdits, RotationWrapsAndShapesReplaceTheWave)
{
    auto p = pointsOf ({ { 0, 8000, 0.5f, 1 }, { 1, 10, 0.5f, 2 }, { 2, 9, 0.5f, 0 } });
    WaveEdits::rotate (p, 512);
    EXPECT_EQ (p.x[0], 320);
    EXPECT_EQ (p.x[1], 522);
    EXPECT_EQ (p.x[2], 9) << "empty slots stay";
    WaveEdits::rotate (p, -600);
    EXPECT_EQ (p.x[0], 7912);

    WaveEdits::applyShape (p, WaveEdits::Shape::sine);
    const int sineX[] = { 0, 2048, 4096, 6144 };
    const float sineY[] = { 0.5f, 1.0f, 0.5f, 0.0f };
    const int sineType[] = { 3, 1, 3, 1 };
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (p.x[s], sineX[s]);
        EXPECT_EQ (p.y[s], sineY[s]);
        EXPECT_EQ (p.type[s], sineType[s]);
    }

    WaveEdits::applyShape (p, WaveEdits::Shape::triangle);
    EXPECT_EQ (WaveEdits::countPoints (p), 2);
    EXPECT_EQ (p.x[0], 2048);
    EXPECT_EQ (p.y[1], 0.0f);
    EXPECT_EQ (p.type[1], 3);
}
} // namespace
