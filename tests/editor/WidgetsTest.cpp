// The value widgets with synthetic mouse and wheel events: drag rules, fine mode, the
// ends of the range, resets, wheel steps, gestures, frames, the switch and the menus,
// and disabled widgets that keep following the host but ignore the pointer.
#include "EditorFixture.h"
#include "FakePointer.h"
#include "editor/StandardWidgetBuilder.h"
#include "editor/Button.h"
#include "editor/ButtonWithParameter.h"
#include "editor/ImagePanel.h"
#include "editor/Knob.h"
#include "editor/Label.h"
#include "editor/Palette.h"
#include "editor/Menu.h"
#include "editor/Pointer.h"
#include "editor/Switch.h"

#include <WobblorImages.h>

#include <gtest/gtest.h>

using namespace wobblor;

// Turns off deprecated-declaration warnings for every test down to the matching end macro at the
// bottom of the file. The two macros must stay paired.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// A listener that counts only gesture begin and end callbacks and ignores value and processor
// changes. Tests use it to check that a drag opens exactly one gesture and closes it.
struct GestureCounter : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { ++ends; }
    int begins = 0, ends = 0;
};

// Builds a synthetic mouse event at p in c's own coordinates, with c as both the event and the
// originating component. Pressure, orientation, rotation and tilt are zero, and the modifiers and
// click count are as given. Drag distance comes from the fake pointer's position, not from this
// point.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), p.toFloat(), juce::Time::getCurrentTime(), clicks, false);
}

struct Widgets : public ::testing::Test
{
    ProcessorProbe p;
    BareEditor editor { p };
    FakePointer pointer;
    // Declared after pointer, so it is built after the fake and, by reverse member order, torn
    // down before it. For the whole test the widgets' pointer calls reach the fake.
    Pointer::ScopedOverride usePointer { pointer };
    GestureCounter host;
    std::unique_ptr<Knob> knob;

    // The host listener is attached before the knob exists, so every gesture the knob opens is
    // counted. The knob's last argument, 0.5, is the value that ctrl-click and double-click reset
    // to.
    void SetUp() override
    {
        p.expireAllHolds();
        p.addListener (&host);
        using namespace WobblorImages;
        knob = std::make_unique<Knob> (&editor, ParameterTable::kMix, knob_png, knob_pngSize, knob_disabled_png,
                                       knob_disabled_pngSize, 0.5f);
        // Registering under kMix is what lets set() and host updates reach this knob.
        editor.addControl (ParameterTable::kMix, knob.get());
    }

    void TearDown() override { p.removeListener (&host); }

    // Goes through the editor the way a host change would, while value() reads what the knob
    // itself shows.
    void set (float v) { editor.setParameterValue (ParameterTable::kMix, v); }
    float value() const  { return knob->getValue(); }

    // Every press and drag uses the same local point, so only the fake pointer's y decides how far
    // a drag went.
    void press (juce::ModifierKeys mods = {})
    {
        knob->mouseDown (mouseAt (*knob, { 10, 10 }, mods));
    }

    // Moves the pointer to a screen y and lets the widget see a drag there.
    void dragTo (int y)
    {
        pointer.position.y = y;
        knob->mouseDrag (mouseAt (*knob, { 10, 10 }));
    }

    void release() { knob->mouseUp (mouseAt (*knob, { 10, 10 })); }
};

