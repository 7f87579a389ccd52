/*
 * Tests for building the wave tables and for the processor that rebuilds them. WaveFixture writes
 * point slots through their parameter targets, turns them into a periodic control list, renders
 * the fine table from it, then derives the averaged levels and the 32-times oversampled cubic
 * entries; each group of tests checks one of these steps against exact lists or independent
 * reference computations. WaveProcessorFixture drives a whole AudioProcessor through
 * applyParameter and updateWaves, where one rebuild spans two updates: the first sets hasPoints
 * and the rest value, the second swaps in the level tables and the display.
 */
#include "engine/core/AudioNode.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/WaveCubic.h"
#include "engine/dsp/WaveProcessor.h"
#include "engine/events/EventIds.h"
#include "engine/events/StringEvent.h"
#include "plugin/AudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace wobblor;

namespace
{
struct PointSpec
{
    // Index into the record's point slots; setPoints writes only the listed slots and leaves every
    // other slot with type 0.
    int slot;
    int x;      // 0..8191
    float y;    // 0..1
    int type;   // 0..3
};

// Writes a slot through its parameter targets, the way an applied parameter does.
void setPoint (WaveRecord& record, const PointSpec& p)
{
    // x and type are stepped parameters, so their step numbers pass through valueOfStep; y is
    // written as the raw 0..1 value and becomes level 2y - 1 in the control list.
    auto& point = record.points[p.slot];
    *point.x.target = valueOfStep (p.x, kWaveXSteps);
    *point.y.target = p.y;
    *point.type.target = valueOfStep (p.type, kWaveTypeSteps);
}

// Members initialise in declaration order: record reads root's model and wave reads record, so
// root must stay first. scratch refers into scratchArea, and levels into levelArea, so each owning
// member must come before its alias.
class WaveFixture : public ::testing::Test
{
protected:
    AudioNode root;
    WaveRecord& record = root.model->waves[0];
    // Built on the same record the fixture edits, so readPoints and restValue see the points the
    // tests set.
    WaveCubic wave { root, record };
    std::unique_ptr<Wave::Scratch> scratchArea = std::make_unique<Wave::Scratch>();
    Wave::Scratch& scratch = *scratchArea;
    // One buffer holding every level back to back, kLevelTablesSize floats, zeroed so a level
    // never built reads 0.
    std::vector<float> levelArea = std::vector<float> (kLevelTablesSize, 0.0f);
    float* levels = levelArea.data();

    // Reads the slots into a WavePoints snapshot first; Wave::buildControlList then fills
    // controlX, controlY, controlCount and hasPoints in scratch from that copy alone.
    void buildControlList()
    {
        WavePoints points;
        record.readPoints (points);
        Wave::buildControlList (points, scratch);
    }

    // Entry q of level n as the oscillator reads it, 32 times oversampled (the level's
    // entries are built once per fill of the levels).
    float cubicAt (int n, int q)
    {
        // The cache is keyed on the level alone. A test that rebuilds levels after reading a level
        // must read another level first, or it gets the old entries.
        if (oversampledLevel != n)
        {
            // Each level sample gets 32 entries: level 0 has 8192 samples and so 262144 entries,
            // level 11 has 4 samples and so 128.
            oversampled.assign ((size_t) (32 * (8192 >> n)), 0.0f);
            WaveCubic::buildOversampled (levels + root.context->levelStarts[n], 8192 >> n, oversampled.data());
            oversampledLevel = n;
        }

        return oversampled[(size_t) q];
    }

    std::vector<float> oversampled;
    int oversampledLevel = -1;

    void setPoints (const std::vector<PointSpec>& points)
    {
        // Type 0 marks an empty slot, so zeroing every type clears all slots that the given list
        // does not name.
        for (auto& p : record.points)
        {
            *p.x.target = 0.0f;
            *p.y.target = 0.0f;
            *p.type.target = 0.0f;
        }

        for (const auto& p : points)
            setPoint (record, p);
    }

    // Control list and fine table, with every table position first poisoned so that a
    // position the spline never writes shows up.
    void buildFine()
    {
        // NaN marks a position as not yet written; countUnwritten counts what is left after
        // rendering.
        std::fill (scratch.fine, scratch.fine + kFineTableSize, std::numeric_limits<float>::quiet_NaN());
        buildControlList();

        // An empty list makes no spline. renderFineTable is skipped, and the table keeps its NaNs
        // apart from what buildControlList writes itself.
        if (scratch.controlCount > 0)
            Wave::renderFineTable (scratch);
    }

    const float* fine() const { return scratch.fine; }

    // Pairs of (x, level), so a whole list compares to the expected list with one equality check.
    std::vector<std::pair<int, float>> controlList() const
    {
        std::vector<std::pair<int, float>> list;

        for (int i = 0; i < scratch.controlCount; ++i)
            list.emplace_back (scratch.controlX[i], scratch.controlY[i]);

        return list;
    }

    int countUnwritten() const
    {
        // Counts the NaN poison left by buildFine; zero means the spline wrote every position.
        return (int) std::count_if (fine(), fine() + kFineTableSize, [] (float v) { return std::isnan (v); });
    }

    // Largest step between neighbouring table values, the seam from 32767 to 0 excluded.
    float largestInteriorStep() const
    {
        // Starts at 0 and at index 1, so the step from position 32767 back to 0 is never counted
        // here; seamStep measures that step alone.
        float m = 0.0f;

        for (int i = 1; i < kFineTableSize; ++i)
            m = std::max (m, std::abs (fine()[i] - fine()[i - 1]));

        return m;
    }

