// Selections in the wave view with synthetic mouse events: the rubber band, select all,
// the toolbar's moves with their all-or-nothing rule, ALT drags, squeezing with a handle,
// flipping and deleting; checked by what reaches the processor's point parameters.
#include "WaveFixture.h"
#include "support/MessageLoop.h"

using namespace wobblor;

// Deprecated-declaration warnings stay off until the matching end macro at the bottom of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct Selecting : public WaveViewFixture
{
    // An event on any component, pressed at down and now at now (component coordinates).
    static juce::MouseEvent eventOn (juce::Component& c, juce::Point<int> down, juce::Point<int> now,
                                     juce::ModifierKeys mods = left(), int clicks = 1)
    {
        // The first point becomes the press position and the second the current one, so a drag
        // carries its distance from the press.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), mods, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), down.toFloat(), juce::Time(), clicks, false);
    }

    // Where a point is drawn on the screen of the vertical view.
    juce::Point<int> screenOf (int px, float py) const { return { valueOf (py), timeOf (px) }; }

    // SHIFT-drags a band over the view from one screen position to another.
    void band (juce::Point<int> from, juce::Point<int> to)
    {
        // The left button with SHIFT held is kept for all three events; only the release ends the
        // band.
        const auto shift = left (juce::ModifierKeys::shiftModifier);
        view->mouseDown (eventOn (*view, from, from, shift));
        view->mouseDrag (eventOn (*view, from, to, shift));
        view->mouseUp (eventOn (*view, from, to, shift));
    }

    // The band's shrinking animation, run to its end at once.
    static void finishAnimation (juce::Component& c)
    {
        // Cancelling with the final-position flag moves the component to where its animation would
        // end. Dispatching delivers the animator's change messages now instead of from the message
        // loop.
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation (&c, true);
        animator.dispatchPendingMessages();
    }

    // Counts every x value change the host heard, across all slots of wave 0.
    int xChanges()
    {
        int n = 0;
        for (int s = 0; s < kPointsPerWave; ++s)
            n += host.count ('v', index (s, F::kX));
        return n;
    }

    using F = PointParameter;
};

// Values that sit exactly on a pixel of the value axis.
float onPixel (int pixelsFromTop) { return 1.0f - (float) pixelsFromTop / 251.0f; }

TEST_F (Selecting, ARubberBandRoundOnePointSelectsNothing)
{
    // Only point 0 lies inside the ±20 pixel band; point 1 lies outside it.
    place (0, 4096, 0.5f, 1);
    place (1, 1000, 0.5f, 1);
    const auto spot = screenOf (4096, 0.5f);
    band (spot - juce::Point<int> (20, 20), spot + juce::Point<int> (20, 20));

    EXPECT_FALSE (view->getGestures().hasSelection());
    // No selection component was added to the view either.
    EXPECT_EQ (view->getNumChildComponents(), 0);
}

TEST_F (Selecting, ARubberBandRoundTwoPointsShrinksOntoThemAndShowsItsHandles)
{
    place (0, 3000, onPixel (125), 1);
    place (1, 4000, onPixel (200), 1);
    // A third point outside the band, at a different time, which must not be taken in.
    place (2, 7000, 0.5f, 1);
    const auto a = screenOf (3000, onPixel (125)), b = screenOf (4000, onPixel (200));
    band (a - juce::Point<int> (20, 20), b + juce::Point<int> (20, 20));

    ASSERT_TRUE (view->getGestures().hasSelection());
    auto* selection = view->getGestures().getSelection();
    EXPECT_EQ (selection->slots, (std::vector<int> { 0, 1 }));
    // The handles stay hidden while the band shrinks onto the points.
    EXPECT_FALSE (selection->getHandle (0)->isVisible()) << "not before the animation ends";

    finishAnimation (*selection);
    EXPECT_TRUE (selection->getHandle (0)->isVisible());
    // Once the animation ends, the bounds are the rectangle spanning the two points with 12 pixels
    // added on every side.
    EXPECT_EQ (selection->getBounds(), juce::Rectangle<int> (a, b).expanded (12));
}