TEST_F (Widgets, DragUpRaisesTheValueByItsDistance)
{
    set (0.3f);
    press();
    // The press is at screen y 500, so this is 100 px up and adds 0.5. That turns 0.3 into 0.8, or
    // 0.005 per pixel.
    dragTo (400);
    EXPECT_NEAR (value(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (p.getParameter (ParameterTable::kMix), 0.8f, 1.0e-6f) << "through the editor, to the host";
    release();
    EXPECT_EQ (pointer.warps.back(), juce::Point<int> (500, 500)) << "the pointer goes back where it was pressed";
    EXPECT_EQ (pointer.restores, 1);
    EXPECT_GE (pointer.hides, 1);
}

TEST_F (Widgets, ShiftSwitchesToFineStepsWithoutAJump)
{
    set (0.3f);
    press();
    dragTo (480);                                      // +0.1
    const float before = value();
    // The knob reads modifiers from the fake pointer, so shift is set there rather than on the
    // event.
    pointer.mods = pointer.mods.withFlags (juce::ModifierKeys::shiftModifier);
    dragTo (470);                                      // the switch itself changes nothing
    EXPECT_EQ (value(), before);
    EXPECT_EQ (pointer.position, juce::Point<int> (500, 500)) << "measured from the mouse-down point again";
    // 100 px adds 0.025, a twentieth of the 0.5 that the same travel gives in coarse mode.
    dragTo (400);                                      // 100 px up in fine mode
    EXPECT_NEAR (value(), before + 0.025f, 1.0e-6f);
    release();
}

TEST_F (Widgets, TheTopIsExactlyOneAndReversingActsAtOnce)
{
    set (0.9f);
    press();
    // 200 px up from 0.9 would pass the top, so the value is held at exactly 1 and the pointer is
    // rebased at 500.
    dragTo (300);
    EXPECT_EQ (value(), 1.0f);
    EXPECT_EQ (pointer.position, juce::Point<int> (500, 500)) << "rebased at the end of the range";
    // Because of the rebase, 10 px down lowers the value at once instead of first working off the
    // overshoot.
    dragTo (510);
    EXPECT_NEAR (value(), 1.0f - 10 * MouseMovable::coarseStep, 1.0e-6f);
    release();
}

TEST_F (Widgets, NearTheScreenEdgeThePointerIsPutBack)
{
    pointer.position = { 500, 50 };
    set (0.1f);
    press();
    // 50 px up from y 50: 0.1 + 50 × 0.005 = 0.35, and the pointer is warped back to its press
    // point.
    dragTo (0);   // the top of the screen
    EXPECT_EQ (pointer.position, juce::Point<int> (500, 50));
    const float atEdge = value();
    EXPECT_NEAR (atEdge, 0.35f, 1.0e-6f);
    dragTo (40);
    EXPECT_NEAR (value(), atEdge + 10 * MouseMovable::coarseStep, 1.0e-6f) << "travel goes on from there";
    release();
}

TEST_F (Widgets, CtrlClickResetsAndTheDragContinuesFromTheDefault)
{
    set (0.9f);
    // Ctrl on the press resets to the 0.5 default from construction. The drag that follows, 20 px
    // up, gives 0.6.
    press (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (value(), 0.5f);
    dragTo (480);
    EXPECT_NEAR (value(), 0.6f, 1.0e-6f);
    release();

    set (0.2f);
    // A double click resets too, here from 0.2.
    knob->mouseDoubleClick (mouseAt (*knob, { 10, 10 }));
    EXPECT_EQ (value(), 0.5f);
}

TEST_F (Widgets, WheelSteps)
{
    struct Case { float start, delta; juce::ModifierKeys::Flags mods; float expected; };
    // One wheel notch is 0.025. Shift makes it a twentieth (0.00125) and ctrl five times (0.125).
    // The last two cases clamp 0.95 + 0.125 to 1 and 0.05 − 0.125 to 0.
    const Case cases[] = {
        { 0.5f, 1.0f, juce::ModifierKeys::noModifiers, 0.525f },
        { 0.5f, 1.0f, juce::ModifierKeys::shiftModifier, 0.50125f },
        { 0.5f, 1.0f, juce::ModifierKeys::ctrlModifier, 0.625f },
        { 0.5f, -1.0f, juce::ModifierKeys::noModifiers, 0.475f },
        { 0.95f, 1.0f, juce::ModifierKeys::ctrlModifier, 1.0f },
        { 0.05f, -1.0f, juce::ModifierKeys::ctrlModifier, 0.0f },
    };

    for (const auto& c : cases)
    {
        set (c.start);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.delta;
        knob->mouseWheelMove (mouseAt (*knob, { 10, 10 }, c.mods), wheel);
        EXPECT_NEAR (value(), c.expected, 1.0e-6f) << c.start << " " << c.delta << " " << (int) c.mods;
    }
}

TEST_F (Widgets, OneGesturePerDragAndNoneForWheelOrDoubleClick)
{
    press();
    // Nineteen separate drag events, y 499 down to 481, must still make a single begin and a
    // single end.
    for (int y = 499; y > 480; --y)
        dragTo (y);
    release();
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    // The wheel and double click change the value but must add no gesture.
    knob->mouseWheelMove (mouseAt (*knob, { 10, 10 }), wheel);
    knob->mouseDoubleClick (mouseAt (*knob, { 10, 10 }));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (Widgets, KnobFrames)
{
    // The frame is v × 120 truncated. 0.999 gives 119.88, so frame 119, and only 1.0 reaches 120.
    const std::pair<float, int> cases[] = { { 1.0f, 120 }, { 0.5f, 60 }, { 0.999f, 119 }, { 0.0f, 0 } };
    for (auto [v, frame] : cases)
    {
        knob->valueChanged (v);
        EXPECT_EQ (knob->getFrame(), frame) << v;
    }
    // No bounds are set in the test, so the knob sizes itself.
    EXPECT_EQ (knob->getWidth(), 47);
    EXPECT_EQ (knob->getHeight(), 57);
}

TEST_F (Widgets, KnobReadOutAndColours)
{
    knob->setName ("Mix");
    // The formatter alone decides the value label's text: 0.25 with two decimals.
    knob->setValueFormatter ([] (float v) { return juce::String (v, 2); });
    knob->valueChanged (0.25f);
    EXPECT_EQ (knob->getValueLabel()->getText(), "0.25");

    auto colour = [] (Label* l) { return l->findColour (juce::Label::textColourId); };
    EXPECT_EQ (colour (knob->getValueLabel()), Palette::colourValue);
    // Hover turns the value label to the accent colour. Disabling while still hovered gives the
    // dark accent, and the name label turns to the disabled colour. Leaving then turns the value
    // label to the disabled colour as well.
    knob->mouseEnter (mouseAt (*knob, { 1, 1 }));
    EXPECT_EQ (colour (knob->getValueLabel()), Palette::colourAccent);
    knob->setEnabled (false);
    EXPECT_EQ (colour (knob->getValueLabel()), Palette::colourAccentDark);
    EXPECT_EQ (colour (knob->getNameLabel()), Palette::colourDisabled);
    knob->mouseExit (mouseAt (*knob, { 1, 1 }));
    EXPECT_EQ (colour (knob->getValueLabel()), Palette::colourDisabled);
}

TEST_F (Widgets, DisabledWidgetsIgnoreThePointerButFollowTheHost)
{
    set (0.3f);
    knob->setEnabled (false);
    // On a disabled knob, the ctrl press, a 200 px drag, a double click and a wheel notch all
    // leave 0.3. None of them opens a gesture or hides the pointer.
    press (juce::ModifierKeys::ctrlModifier);
    dragTo (300);
    release();
    knob->mouseDoubleClick (mouseAt (*knob, { 10, 10 }));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    knob->mouseWheelMove (mouseAt (*knob, { 10, 10 }), wheel);
    EXPECT_EQ (value(), 0.3f);
    EXPECT_EQ (host.begins, 0);
    EXPECT_EQ (pointer.hides, 0);

    // The host path still works. A value posted with a serial above the processor's current one is
    // shown once the mailbox is drained.
    editor.postParameterValue (ParameterTable::kMix, 0.7f, p.getParameterSerial (ParameterTable::kMix) + 10);
    editor.drainParameterMailbox();
    EXPECT_EQ (value(), 0.7f) << "it still shows what the host sets";

    Switch waves (&editor, ParameterTable::kVisibleWave);
    editor.addControl (ParameterTable::kVisibleWave, &waves);
    waves.setEnabled (false);
    // A mouse-up at y 100 on the disabled switch leaves step 0, yet setParameterStep still moves
    // it to 4.
    waves.mouseUp (mouseAt (waves, { 5, 100 }));
    EXPECT_EQ (waves.getStep(), 0);
    editor.setParameterStep (ParameterTable::kVisibleWave, 4);
    EXPECT_EQ (waves.getStep(), 4);
}

TEST_F (Widgets, DisabledKnobDisablesMidDragWithoutLeavingAGestureOpen)
{
    press();
    dragTo (490);
    // Disabling after a 10 px drag must close the open gesture itself. The later drag and the
    // release add no second begin or end, and the pointer is restored only once.
    knob->setEnabled (false);
    dragTo (400);
    release();
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (pointer.restores, 1);
}

TEST_F (Widgets, ButtonWithParameterDragsThroughItsFace)
{
    // The third argument, 5/13, is what a ctrl-press resets to. It is checked on the processor
    // after the release, starting from 0.2.
    ButtonWithParameter zoom (&editor, ParameterTable::kScopeZoom, 5.0f / 13.0f);
    editor.addControl (ParameterTable::kScopeZoom, &zoom);
    EXPECT_EQ (zoom.getWidth(), 19);
    editor.setParameterValue (ParameterTable::kScopeZoom, 0.2f);

    // JUCE hands the face's mouse events to the widget, which listens to it.
    auto& face = *zoom.getFace();
    // The events are built on the face but delivered straight to zoom, which handles its face's
    // events.
    zoom.mouseDown (mouseAt (face, { 5, 5 }, juce::ModifierKeys::ctrlModifier));
    zoom.mouseUp (mouseAt (face, { 5, 5 }));
    EXPECT_NEAR (p.getParameter (ParameterTable::kScopeZoom), 5.0f / 13.0f, 1.0e-6f);
}

TEST_F (Widgets, SwitchPicksThePositionUnderThePointer)
{
    Switch waves (&editor, ParameterTable::kVisibleWave);
    editor.addControl (ParameterTable::kVisibleWave, &waves);
    EXPECT_EQ (waves.getWidth(), 16);
    EXPECT_EQ (waves.getHeight(), 150);

    // The switch is 150 px tall with 10 steps, so each step is 15 px. Y 14 gives 0, 15 gives 1,
    // and 149 and 150 give 9. The cases at x −1 and 16 lie outside the 16 px width and leave the
    // step at 9 from the case before, though y 40 alone would mean step 2, so the order of cases
    // matters.
    const std::pair<juce::Point<int>, int> cases[] = {
        { { 5, 14 }, 0 }, { { 5, 15 }, 1 }, { { 5, 149 }, 9 }, { { 5, 150 }, 9 }, { { -1, 40 }, 9 }, { { 16, 40 }, 9 },
    };

    for (auto [position, step] : cases)
    {
        waves.mouseUp (mouseAt (waves, position));
        EXPECT_EQ (waves.getStep(), step) << position.toString();
    }
    // The last pick reaches the processor, and its value read as one of 10 steps is 9.
    EXPECT_EQ (stepOfValue (p.getParameter (ParameterTable::kVisibleWave), 10), 9);
}

TEST_F (Widgets, MenuFrames)
{
    using namespace WobblorImages;
    Menu four (&editor, ParameterTable::kSpeedType, menu_wide_png, menu_wide_pngSize, 4);
    Menu two (&editor, ParameterTable::kUsedWave, menu_used_wave_png, menu_used_wave_pngSize, 2);
    EXPECT_EQ (four.getHeight(), 15);
    EXPECT_EQ (two.getHeight(), 15);

    struct Case { bool enabled, hovered; int fourFrame, twoFrame; };
    // The four-frame menu has its own disabled frames, 2 and 3. The two-frame menu falls back to
    // frames 0 and 1 when disabled. The frame index is the pixel offset divided by the 15 px
    // height.
    const Case cases[] = { { true, false, 0, 0 }, { true, true, 1, 1 }, { false, false, 2, 0 }, { false, true, 3, 1 } };

    // Each case sets enable and hover on both menus in turn, so no state is carried between menus.
    for (const auto& c : cases)
        for (auto* menu : { &four, &two })
        {
            menu->setEnabled (c.enabled);
            if (c.hovered)
                menu->mouseEnter (mouseAt (*menu, { 1, 1 }));
            else
                menu->mouseExit (mouseAt (*menu, { 1, 1 }));

            EXPECT_EQ (menu->getFrameOffset() / 15, menu == &four ? c.fourFrame : c.twoFrame)
                << c.enabled << c.hovered;
        }
}

TEST_F (Widgets, MenuItemsAreStepsPlusOne)
{
    using namespace WobblorImages;
    Menu menu (&editor, ParameterTable::kSpeedType, menu_wide_png, menu_wide_pngSize, 4);
    editor.addControl (ParameterTable::kSpeedType, &menu);
    // Seven items get ids 1 to 7.
    for (auto* name : { "A", "B", "C", "D", "E", "F", "G" })
        menu.addItem (name);

    // Id 3 stores step 2 of 7, since an id is the step plus one.
    menu.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (stepOfValue (p.getParameter (ParameterTable::kSpeedType), 7), 2);

    GestureCounter changes;
    struct Recorder : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int count = 0;
    } sent;
    p.addListener (&sent);
    // Step 0 from the host shows as id 1. The recorder counts parameter-change callbacks to prove
    // the menu does not send the value back.
    editor.postParameterStep (ParameterTable::kSpeedType, 0, p.getParameterSerial (ParameterTable::kSpeedType) + 10);
    editor.drainParameterMailbox();
    EXPECT_EQ (menu.getSelectedId(), 1);
    EXPECT_EQ (sent.count, 0) << "a host change is shown, not sent back";
    p.removeListener (&sent);
}

TEST_F (Widgets, ConstructionOperationsPlaceAndRegister)
{
    // The subclass only adds a destructor that detaches the builder from the processor before it
    // is destroyed.
    struct Builder : public StandardWidgetBuilder
    {
        using StandardWidgetBuilder::StandardWidgetBuilder;
        ~Builder() override { detachFromProcessor(); }
    } builder (p);

    // A knob requested at 415, 213 lands with its top-left at 406, 211, parented to the builder's
    // background.
    auto* k = builder.addKnob (
        p.model->mix, "Mix", 415, 213, [] (float) { return juce::String ("x"); }, "tip", 1.0f);
    EXPECT_EQ (k->getPosition(), juce::Point<int> (406, 211));
    EXPECT_EQ (k->getNameLabel()->getText(), "Mix");
    EXPECT_EQ (k->getParentComponent(), static_cast<juce::Component*> (builder.getBackground()));

    // The button goes exactly at 307, 16 with its own 19 × 19 size. The show-wave button gets a
    // fixed 17 × 16 box at 435, 34.
    auto* z = builder.addButtonWithParameter (ParameterTable::kScopeZoom, 307, 16, 0.3f, "zoom");
    EXPECT_EQ (z->getBounds(), juce::Rectangle<int> (307, 16, 19, 19));

    auto* show = builder.addShowWaveButton();
    EXPECT_EQ (show->getBounds(), juce::Rectangle<int> (435, 34, 17, 16));

    // A value set through the builder reaching k shows that addKnob registered the knob.
    builder.setParameterValue (ParameterTable::kMix, 0.25f);
    EXPECT_EQ (k->getValue(), 0.25f) << "registered under its parameter";
}
} // namespace

// Closes the warning suppression opened at the top of the file.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