    float seamStep() const { return std::abs (fine()[0] - fine()[kFineTableSize - 1]); }
};

//==============================================================================
struct ControlListCase
{
    const char* name;
    std::vector<PointSpec> points;
    std::vector<std::pair<int, float>> expected;
};

// Expected lists follow x times 4 (8191 gives 32764) on a period of 32768. Each point adds as many
// entries as its type, and the list is extended by three entries copied a period back and three a
// period on. One or two points give 8 entries, three give 9. A list whose entries all share one x
// becomes six constant entries at 0 and 32768 with the first slot's level.
class WaveControlList : public WaveFixture, public ::testing::WithParamInterface<ControlListCase> {};

TEST_P (WaveControlList, BuildsTheDocumentedList)
{
    const auto& c = GetParam();
    setPoints (c.points);
    buildControlList();

    // Both the list and the hasPoints flag are checked; a list of only empty slots must report no
    // points.
    EXPECT_EQ (controlList(), c.expected);
    EXPECT_EQ (scratch.hasPoints, ! c.expected.empty());
}

// Levels: y 0.75 -> 0.5, y 0.25 -> -0.5, y 1 -> 1, y 0 -> -1, y 0.5 -> 0.
INSTANTIATE_TEST_SUITE_P (Cases, WaveControlList, ::testing::Values (
    ControlListCase { "Empty", {}, {} },
    ControlListCase { "EmptySlotsIgnoreTheirXAndY", { { 3, 100, 0.75f, 0 }, { 9, 4000, 1.0f, 0 } }, {} },
    ControlListCase { "SinglePointIsConstant", { { 7, 1000, 0.75f, 1 } },
        { { 0, 0.5f }, { 0, 0.5f }, { 0, 0.5f }, { 32768, 0.5f }, { 32768, 0.5f }, { 32768, 0.5f } } },
    ControlListCase { "SingleTypeThreePointIsConstant", { { 0, 5000, 0.25f, 3 } },
        { { 0, -0.5f }, { 0, -0.5f }, { 0, -0.5f }, { 32768, -0.5f }, { 32768, -0.5f }, { 32768, -0.5f } } },
    ControlListCase { "TwoPointsAtEqualXTakeTheFirstSlotsLevel", { { 4, 300, 1.0f, 1 }, { 2, 300, 0.25f, 1 } },
        { { 0, -0.5f }, { 0, -0.5f }, { 0, -0.5f }, { 32768, -0.5f }, { 32768, -0.5f }, { 32768, -0.5f } } },
    ControlListCase { "TypeTwoPointIsTwoEqualEntries", { { 0, 8191, 0.0f, 2 } },
        { { 0, -1.0f }, { 0, -1.0f }, { 0, -1.0f }, { 32768, -1.0f }, { 32768, -1.0f }, { 32768, -1.0f } } },
    ControlListCase { "TwoPointsGiveEightEntries", { { 0, 2000, 0.25f, 1 }, { 1, 1000, 0.75f, 1 } },
        { { 8000 - 65536, -0.5f }, { 4000 - 32768, 0.5f }, { 8000 - 32768, -0.5f }, { 4000, 0.5f },
          { 8000, -0.5f }, { 4000 + 32768, 0.5f }, { 8000 + 32768, -0.5f }, { 4000 + 65536, 0.5f } } },
    ControlListCase { "ThreePointsExtendPeriodically", { { 5, 8191, 0.5f, 1 }, { 6, 0, 1.0f, 1 }, { 7, 4096, 0.0f, 1 } },
        { { 0 - 32768, 1.0f }, { 16384 - 32768, -1.0f }, { 32764 - 32768, 0.0f }, { 0, 1.0f }, { 16384, -1.0f },
          { 32764, 0.0f }, { 0 + 32768, 1.0f }, { 16384 + 32768, -1.0f }, { 32764 + 32768, 0.0f } } },
    ControlListCase { "EqualXKeepSlotOrder", { { 0, 500, 1.0f, 1 }, { 1, 500, 0.0f, 1 }, { 2, 3000, 0.5f, 1 } },
        { { 2000 - 32768, 1.0f }, { 2000 - 32768, -1.0f }, { 12000 - 32768, 0.0f }, { 2000, 1.0f }, { 2000, -1.0f },
          { 12000, 0.0f }, { 2000 + 32768, 1.0f }, { 2000 + 32768, -1.0f }, { 12000 + 32768, 0.0f } } },
    ControlListCase { "EqualXKeepSlotOrderReversed", { { 0, 500, 0.0f, 1 }, { 1, 500, 1.0f, 1 }, { 2, 3000, 0.5f, 1 } },
        { { 2000 - 32768, -1.0f }, { 2000 - 32768, 1.0f }, { 12000 - 32768, 0.0f }, { 2000, -1.0f }, { 2000, 1.0f },
          { 12000, 0.0f }, { 2000 + 32768, -1.0f }, { 2000 + 32768, 1.0f }, { 12000 + 32768, 0.0f } } },
    ControlListCase { "EqualXBehindEarlierSlotsWhateverTheirType", { { 0, 10, 1.0f, 2 }, { 1, 10, 0.0f, 1 }, { 2, 5, 0.5f, 1 } },
        { { 40 - 32768, 1.0f }, { 40 - 32768, 1.0f }, { 40 - 32768, -1.0f }, { 20, 0.0f }, { 40, 1.0f }, { 40, 1.0f },
          { 40, -1.0f }, { 20 + 32768, 0.0f }, { 40 + 32768, 1.0f }, { 40 + 32768, 1.0f } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (WaveFixture, ThreeEntriesWithEqualEndsAreDegenerate)
{
    // A type 1 and a type 2 point at one x give three entries at equal x. That is degenerate, so
    // it becomes the six constant entries with the level of slot 0 (y 0.75 gives 0.5).
    setPoints ({ { 0, 700, 0.75f, 1 }, { 1, 700, 0.0f, 2 } });
    buildControlList();

    ASSERT_EQ (scratch.controlCount, 6);
    EXPECT_EQ (scratch.controlY[0], 0.5f);
    EXPECT_EQ (scratch.controlX[5], 32768);
}

TEST_F (WaveFixture, FortyTypeThreePointsGive126Entries)
{
    std::vector<PointSpec> points;

    // Each slot lies 200 x steps below the one before it, so slot 39 has the smallest x (391, at
    // 1564) and slot 0 the largest (8191, at 32764).
    for (int p = 0; p < kPointsPerWave; ++p)   // slots in falling x, so every insert shifts
        points.push_back ({ p, 8191 - 200 * p, (float) (p % 5) * 0.25f, 3 });

    setPoints (points);
    buildFine();

    // 40 points times 3 entries is 120, plus 6 for the periodic extension, gives 126.
    ASSERT_EQ (scratch.controlCount, 126);
    EXPECT_TRUE (std::is_sorted (scratch.controlX, scratch.controlX + 126));
    // The three entries before the period are slot 0's triple moved back one period; the first
    // entry inside the period, index 3, is slot 39; the last, index 125, is slot 39 moved on a
    // period.
    EXPECT_EQ (scratch.controlX[0], 4 * (8191 - 200 * 0) - 32768);
    EXPECT_EQ (scratch.controlX[3], 4 * (8191 - 200 * 39));
    EXPECT_EQ (scratch.controlX[125], 4 * (8191 - 200 * 39) + 32768);
    EXPECT_EQ (countUnwritten(), 0);

    // Every corner level is reached exactly.
    for (const auto& p : points)
        EXPECT_NE (std::find (fine(), fine() + kFineTableSize, 2.0f * p.y - 1.0f), fine() + kFineTableSize) << p.slot;
}

TEST_F (WaveFixture, ParameterValueOneMeansLastXAndTypeThree)
{
    setPoints ({});
    // Writes raw parameter values, not step numbers: x at 1.0 must map to step 8191 and type at
    // 1.0 to type 3.
    auto& point = record.points[12];
    *point.x.target = 1.0f;
    *point.y.target = 0.5f;
    *point.type.target = 1.0f;
    *record.points[13].x.target = 0.25f;
    *record.points[13].y.target = 0.5f;
    *record.points[13].type.target = 0.25f;
    buildControlList();

    // 3 + 1 entries, extended by six: x = 8191 sits at 32764, three times.
    ASSERT_EQ (scratch.controlCount, 10);
    // The three type-three entries all sit at 32764 inside the period. Slot 13, at x 0.25, maps to
    // 2048 steps and sits once at 8192.
    EXPECT_EQ (std::count (scratch.controlX, scratch.controlX + 10, 32764), 3);
    EXPECT_EQ (std::count (scratch.controlX, scratch.controlX + 10, 8192), 1);
}

//==============================================================================
TEST_F (WaveFixture, EmptyWaveClearsTheVaryingFlagAndFirstValue)
{
    // Poisons position 0 so the test can show that buildControlList clears it when no slot holds a
    // point.
    scratch.fine[0] = 0.3f;
    setPoints ({ { 0, 100, 1.0f, 0 } });
    buildControlList();

    EXPECT_FALSE (scratch.hasPoints);
    EXPECT_EQ (scratch.fine[0], 0.0f);
    // With no points the rest value is 0, whatever the table holds.
    EXPECT_EQ (Wave::restValueOf (scratch.fine, scratch.hasPoints), 0.0f);
}

class WaveSinglePoint : public WaveFixture, public ::testing::WithParamInterface<std::pair<float, int>> {};

TEST_P (WaveSinglePoint, IsConstantOverTheWholeCycle)
{
    const auto [y, type] = GetParam();
    setPoints ({ { 17, 2345, y, type } });
    buildFine();

    // The level expected from y, e.g. y 0.3 gives -0.4; the tolerance allows for float rounding in
    // the spline sums.
    const float level = 2.0f * y - 1.0f;

    for (int i = 0; i < kFineTableSize; ++i)
        ASSERT_NEAR (fine()[i], level, 1e-6f) << i;
}

INSTANTIATE_TEST_SUITE_P (Levels, WaveSinglePoint, ::testing::Values (
    std::make_pair (0.75f, 1), std::make_pair (0.0f, 2), std::make_pair (1.0f, 3), std::make_pair (0.3f, 1),
    std::make_pair (0.5f, 3)));

// Type 1 points are approximated, not reached, so the curve stays strictly inside -0.6 and 0.8.
// The step limits show it has no jumps, the seam included.
TEST_F (WaveFixture, TwoPointsGiveASmoothClosedCurveInsideTheirLevels)
{
    setPoints ({ { 0, 1000, 0.9f, 1 }, { 1, 5000, 0.2f, 1 } });
    buildFine();

    ASSERT_EQ (countUnwritten(), 0);
    const auto [lo, hi] = std::minmax_element (fine(), fine() + kFineTableSize);
    EXPECT_GT (*lo, 2.0f * 0.2f - 1.0f);
    EXPECT_LT (*hi, 2.0f * 0.9f - 1.0f);
    EXPECT_LT (largestInteriorStep(), 0.001f);
    EXPECT_LT (seamStep(), 0.001f);
}

TEST_F (WaveFixture, TwoPointsAtEqualXGiveTheFirstOnesLevel)
{
    // Both points share x 4000, so the control list is degenerate and every position holds slot
    // 3's level 0.5; slot 8 is ignored.
    setPoints ({ { 3, 4000, 0.75f, 1 }, { 8, 4000, 0.0f, 1 } });
    buildFine();

    for (int i = 0; i < kFineTableSize; ++i)
        ASSERT_EQ (fine()[i], 0.5f) << i;
}

TEST_F (WaveFixture, ThreeTypeOnePointsStayWithinTheirLevels)
{
    // Levels 1, 0 and 0. The two points at level 0 keep the curve at or above 0, and the lone
    // point at level 1 pulls it up without reaching 1.
    setPoints ({ { 0, 1000, 1.0f, 1 }, { 1, 4000, 0.5f, 1 }, { 2, 6000, 0.5f, 1 } });
    buildFine();

    ASSERT_EQ (countUnwritten(), 0);
    const auto [lo, hi] = std::minmax_element (fine(), fine() + kFineTableSize);
    EXPECT_GE (*lo, 0.0f);
    EXPECT_GT (*hi, 0.3f);
    EXPECT_LT (*hi, 1.0f);   // the lone point's level is not reached
    EXPECT_LT (largestInteriorStep(), 0.002f);
    EXPECT_LT (seamStep(), 0.002f);
}

TEST_F (WaveFixture, HigherTypePullsTheCurveCloserAndTypeThreeReachesThePoint)
{
    float peak[4] {};

    for (int type = 1; type <= 3; ++type)
    {
        // The same shape with only the first point's type changed: more entries at x 2048 pull the
        // peak closer to level 1.
        setPoints ({ { 0, 2048, 1.0f, type }, { 1, 6144, 0.25f, 1 } });
        buildFine();
        ASSERT_EQ (countUnwritten(), 0) << type;

        const auto* top = std::max_element (fine(), fine() + kFineTableSize);
        peak[type] = *top;

        if (type == 3)
        {
            // Type three reaches its point, so the maximum lies at fine position 4 times 2048,
            // give or take one.
            EXPECT_NEAR ((int) (top - fine()), 4 * 2048, 1);
        }
    }

    EXPECT_LT (peak[1], peak[2]);
    EXPECT_LT (peak[2], peak[3]);
    EXPECT_EQ (peak[3], 1.0f);
}

TEST_F (WaveFixture, TypeThreeCornerFallsAwayLinearlyOnBothSides)
{
    setPoints ({ { 0, 2048, 1.0f, 3 }, { 1, 6144, 0.0f, 1 } });
    buildFine();

    // The peak sits near 8192, far from both table ends, so the offsets of up to 128 either side
    // stay inside the table.
    const auto top = (int) (std::max_element (fine(), fine() + kFineTableSize) - fine());

    for (int side : { -1, 1 })
    {
        // Drops 64 and 128 positions away. A straight flank gives a ratio of 2, a rounded top a
        // ratio of 4.
        const float near = fine()[top] - fine()[top + side * 64];
        const float far = fine()[top] - fine()[top + side * 128];

        // A corner: a clear slope right at the point, straight for a while. A rounded top
        // would drop four times as much over twice the distance.
        EXPECT_GT (near, 5e-3f) << side;
        EXPECT_NEAR (far / near, 2.0f, 0.05f) << side;
    }
}

TEST_F (WaveFixture, PointsAtBothEndsOfTheCycleJoinSmoothly)
{
    // Points at x 0 and 8191 place control entries at both ends of the period, so the curve
    // crosses the seam between them.
    setPoints ({ { 0, 0, 0.9f, 1 }, { 1, 8191, 0.8f, 1 }, { 2, 4096, 0.1f, 1 } });
    buildFine();
    ASSERT_EQ (countUnwritten(), 0);
    const float seam = seamStep();
    const float interior = largestInteriorStep();
    // The seam must be no larger than the largest step inside the table, i.e. no worse than
    // anywhere else on the curve.
    EXPECT_LT (seam, 0.002f);
    EXPECT_LE (seam, interior);

    // The same shape moved 100 steps later gives the same curve, moved: the boundary is
    // handled like any other place of the cycle.
    std::vector<float> original (fine(), fine() + kFineTableSize);
    // Every x moved 100 steps later: 8191 wraps to 99 and 0 becomes 100. Each x step is 4 fine
    // positions, so the curve must appear moved by 400.
    setPoints ({ { 0, 100, 0.9f, 1 }, { 1, 99, 0.8f, 1 }, { 2, 4196, 0.1f, 1 } });
    buildFine();
    ASSERT_EQ (countUnwritten(), 0);

    for (int i = 0; i < kFineTableSize; ++i)
        ASSERT_NEAR (fine()[(i + 400) % kFineTableSize], original[(size_t) i], 2e-3f) << i;
}

// The curve against a reference evaluation of the uniform cubic B-spline in double
// precision over the same control list.
TEST_F (WaveFixture, FollowsTheUniformCubicBSpline)
{
    // Includes a type 2 point, so the reference also has to handle a repeated control point.
    setPoints ({ { 0, 300, 0.2f, 1 }, { 1, 2500, 0.9f, 2 }, { 2, 3100, 0.6f, 1 }, { 3, 5900, 0.05f, 1 },
                 { 4, 7000, 0.4f, 1 } });
    buildFine();
    ASSERT_EQ (countUnwritten(), 0);

    // NaN marks positions no sample of the reference reached; all of them are reached when the
    // check below passes.
    std::vector<double> reference (kFineTableSize, std::nan (""));

    // One segment per window of four consecutive control points; the periodic extension gives
    // windows that cover the seam.
    for (int s = 0; s + 3 < scratch.controlCount; ++s)
    {
        double x[4], y[4];

        for (int i = 0; i < 4; ++i)
        {
            x[i] = scratch.controlX[s + i];
            y[i] = scratch.controlY[s + i];
        }

        // t runs through 200001 steps per segment, dense enough to land in every fine position the
        // segment spans.
        for (int step = 0; step <= 200000; ++step)
        {
            const double t = step / 200000.0;
            // The four uniform cubic B-spline basis weights, which sum to 1 for every t; both x
            // and y are evaluated with them.
            const double b0 = (1 - t) * (1 - t) * (1 - t) / 6;
            const double b1 = (3 * t * t * t - 6 * t * t + 4) / 6;
            const double b2 = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
            const double b3 = t * t * t / 6;
            const double px = b0 * x[0] + b1 * x[1] + b2 * x[2] + b3 * x[3];
            // The fine position that contains the evaluated x. Positions outside 0..32767 belong
            // to the extension copies and are dropped.
            const int i = (int) std::floor (px);

            if (i >= 0 && i < kFineTableSize)
                reference[(size_t) i] = b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3];
        }
    }

    for (int i = 0; i < kFineTableSize; ++i)
        ASSERT_NEAR (fine()[i], reference[(size_t) i], 1e-3) << i;
}

//==============================================================================
TEST_F (WaveFixture, LevelStartsAreTheSumsOfTheLevelsBefore)
{
    // Level n has 8192 >> n samples, so each start is the sum of the sizes before it: 8192, 8192 +
    // 4096 = 12288, and so on.
    const int expected[12] = { 0, 8192, 12288, 14336, 15360, 15872, 16128, 16256, 16320, 16352, 16368, 16376 };

    for (int n = 0; n < 12; ++n)
        EXPECT_EQ (root.context->levelStarts[n], expected[n]) << n;

    // The last level, with 4 samples, starts at 16376, so the levels end at 16380.
    EXPECT_EQ (expected[11] + 4, kLevelTablesSize);
}

TEST_F (WaveFixture, LevelsAverageTheFineTable)
{
    // Fine value i: level n sample k then averages positions k * 2^(n+2) .. (k + 1) * 2^(n+2) - 1,
    // whose mean is exact in float for this ramp.
    for (int i = 0; i < kFineTableSize; ++i)
        scratch.fine[i] = (float) i;

    // Builds every level into the fixture's own buffer, not into the record.
    wave.buildDerivedTables (scratch.fine, levels);

    for (int n = 0; n < 12; ++n)
    {
        // One sample of level n spans 4 << n fine positions: 4 at level 0, 8192 at level 11.
        const int width = 4 << n;
        const float* level = levels + root.context->levelStarts[n];

        for (int k = 0; k < (8192 >> n); ++k)
            ASSERT_EQ (level[k], (float) k * (float) width + (float) (width - 1) * 0.5f) << n << " " << k;
    }
}

TEST_F (WaveFixture, CubicTablesInterpolateEveryLevelPeriodically)
{
    const double twoPi = 2.0 * 3.14159265358979323846;

    // One full sine cycle over the fine table, so every level holds one cycle at its own
    // resolution.
    for (int i = 0; i < kFineTableSize; ++i)
        scratch.fine[i] = (float) std::sin (twoPi * i / kFineTableSize);

    wave.buildDerivedTables (scratch.fine, levels);

    for (int n = 0; n < 12; ++n)
    {
        const int samples = 8192 >> n;
        const int width = 4 << n;
        const float* level = levels + root.context->levelStarts[n];

        // Entry 32 s is the level sample itself.
        for (int s = 0; s < samples; ++s)
            ASSERT_EQ (cubicAt (n, 32 * s), level[s]) << n << " " << s;

        // Levels 10 and 11 have only 8 and 4 samples per cycle.
        if (n > 9)
            continue;   // too few samples per cycle for a close match with the sine

        // A box average of width w keeps a sine, scaled and centred on the box.
        const double gain = std::sin (3.14159265358979323846 * width / kFineTableSize)
                          / (width * std::sin (3.14159265358979323846 / kFineTableSize));

        for (int q = 0; q < 32 * samples; ++q)
        {
            // Entry q is q/32 samples into the level; each sample spans w fine positions and is
            // centred (w - 1)/2 into its span.
            const double position = q / 32.0 * width + (width - 1) * 0.5;
            ASSERT_NEAR (cubicAt (n, q), gain * std::sin (twoPi * position / kFineTableSize), 2e-3) << n << " " << q;
        }
    }
}

TEST_F (WaveFixture, CubicTablesWrapAroundEachLevel)
{
    // Level 11 has four samples: an alternating pattern must be read modulo four.
    for (int i = 0; i < kFineTableSize; ++i)
        scratch.fine[i] = (i / 8192) % 2 == 0 ? 1.0f : -1.0f;

    wave.buildDerivedTables (scratch.fine, levels);

    // Between samples 3 (-1) and 0 (+1), with neighbours 2 (+1) and 1 (-1): Catmull-Rom at
    // the midpoint gives 0; a table that did not wrap would not be symmetric.
    EXPECT_NEAR (cubicAt (11, 32 * 3 + 16), 0.0f, 1e-6f);
    // Halfway between a -1 and a +1 neighbour, a periodic table is antisymmetric: entries 8 and 24
    // into the gap are negatives of each other.
    EXPECT_NEAR (cubicAt (11, 32 * 3 + 8), -cubicAt (11, 32 * 3 + 24), 1e-6f);
    EXPECT_NEAR (cubicAt (11, 32 * 0 + 16), 0.0f, 1e-6f);
}

//==============================================================================
// The tables the oscillator used to read: every level of every wave, oversampled 32 times,
// built in one go from the fine table. Kept here as the reference for the entries now
// built per level when read.
std::vector<float> referenceCubicTables (const float* fine, const EngineContext& context)
{
    std::vector<float> levels ((size_t) kLevelTablesSize);

    for (int k = 0; k < 8192; ++k)
        levels[(size_t) k] = (fine[4 * k] + fine[4 * k + 1] + fine[4 * k + 2] + fine[4 * k + 3]) * 0.25f;

    for (int level = 1; level < EngineContext::kNumLevels; ++level)
    {
        const float* const src = levels.data() + context.levelStarts[level - 1];
        float* const dst = levels.data() + context.levelStarts[level];

        for (int k = 0; k < (8192 >> level); ++k)
            dst[k] = (src[2 * k] + src[2 * k + 1]) * 0.5f;
    }

    // Fractions k * 0.03125, i.e. k/32 exactly.
    double fractions[kCubicOversampling];
    for (int k = 0; k < kCubicOversampling; ++k)
        fractions[k] = k * 0.03125;

    std::vector<float> cubic ((size_t) (kLevelTablesSize * kCubicOversampling));

    for (int level = 0; level < EngineContext::kNumLevels; ++level)
    {
        const int start = context.levelStarts[level];
        const int n = 8192 >> level;
        // Level sizes are powers of two, so masking wraps the neighbour indices: at s = 0 the
        // sample before is n - 1.
        const int mask = n - 1;
        const float* const src = levels.data() + start;

        for (int s = 0; s < n; ++s)
        {
            const double a = src[(s - 1) & mask];
            const double b = src[s];
            const double c = src[(s + 1) & mask];
            const double d = src[(s + 2) & mask];

            // Catmull-Rom coefficients from the previous, current, next and second next samples,
            // in double. The cubic passes through b at fraction 0 and through c at fraction 1.
            const double c1 = (c - a) * 0.5;
            const double c2 = a - 2.5 * b + 2.0 * c - 0.5 * d;
            const double c3 = 0.5 * (d - a) + 1.5 * (b - c);

            float* const out = cubic.data() + kCubicOversampling * (start + s);

            for (int k = 0; k < kCubicOversampling; ++k)
            {
                const double f = fractions[k];
                // Horner evaluation in double, rounded to float only once at the end.
                out[k] = (float) (((c3 * f + c2) * f + c1) * f + b);
            }
        }
    }

    return cubic;
}

// Random waves, rebuilt as the processor does: the oscillator reads, at every level and
// every entry, exactly the float the old tables held. Also no position of the fine table
// is ever left unwritten, so a rebuild never depends on what the scratch held before.
TEST_F (WaveFixture, TheOscillatorReadsExactlyWhatTheOldTablesHeld)
{
    // A fixed seed makes every run build the same waves.
    juce::Random random (0x5eed);
    WaveCubic::Cache cache;

    for (int round = 0; round < 24; ++round)
    {
        std::vector<PointSpec> points;
        // Every eighth round uses 1 to 3 points; the others use 0 to 40, so some rounds build an
        // empty wave and are skipped.
        const int count = round % 8 == 0 ? 1 + random.nextInt (3) : random.nextInt (41);

        for (int p = 0; p < count; ++p)
            points.push_back ({ p, random.nextInt (kWaveXSteps), random.nextFloat(), 1 + random.nextInt (3) });

        setPoints (points);
        buildFine();

        if (! scratch.hasPoints)
            continue;

        ASSERT_EQ (countUnwritten(), 0) << "round " << round;
        const auto reference = referenceCubicTables (scratch.fine, *root.context);

        // Built into the spare levels and swapped in, as the processor's rebuild does, so
        // cache.entries reads the tables just built.
        wave.buildDerivedTables (scratch.fine, record.spareLevels());
        record.swapLevels();

        for (int level = 0; level < EngineContext::kNumLevels; ++level)
        {
            const float* entries = cache.entries (record, root.context->levelStarts, level);
            const float* expected = reference.data() + kCubicOversampling * root.context->levelStarts[level];
            const int n = kCubicOversampling * (8192 >> level);

            for (int q = 0; q < n; ++q)
                ASSERT_EQ (std::memcmp (&entries[q], &expected[q], sizeof (float)), 0)
                    << "round " << round << ", level " << level << ", entry " << q;
        }
    }
}

//==============================================================================
struct RestCase { float end; float expected; };

// The wave's value at x 8191 snaps to -1, 0 or 1 when it lies close to one of them: 0.976 snaps to
// 1 and 0.974 does not, -0.0249 snaps to 0 and 0.0251 does not.
class WaveRestValue : public WaveFixture, public ::testing::WithParamInterface<RestCase> {};

TEST_P (WaveRestValue, SnapsNearCentreAndSides)
{
    // Position 32764 is where x 8191 lands (4 times 8191).
    scratch.fine[32764] = GetParam().end;
    scratch.fine[32767] = 0.5f;   // only x = 8191's own position counts
    EXPECT_EQ (Wave::restValueOf (scratch.fine, true), GetParam().expected);
    record.restValue = Wave::restValueOf (scratch.fine, true);
    // The Wave accessor returns what is stored in the record, so it must match the snapped value.
    EXPECT_EQ (wave.restValue(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveRestValue, ::testing::Values (
    RestCase { 0.99f, 1.0f }, RestCase { 0.976f, 1.0f }, RestCase { 0.974f, 0.974f },
    RestCase { -0.99f, -1.0f }, RestCase { -0.976f, -1.0f }, RestCase { -0.974f, -0.974f },
    RestCase { 0.01f, 0.0f }, RestCase { -0.0249f, 0.0f }, RestCase { 0.0251f, 0.0251f },
    RestCase { -0.3f, -0.3f }, RestCase { 0.5f, 0.5f }));

TEST_F (WaveFixture, EmptyWaveRestsAtCentre)
{
    scratch.fine[32764] = 0.99f;
    // With no points the rest value is 0 even when the end position holds 0.99.
    EXPECT_EQ (Wave::restValueOf (scratch.fine, false), 0.0f);
}

TEST_F (WaveFixture, ClearDisplayTableZeroesIt)
{
    std::fill (wave.displayTable, wave.displayTable + Wave::kDisplaySize, 0.7f);
    wave.clearDisplayTable();
    EXPECT_TRUE (std::all_of (wave.displayTable, wave.displayTable + Wave::kDisplaySize, [] (float v) { return v == 0.0f; }));
}

//==============================================================================
class WaveProcessorFixture : public ::testing::Test
{
protected:
    std::unique_ptr<AudioProcessor> processor = std::make_unique<AudioProcessor>();
    // getWaveProcessor returns the base type; the cast relies on the processor building a
    // WaveProcessor.
    WaveProcessor& waves = *dynamic_cast<WaveProcessor*> (processor->getWaveProcessor());
    WaveEditorState& state = processor->getWaveEditorState();

    static int pointIndex (int wave, int slot, int field)
    {
        // Point parameters start at index 24 and come in two passes: slots 0..19 of every wave at
        // 60 indices per wave, then slots 20..39 from 624 on. Wave 9, slot 39, field 2 gives 24 +
        // 540 + 540 + 117 + 2 = 1223.
        return 24 + (slot < 20 ? 0 : 540) + 60 * wave + 3 * slot + field;
    }

    void settle()
    {
        // A rebuild takes two updates, so two calls finish any wave that was dirty before the
        // first.
        waves.updateWaves();
        waves.updateWaves();
    }

    void emptyWave (int w)
    {
        // Field 2 is the type; setting it to 0 empties each slot while its x and y stay as they
        // were.
        for (int p = 0; p < kPointsPerWave; ++p)
            processor->applyParameter (pointIndex (w, p, 2), 0.0f);
    }
};

TEST_F (WaveProcessorFixture, RegistersTwelveHundredPointParametersInTwoPasses)
{
    const char* fields[3] = { "X", "Y", "Type" };

    for (int w = 0; w < kNumWaves; ++w)
    {
        for (int p = 0; p < kPointsPerWave; ++p)
        {
            for (int f = 0; f < 3; ++f)
            {
                const int index = pointIndex (w, p, f);
                const auto expectedName = "Wave" + std::to_string (w + 1) + "." + std::to_string (p + 1) + " " + fields[f];
                auto* entry = processor->getParameterEntry (index);
                ASSERT_NE (entry, nullptr) << index;
                ASSERT_EQ (processor->getParameterName (index).toStdString(), expectedName) << index;
                ASSERT_EQ (entry->waveIndex, w) << index;
                ASSERT_EQ (entry->kind, kParameterWavePoint) << index;
                // x has 8192 steps, y is continuous (0 steps) and type has 4 steps.
                ASSERT_EQ (entry->numSteps, f == 0 ? 8192 : f == 1 ? 0 : 4) << index;
            }
        }
    }

    EXPECT_EQ (processor->getParameterName (24).toStdString(), "Wave1.1 X");
    EXPECT_EQ (processor->getParameterName (1223).toStdString(), "Wave10.40 Type");
    EXPECT_EQ (state.firstPointParameter, 24);
}

TEST_F (WaveProcessorFixture, LinksEveryWavesDisplayIntoTheEditorState)
{
    for (int w = 0; w < kNumWaves; ++w)
    {
        auto* wave = waves.getWave (w);
        ASSERT_NE (wave, nullptr);
        EXPECT_NE (dynamic_cast<WaveCubic*> (wave), nullptr);
        EXPECT_EQ (&wave->record, &processor->model->waves[w]);
        EXPECT_EQ (state.displayTables[w], wave->displayTable);
        EXPECT_EQ (state.displayUpdated[w], &wave->displayUpdated);
    }

    // An index one past the last wave returns nullptr instead of a wave.
    EXPECT_EQ (waves.getWave (kNumWaves), nullptr);
}

TEST_F (WaveProcessorFixture, RebuildsAChangedWaveOverTwoUpdates)
{
    settle();
    auto& wave = *waves.getWave (3);
    auto& record = processor->model->waves[3];
    emptyWave (3);
    settle();
    wave.displayUpdated = 0;
    // The empty wave's table value, which must differ from 0.5 for the later checks to show a
    // change.
    const float cubicBefore = record.levels()[100];
    ASSERT_NE (cubicBefore, 0.5f);

    // A single type 1 point at y 0.75 makes the whole curve the constant 0.5.
    processor->applyParameter (pointIndex (3, 25, 0), valueOfStep (1000, 8192));
    processor->applyParameter (pointIndex (3, 25, 1), 0.75f);
    processor->applyParameter (pointIndex (3, 25, 2), valueOfStep (1, 4));
    EXPECT_EQ (wave.dirty, 1);

    // First update: the new curve is built. The oscillator's tables still hold the empty wave.
    waves.updateWaves();
    // After the first update, hasPoints and restValue already belong to the new curve (0.5 is far
    // from any snap point), while levels, display and displayUpdated are unchanged.
    EXPECT_TRUE (record.hasPoints);
    EXPECT_EQ (record.restValue, 0.5f);
    EXPECT_EQ (wave.buildStage, 1);
    EXPECT_EQ (wave.displayUpdated, 0);
    EXPECT_EQ (record.levels()[100], cubicBefore);

    // Second update: the new tables and the display.
    waves.updateWaves();
    // After the second update the levels, their oversampled entries and the display all hold 0.5,
    // and buildStage is back to 0.
    EXPECT_EQ (record.levels()[100], 0.5f);
    std::vector<float> levelZero (32 * 8192);
    WaveCubic::buildOversampled (record.levels(), 8192, levelZero.data());
    EXPECT_EQ (levelZero[32 * 100 + 7], 0.5f);
    EXPECT_EQ (wave.displayTable[4000], 0.5f);
    EXPECT_EQ (wave.displayUpdated, 1);
    EXPECT_EQ (wave.buildStage, 0);

    // Nothing more to do.
    wave.displayUpdated = 0;
    // dirty is clear, so this update rebuilds nothing and leaves displayUpdated at 0.
    waves.updateWaves();
    EXPECT_EQ (wave.displayUpdated, 0);
}

TEST_F (WaveProcessorFixture, EmptyingAWaveTakesEffectAtTheFirstUpdate)
{
    settle();
    auto& wave = *waves.getWave (0);
    emptyWave (0);
    // One type 2 point at y 1 gives the constant level 1 across the display.
    processor->applyParameter (pointIndex (0, 0, 0), valueOfStep (100, 8192));
    processor->applyParameter (pointIndex (0, 0, 1), 1.0f);
    processor->applyParameter (pointIndex (0, 0, 2), valueOfStep (2, 4));
    settle();
    ASSERT_EQ (wave.displayTable[10], 1.0f);

    emptyWave (0);
    waves.updateWaves();
    // The emptied wave loses hasPoints on the first update, but its display keeps the old curve
    // until the second.
    EXPECT_FALSE (processor->model->waves[0].hasPoints);
    EXPECT_EQ (wave.displayTable[10], 1.0f);

    waves.updateWaves();
    EXPECT_EQ (wave.displayTable[10], 0.0f);
    EXPECT_EQ (wave.displayUpdated, 1);
}

TEST_F (WaveProcessorFixture, AChangeDuringAPendingStageWaitsForItsEnd)
{
    settle();
    auto& wave = *waves.getWave (5);
    auto& record = processor->model->waves[5];
    emptyWave (5);
    settle();

    // Slot 0 keeps the x it already had; only its y and type are set, giving level 0.5.
    processor->applyParameter (pointIndex (5, 0, 1), 0.75f);
    processor->applyParameter (pointIndex (5, 0, 2), valueOfStep (1, 4));
    waves.updateWaves();                                        // fine table of level 0.5
    // Arrives after stage 0 has already built the 0.5 curve, so the running build is not
    // restarted.
    processor->applyParameter (pointIndex (5, 0, 1), 0.25f);    // arrives at stage 1

    waves.updateWaves();                                        // finishes the old build
    EXPECT_EQ (record.levels()[0], 0.5f);
    // The old build finishes with 0.5 and dirty stays 1 for the new y.
    EXPECT_EQ (wave.dirty, 1);

    waves.updateWaves();
    // The next build starts with the new rest value of -0.5, while the levels still hold 0.5 until
    // its second update.
    EXPECT_EQ (record.restValue, -0.5f);
    EXPECT_EQ (record.levels()[0], 0.5f);

    waves.updateWaves();
    EXPECT_EQ (record.levels()[0], -0.5f);
    EXPECT_EQ (wave.dirty, 0);
}

TEST_F (WaveProcessorFixture, EveryWaveStartsDirtyAndTheFirstTwoUpdatesBuildAll)
{
    AudioNode root;
    // A wave built on its own AudioNode starts dirty at stage 0, and its record starts with
    // hasPoints set and zeroed levels.
    WaveCubic fresh (root, root.model->waves[0]);
    EXPECT_EQ (fresh.dirty, 1);
    EXPECT_EQ (fresh.buildStage, 0);
    EXPECT_TRUE (root.model->waves[0].hasPoints);
    EXPECT_EQ (root.model->waves[0].levels()[0], 0.0f);

    for (int w = 0; w < kNumWaves; ++w)
        waves.getWave (w)->displayUpdated = 0;

    waves.updateWaves();
    waves.updateWaves();

    for (int w = 0; w < kNumWaves; ++w)
    {
        EXPECT_EQ (waves.getWave (w)->dirty, 0) << w;
        EXPECT_EQ (waves.getWave (w)->displayUpdated, 1) << w;
    }
}

TEST_F (WaveProcessorFixture, ProgramLoadedEventClearsEveryHistory)
{
    WavePoints before {}, after {};
    after.type[0] = 1;

    for (int w = 0; w < kNumWaves; ++w)
    {
        state.history (w).commit (before);
        state.history (w).commit (after);
    }

    // An event of another id must leave the histories as they are.
    processor->dispatcher.post (StringEvent (kEventTip, "not this one"), false);
    EXPECT_EQ (state.history (9).size(), 2);

    processor->dispatcher.post (StringEvent (kEventProgramLoaded), false);

    for (int w = 0; w < kNumWaves; ++w)
    {
        EXPECT_EQ (state.history (w).size(), 0) << w;
        // A cleared history is empty and its position is -1.
        EXPECT_EQ (state.history (w).getPosition(), -1) << w;
    }
}
} // namespace