TEST_F (Selecting, TimeMovesOfASelectionAreAllOrNothingWithoutOneTheWaveRotates)
{
    // clang-format off
    struct Case { std::vector<std::pair<int, int>> points; bool select; WaveGestures::Modifier m; std::vector<int> after; };
    // TimeLater is +512 and TimeEarlierFine is −32. With a selection, a move that would carry any
    // point out of 0…8191 moves none. Without one, the wave rotates modulo 8192. For example, 8000
    // + 512 = 8512 gives 320, and 10 − 32 = −22 gives 8170.
    const Case cases[] = {
        { { { 0, 0 }, { 1, 7800 } }, true, WaveGestures::TimeLater, { 0, 7800 } },          // 8312 is past the cycle
        { { { 0, 0 }, { 1, 7800 } }, true, WaveGestures::TimeEarlierFine, { 0, 7800 } },    // -32 is before it
        { { { 0, 100 }, { 1, 7600 } }, true, WaveGestures::TimeLater, { 612, 8112 } },
        { { { 0, 8000 }, { 1, 100 } }, false, WaveGestures::TimeLater, { 320, 612 } },       // rotation wraps
        { { { 0, 10 }, { 1, 100 } }, false, WaveGestures::TimeEarlierFine, { 8170, 68 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The previous case's selection is dropped before its points are cleared.
        view->getGestures().clearSelection();
        clearWave();
        for (auto [slot, px] : c.points)
            place (slot, px, 0.5f, 1);
        if (c.select)
            view->getGestures().selectAll (0);
        host.calls.clear();

        view->getGestures().applyModifier (c.m);
        SCOPED_TRACE (c.points[1].second);
        EXPECT_EQ (x (0), c.after[0]);
        EXPECT_EQ (x (1), c.after[1]);
        // A refused move must send nothing. Point 0 keeps its x exactly in the refused cases, and
        // no x change is heard then.
        EXPECT_EQ (xChanges() == 0, c.after[0] == c.points[0].second);
        EXPECT_EQ (view->getGestures().hasSelection(), c.select) << "moves keep the selection";
    }
}

TEST_F (Selecting, AValueMoveThatWouldPassTheEndsChangesNothing)
{
    // 0.98 plus one value step of about 0.047619 would go past 1, so ValueUp moves neither point.
    place (0, 1000, 0.98f, 1);
    place (1, 2000, 0.5f, 1);
    view->getGestures().selectAll (0);
    host.calls.clear();

    view->getGestures().applyModifier (WaveGestures::ValueUp);
    EXPECT_FLOAT_EQ (y (0), 0.98f);
    EXPECT_FLOAT_EQ (y (1), 0.5f);
    EXPECT_TRUE (host.calls.empty());

    // Both points go down by one step together.
    view->getGestures().applyModifier (WaveGestures::ValueDown);
    EXPECT_NEAR (y (0), 0.98f - 0.047619f, 1e-6);
    EXPECT_NEAR (y (1), 0.5f - 0.047619f, 1e-6);

    view->getGestures().clearSelection();
    view->getGestures().applyModifier (WaveGestures::ValueUpFine);
    // Fine value moves need a selection. Point 1 keeps the value the coarse step left.
    EXPECT_NEAR (y (1), 0.5f - 0.047619f, 1e-6) << "without a selection values stay";
}

TEST_F (Selecting, AnAltDragMovesTheSelectionOnlyInTime)
{
    const float y0 = onPixel (125), y1 = onPixel (200);
    place (0, 3000, y0, 1);
    place (1, 4000, y1, 1);
    view->getGestures().selectAll (0);
    auto* selection = view->getGestures().getSelection();
    const auto before = selection->getBounds();

    // The press lands inside the selection, and the drag then goes 30 pixels across the value axis
    // and 40 down the time axis.
    const juce::Point<int> grab (20, 20);
    selection->mouseDown (eventOn (*selection, grab, grab));
    selection->mouseDrag (eventOn (*selection, grab, grab + juce::Point<int> (30, 40), left (juce::ModifierKeys::altModifier)));
    selection->mouseUp (eventOn (*selection, grab, grab + juce::Point<int> (30, 40), left (juce::ModifierKeys::altModifier)));

    // ALT locks the value axis. The selection moves only down the screen, and each point's new x
    // is the time pixel 40 further on, mapped back.
    EXPECT_EQ (selection->getX(), before.getX());
    EXPECT_EQ (selection->getY(), before.getY() + 40);
    EXPECT_EQ (x (0), view->getGeometry().xOfTimePixel (timeOf (3000) + 40));
    EXPECT_EQ (x (1), view->getGeometry().xOfTimePixel (timeOf (4000) + 40));
    EXPECT_FLOAT_EQ (y (0), y0);
    EXPECT_FLOAT_EQ (y (1), y1);
    // The system pointer is hidden for the drag and shown again once at the end.
    EXPECT_EQ (pointer.hides, 1);
    EXPECT_EQ (pointer.restores, 1);
}

TEST_F (Selecting, SqueezingWithAHandleKeepsTheTimeOrder)
{
    place (0, 1000, 0.5f, 1);
    // Two points share x 1000. Squeezing must keep them equal and keep the later points after
    // them.
    place (1, 1000, 0.2f, 3);
    place (2, 3000, 0.5f, 1);
    place (3, 5000, 0.7f, 1);
    view->getGestures().selectAll (0);
    // Handle 5 is dragged 1000 pixels up, far more than the span allows, so the squeeze stops at
    // its limit.
    auto* bottom = view->getGestures().getSelection()->getHandle (5);

    const juce::Point<int> grab (4, 4);
    bottom->mouseDown (eventOn (*bottom, grab, grab));
    bottom->mouseDrag (eventOn (*bottom, grab, grab + juce::Point<int> (0, -1000)));
    bottom->mouseUp (eventOn (*bottom, grab, grab + juce::Point<int> (0, -1000)));

    const int t = view->getGeometry().xOfTimePixel (timeOf (1000));
    EXPECT_EQ (view->getGestures().getSelection()->getHeight(), 24) << "squeezed as far as a handle goes";
    EXPECT_EQ (x (0), t);
    EXPECT_EQ (x (1), t) << "equal times stay equal";
    // Squeezed to a single time pixel, the later points still take one and two x units after t,
    // keeping their order distinct.
    EXPECT_EQ (x (2), t + 1);
    EXPECT_EQ (x (3), t + 2);
}

TEST_F (Selecting, FlipAndDeleteActOnTheSelection)
{
    place (0, 1000, 0.2f, 1);
    place (1, 2000, 0.5f, 1);
    place (2, 3000, 0.9f, 1);
    view->getGestures().selectAll (0);

    // Values are mirrored within the selection's span of 0.2 to 0.9, giving 1.1 − y. So 0.2
    // becomes 0.9, 0.5 becomes 0.6, and 0.9 becomes 0.2.
    view->getGestures().performMenuItem (WaveControlPopup::flipChannels);
    EXPECT_FLOAT_EQ (y (0), 0.9f);
    EXPECT_NEAR (y (1), 0.6f, 1e-6);
    EXPECT_FLOAT_EQ (y (2), 0.2f);
    EXPECT_TRUE (view->getGestures().hasSelection());

    // Deleting turns the selected points off as type 0 and drops the selection.
    view->getGestures().applyModifier (WaveGestures::DeletePoints);
    EXPECT_FALSE (view->getGestures().hasSelection());
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ (type (s), 0);
}

TEST_F (Selecting, AStillShiftClickOrDoubleClickOnTheSelectionClearsIt)
{
    struct Case { juce::ModifierKeys mods; int clicks; bool clears; };
    // A plain single click keeps the selection. SHIFT, ALT or a double click lets it go. Each case
    // presses and releases at the same spot.
    const Case cases[] = { { left(), 1, false }, { left (juce::ModifierKeys::shiftModifier), 1, true },
                           { left (juce::ModifierKeys::altModifier), 1, true }, { left(), 2, true } };
    place (0, 1000, 0.2f, 1);
    place (1, 2000, 0.5f, 1);

    for (const auto& c : cases)
    {
        // Each case starts with a new selection of both points.
        view->getGestures().selectAll (0);
        auto* selection = view->getGestures().getSelection();
        const juce::Point<int> grab (20, 20);
        selection->mouseDown (eventOn (*selection, grab, grab, c.mods, c.clicks));
        selection->mouseUp (eventOn (*selection, grab, grab, c.mods, c.clicks));
        EXPECT_EQ (view->getGestures().hasSelection(), ! c.clears) << c.clicks;
    }
}

// A still SHIFT click on the selection, or a still ALT click on a handle, lets the
// selection go from inside the mouse-up of the component clicked: that component must
// outlive its handler. The selection leaves the view at once and is deleted when the
// message loop is back.
TEST_F (Selecting, ASelectionLetGoInItsOwnMouseUpOutlivesTheHandler)
{
    place (0, 1000, 0.2f, 1);
    place (1, 2000, 0.5f, 1);
    const juce::Point<int> grab (4, 4);

    for (bool onHandle : { false, true })
    {
        SCOPED_TRACE (onHandle ? "handle" : "selection");
        auto& gestures = view->getGestures();
        gestures.selectAll (0);
        auto* selection = gestures.getSelection();
        // Either handle 0 with ALT, or the selection itself with SHIFT. Each lets the selection go
        // inside its own mouseUp.
        juce::Component& clicked = onHandle ? static_cast<juce::Component&> (*selection->getHandle (0)) : *selection;
        const auto mods = left (onHandle ? juce::ModifierKeys::altModifier : juce::ModifierKeys::shiftModifier);
        // Safe pointers become null when their component is deleted, which shows when that
        // happens.
        juce::Component::SafePointer<Selection> selectionAlive (selection);
        juce::Component::SafePointer<juce::Component> clickedAlive (&clicked);

        clicked.mouseDown (eventOn (clicked, grab, grab, mods));
        clicked.mouseUp (eventOn (clicked, grab, grab, mods));

        ASSERT_NE (clickedAlive.getComponent(), nullptr) << "deleted inside its own handler";
        ASSERT_NE (selectionAlive.getComponent(), nullptr);
        EXPECT_FALSE (gestures.hasSelection());
        // The selection is taken off the view at once, while it is still alive.
        EXPECT_EQ (selectionAlive->getParentComponent(), nullptr);
        EXPECT_EQ (view->getNumChildComponents(), 0);

        // Pumps the message loop until the deferred deletion runs. The clicked component goes with
        // it, whether it was the selection or its handle.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return selectionAlive == nullptr; }));
        EXPECT_EQ (clickedAlive.getComponent(), nullptr);
    }
}

// One let go of but not yet deleted goes with the view; nothing is left to run later.
TEST_F (Selecting, ASelectionLetGoOfGoesWithTheView)
{
    place (0, 1000, 0.2f, 1);
    place (1, 2000, 0.5f, 1);
    view->getGestures().selectAll (0);
    auto* selection = view->getGestures().getSelection();
    juce::Component::SafePointer<Selection> alive (selection);
    const juce::Point<int> grab (20, 20);
    const auto shift = left (juce::ModifierKeys::shiftModifier);
    selection->mouseDown (eventOn (*selection, grab, grab, shift));
    selection->mouseUp (eventOn (*selection, grab, grab, shift));
    ASSERT_NE (alive.getComponent(), nullptr);

    // Destroying the view deletes the selection it let go of straight away.
    view.reset();
    EXPECT_EQ (alive.getComponent(), nullptr);
    // Gives any message queued for that selection the chance to run after it has gone.
    dispatchMessagesFor (std::chrono::milliseconds (20));
}

TEST_F (Selecting, ANewShownWaveOrAProgramClearsTheSelection)
{
    place (0, 1000, 0.2f, 1);
    place (1, 2000, 0.5f, 1);
    view->getGestures().selectAll (0);
    ASSERT_TRUE (view->getGestures().hasSelection());
    // A program-loaded event sent to the view drops the selection.
    view->respond (StringEvent (kEventProgramLoaded));
    EXPECT_FALSE (view->getGestures().hasSelection());

    view->getGestures().selectAll (0);
    // Switching the shown wave to 3 drops the selection too.
    editor.setParameterStep (ParameterTable::kVisibleWave, 3);
    EXPECT_FALSE (view->getGestures().hasSelection());
}
} // namespace

// Ends the warning suppression opened at the top of the file.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
