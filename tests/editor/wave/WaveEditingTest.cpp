// Point editing in the wave view with synthetic mouse and key events, checked by what
// reaches the processor's point parameters: creating, dragging past neighbours,
// snapping, type cycling, deleting, steps drawing, hit ties and the host's gestures.
#include "WaveFixture.h"
#include "editor/EditorEventIds.h"

using namespace wobblor;

// Turns off deprecated-declaration warnings down to the matching end macro at the bottom of the
// file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Edits = WaveViewFixture;
using F = PointParameter;

// Time runs down the screen over pixels 26 to 605, giving x = (pixel − 26) × 8192 / 580, and value
// pixels 11 to 262 map to 1 down to 0. So 316 gives 4096 and value 136 gives 1 − 125/251. Time 605
// gives 579 × 8192 / 580 = 8177 truncated, and 100 gives 1045. Value pixel 2 lies above 11 and is
// held at 1.
TEST_F (Edits, AClickCreatesAPointAtTheMappedPixelInTheFirstFreeSlot)
{
    struct Case { int time, value; bool ctrl; int x; float y; int type; };
    const Case cases[] = {
        { 316, 136, false, 4096, 1.0f - 125.0f / 251.0f, 1 },
        { 26, 11, true, 0, 1.0f, 3 },            // CTRL: a corner
        { 605, 262, false, 8177, 0.0f, 1 },      // the last time pixel of the cycle, full right
        { 100, 2, false, 1045, 1.0f, 1 },        // beyond the value margin: limited to 1
    };

    for (const auto& c : cases)
    {
        clearWave();
        // With slot 0 taken, each new point must land in slot 1, and an empty slot 2 shows that
        // only one point was made.
        place (0, 7000, 0.5f, 1);   // slot 0 is taken
        // Ctrl makes the new point type 3 instead of 1.
        press (c.time, c.value, left (c.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
        release (c.time, c.value);

        SCOPED_TRACE (c.time);
        EXPECT_EQ (x (1), c.x);
        EXPECT_FLOAT_EQ (y (1), c.y);
        EXPECT_EQ (type (1), c.type);
        EXPECT_EQ (type (2), 0);
    }
}

TEST_F (Edits, NoPointInTheTimeMarginsAndAMessageWhenTheWaveIsFull)
{
    // Time pixels 20 and 610 lie in the margins outside the mapped range, so neither click creates
    // a point.
    press (20, 100);
    release (20, 100);
    press (610, 100);
    release (610, 100);
    for (int slot = 0; slot < kPointsPerWave; ++slot)
        EXPECT_EQ (type (slot), 0);

    for (int slot = 0; slot < kPointsPerWave; ++slot)
        place (slot, slot * 200, 0.5f, 1);
    host.calls.clear();
    press (600, 30);
    release (600, 30);

    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (postedTips().front(), "Unable to create new point. Maximum number of points has been reached. You can "
                                     "create up to 40 points per wave.");
}

TEST_F (Edits, ADragStopsBeforeANeighbourThenJumpsItAndSkipsEightMoves)
{
    // Forward: the neighbour at 4096 is drawn at time pixel 316. Backward likewise.
    struct Case { int start, neighbour, stopAt, stayAt, jumpAt, stopX, jumpX; };
    // Forward, a drag to pixel 316 (the neighbour's) stops at 4095. At 366, 50 px past, it stays
    // there, and at 367 it jumps to 4097. Backward mirrors this with 266 and 265.
    const Case cases[] = { { 2048, 4096, 316, 366, 367, 4095, 4097 },
                           { 6144, 4096, 316, 266, 265, 4097, 4095 } };

    for (const auto& c : cases)
    {
        clearWave();
        place (0, c.start, 0.5f, 1);
        place (1, c.neighbour, 0.2f, 1);
        const int v = valueOf (0.5f);
        press (timeOf (c.start), v);

        SCOPED_TRACE (c.start);
        drag (c.stopAt, v);
        EXPECT_EQ (x (0), c.stopX) << "stops just short of the neighbour";
        drag (c.stayAt, v + 1);
        EXPECT_EQ (x (0), c.stopX) << "still within 50 px of it";
        drag (c.jumpAt, v);
        EXPECT_EQ (x (0), c.jumpX) << "jumps over it";

        // Cleared so that only warps made by the skipped moves are counted.
        pointer.warps.clear();
        // After a jump, the next kSkippedMoves drags are ignored wherever they go. The last of
        // them warps the pointer onto the point at (value pixel, time pixel), since value runs
        // across the screen and time runs down it.
        for (int move = 1; move <= WaveGestures::kSkippedMoves; ++move)
        {
            drag (300 + move, v + 20);
            EXPECT_EQ (x (0), c.jumpX) << "move " << move << " is ignored";
        }

        // The last ignored move put the pointer onto the point.
        ASSERT_EQ (pointer.warps.size(), 1u);
        EXPECT_EQ (pointer.warps[0], juce::Point<int> (valueOf (y (0)), timeOf (c.jumpX)));

        // A drag 30 px further on the far side of the neighbour moves the point again.
        drag (timeOf (c.jumpX) + (c.jumpX > c.neighbour ? 30 : -30), v);
        EXPECT_NE (x (0), c.jumpX) << "the drag goes on";
        release (300, v);
    }
}

TEST_F (Edits, ANeighbourAtTheCycleEndIsNeverJumped)
{
    // The neighbour at 8191 is the last x of the cycle. Drags to 700 and 640 hold the point at
    // 8190, and it never jumps. The drag back to 400 follows at once to 374 × 8192 / 580 = 5282,
    // because no moves were skipped.
    place (0, 7000, 0.5f, 1);
    place (1, 8191, 0.5f, 1);
    const int v = valueOf (0.5f);
    press (timeOf (7000), v);

    drag (700, v);   // far beyond the end: limited to 50 px past it
    EXPECT_EQ (x (0), 8190);
    drag (640, v);
    EXPECT_EQ (x (0), 8190);
    drag (400, v);
    EXPECT_EQ (x (0), ((400 - 26) * 8192) / 580) << "no moves were skipped";
    release (400, v);
}

TEST_F (Edits, ShiftInvertsSnappingToTheGrid)
{
    // At time pixel 126 and value pixel 111: 100/580 of the cycle, value 1 - 100/251.
    struct Case { bool shift, snapSetting, triplet; int x; float y; };
    const float free = 1.0f - 100.0f / 251.0f;
    // Free placement gives 100 × 8192 / 580 = 1412 truncated. Snapping gives 11/64 × 8192 = 1408
    // at 9/16, and with triplets 8/48 × 8192 = 1365 at 7/12. Shift snaps when the setting is off
    // and frees the point when it is on.
    const Case cases[] = {
        { false, false, false, 1412, free },
        { true, false, false, 1408, 9.0f / 16.0f },     // 11/64, 9/16
        { false, true, false, 1408, 9.0f / 16.0f },
        { true, true, false, 1412, free },
        { true, false, true, 1365, 7.0f / 12.0f },      // 8/48, 7/12
    };

    for (const auto& c : cases)
    {
        clearWave();
        state.snapToGrid = c.snapSetting ? 1 : 0;
        state.showTriplets = c.triplet ? 1 : 0;
        place (0, 4096, 0.5f, 1);
        press (316, valueOf (0.5f));
        drag (126, 111, left (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        release (126, 111);

        SCOPED_TRACE (testing::Message() << c.shift << c.snapSetting << c.triplet);
        EXPECT_EQ (x (0), c.x);
        EXPECT_FLOAT_EQ (y (0), c.y);
        // Both settings are put back after each case so nothing leaks past the loop.
        state.snapToGrid = state.showTriplets = 0;
    }
}

TEST_F (Edits, ARightClickCyclesThePointsType)
{
    // The point is placed again in slot 5 with the starting type each time. The types cycle 3 to 1
    // to 2 to 3.
    for (auto [from, to] : { std::pair { 3, 1 }, { 1, 2 }, { 2, 3 } })
    {
        place (5, 1000, 0.25f, from);
        press (timeOf (1000), valueOf (0.25f), right());
        release (timeOf (1000), valueOf (0.25f), right());
        EXPECT_EQ (type (5), to) << from;
    }

    // A right-press on empty space leaves slot 5 at type 3 from the last loop pass.
    press (500, 200, right());   // empty space: no point changes
    EXPECT_EQ (type (5), 3);
}

TEST_F (Edits, ADoubleClickDeletesOnlyAPointTheFirstClickGrabbed)
{
    // A double click is delivered as two press/release pairs, the second with a click count of 2,
    // followed by mouseDoubleClick.
    auto doubleClick = [&] (int time, int value)
    {
        press (time, value);
        release (time, value);
        press (time, value, left(), 2);
        release (time, value, left(), 2);
        view->mouseDoubleClick (at (time, value, left(), 2));
    };

    place (0, 4096, 0.5f, 3);
    doubleClick (timeOf (4096), valueOf (0.5f));
    EXPECT_EQ (type (0), 0) << "an existing point goes";

    // The first click creates a point in slot 0, which the deletion freed. The double click must
    // not delete that point, and the second press makes no new one.
    doubleClick (200, 40);
    EXPECT_EQ (type (0), 1) << "the point the first click made stays";
    EXPECT_EQ (type (1), 0) << "and the second click made none";
}

TEST_F (Edits, OfTwoPointsAtEqualDistanceTheLowerSlotIsHit)
{
    // Time pixels 316 and 322, the same value: a click at 319 is 3 px from both.
    place (1, 4181, 0.5f, 1);
    place (3, 4096, 0.5f, 1);
    ASSERT_EQ (timeOf (4181), 322);
    // Both points are 3 px away, and the lower slot number wins: slot 1 cycles from 1 to 2 and
    // slot 3 is untouched.
    press (319, valueOf (0.5f), right());
    EXPECT_EQ (type (1), 2);
    EXPECT_EQ (type (3), 1);
}

TEST_F (Edits, EachDragIsOneGesturePerParameterOfThePoint)
{
    place (2, 3000, 0.3f, 1);
    host.calls.clear();
    press (timeOf (3000), valueOf (0.3f));
    // Five drags, each 10 px later in time and 5 px in value than the one before; the release is
    // at +50, +25.
    for (int k = 1; k <= 5; ++k)
        drag (timeOf (3000) + 10 * k, valueOf (0.3f) + 5 * k);
    release (timeOf (3000) + 50, valueOf (0.3f) + 25);

    // X, Y and Type each get exactly one begin and one end, even though Type never changes. The
    // whole run opens with a begin and closes with an end.
    for (int field : { F::kX, F::kY, F::kType })
    {
        EXPECT_EQ (host.count ('b', index (2, field)), 1) << field;
        EXPECT_EQ (host.count ('e', index (2, field)), 1) << field;
    }
    EXPECT_EQ (host.calls.front().kind, 'b');
    EXPECT_EQ (host.calls.back().kind, 'e');

    // Every change lies inside the gesture and belongs to the point.
    for (auto& c : host.calls)
    {
        if (c.kind == 'v')
        {
            EXPECT_TRUE (c.index == index (2, F::kX) || c.index == index (2, F::kY)) << c.index;
        }
    }
    // Each of the five moves sends one X change. The final x is computed from the release pixel
    // with the same mapping as above.
    EXPECT_EQ (host.count ('v', index (2, F::kX)), 5);
    EXPECT_EQ (x (2), ((timeOf (3000) + 50 - 26) * 8192) / 580);

    // The pointer comes back onto the point and shows again.
    EXPECT_EQ (pointer.hides, 1);
    EXPECT_EQ (pointer.restores, 1);
    EXPECT_EQ (pointer.position, juce::Point<int> (valueOf (y (2)), timeOf (x (2))));
}

TEST_F (Edits, TheReadoutShowsThePanAndTimeWhileDragging)
{
    view->setNameText ("Panning");
    // The formatter shows 1 − v, so value pixel 136 (y ≈ 0.502) reads 0.50. The second line shows
    // time pixel 316 as 4096 / 8192 = 0.500. Release clears the tip to an empty string.
    view->setValueFormatter ([] (float v) { return juce::String (1.0f - v, 2); });
    place (0, 1000, 0.5f, 1);
    press (timeOf (1000), valueOf (0.5f));
    drag (316, 136);
    EXPECT_EQ (postedTips().back(), "Panning : 0.50\ny: 0.500");
    release (316, 136);
    EXPECT_EQ (postedTips().back(), "");
}

// Start and end are the corner x positions of the flat step. Before and after are the x positions
// of the two points that keep the curve outside the cell.
struct StepCase
{
    const char* name;
    int time;
    bool triplet;
    int start, end, before, after;
};

TEST_F (Edits, StepsDrawingMakesAFlatStepKeepingTheCurveOutsideTheCell)
{
    // Level of value pixel 74: 1 - 63/251 = 0.749 -> 12/16.
    const StepCase cases[] = {
        { "first cell", 26, false, 0, 511, 8191, 512 },
        { "last cell", 605, false, 7680, 8191, 7679, 0 },
        { "last pixel, limited to the cycle", 606, false, 7680, 8191, 7679, 0 },
        { "last triplet units", 606, true, 7502, 8191, 7501, 0 },
    };

    for (const auto& c : cases)
    {
        clearWave();
        state.stepsDrawing = 1;
        state.showTriplets = c.triplet ? 1 : 0;
        press (c.time, 74);
        release (c.time, 74);

        SCOPED_TRACE (c.name);
        const float level = c.triplet ? 9.0f / 12.0f : 12.0f / 16.0f;
        const int xs[] = { c.start, c.end, c.before, c.after };
        // On the cleared wave the outer points' expected y equals their x / 8192. All four points
        // get type 3, and slot 4 must stay empty.
        const float ys[] = { level, level, (float) c.before / 8192.0f, (float) c.after / 8192.0f };

        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_EQ (x (slot), xs[slot]) << slot;
            EXPECT_NEAR (y (slot), ys[slot], 1.0e-6f) << slot;
            EXPECT_EQ (type (slot), 3) << slot;
        }

        EXPECT_EQ (type (4), 0);
        state.stepsDrawing = state.showTriplets = 0;
    }
}

TEST_F (Edits, StepsDrawingOnAFullWaveFreesTheCellFirst)
{
    // 40 points, two of them inside the cell 4096..4607: exactly the two corners fit.
    auto fill = [&] (int inside)
    {
        // Slots below inside sit in the cell at 4100 + slot. The rest sit at 200 to 1900 and 6000
        // to 7900, outside it.
        for (int slot = 0; slot < kPointsPerWave; ++slot)
            place (slot, slot < inside ? 4100 + slot : 100 * slot + (slot >= 20 ? 4000 : 0), 0.5f, 1);
    };

    state.stepsDrawing = 1;
    fill (2);
    // The two points inside the cell are freed and reused for the corners 4096 and 4607 in slots 0
    // and 1, and no message is posted.
    press (timeOf (4200), 74);
    EXPECT_EQ (x (0), 4096);
    EXPECT_EQ (x (1), 4607);
    EXPECT_EQ (type (0), 3);
    EXPECT_EQ (type (1), 3);
    EXPECT_TRUE (postedTips().empty());

    // With one point inside only one slot frees up: that point goes, nothing else comes.
    fill (1);
    // fill(1) rewrites all 40 slots, so only slot 0 lies in the cell.
    press (timeOf (4200), 74);
    EXPECT_EQ (type (0), 0);
    for (int slot = 1; slot < kPointsPerWave; ++slot)
        EXPECT_EQ (type (slot), 1) << slot;
    EXPECT_EQ (postedTips().back(), "Unable to create new points. Maximum number of points has been reached. You can "
                                    "create up to 40 points per wave.");
}

TEST_F (Edits, CursorKeysMoveTheWaveInTimeAndReachTheParents)
{
    place (0, 8000, 0.5f, 1);
    place (1, 100, 0.5f, 1);

    // The right key moves every point 512 later, wrapping round the cycle, so 100 becomes 612.
    // keyPressed returns false so the parents see the key too.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (x (0), 320) << "8000 + 512 wraps round the cycle";
    EXPECT_EQ (x (1), 612);

    // Shift with the left key moves every point 32 earlier: 320 to 288 and 612 to 580.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (x (0), 288);
    EXPECT_EQ (x (1), 580);

    host.calls.clear();
    // With nothing selected, the up key sends nothing. Delete is consumed (it returns true) but
    // removes nothing.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (host.calls.empty()) << "values move only selected points";
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (type (0), 1) << "delete acts on a selection only";
}

TEST_F (Edits, TheTogglesFlipTheirSettingAndAnnounceIt)
{
    // A control that subscribes to the four toggle events and records their ids in the order they
    // arrive.
    struct Listener : public Control
    {
        explicit Listener (EditorEventEndpoint* e) : Control (e)
        {
            for (int id : { kEventStepsDrawingOn, kEventStepsDrawingOff, kEventSnapOn, kEventSnapOff })
                subscribe (id);
        }
        void respond (const Event& e) override { ids.push_back (e.id); }
        std::vector<int> ids;
    } heard (&editor);

    // Each toggle call flips its setting, so steps drawing goes on then off and snap goes on then
    // off. The queued events are heard only when deliverQueued runs: four of them, one per call.
    view->getGestures().toggleStepsDrawing (false);
    EXPECT_EQ (state.stepsDrawing, 1);
    view->getGestures().toggleStepsDrawing (false);
    view->getGestures().toggleSnap();
    EXPECT_EQ (state.snapToGrid, 1);
    view->getGestures().toggleSnap();
    editor.dispatcher.deliverQueued();
    EXPECT_EQ (heard.ids, (std::vector<int> { 55, 56, 57, 58 }));
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
