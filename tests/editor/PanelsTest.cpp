// Tips, the tip view's scrolling, the message screen and the about screen.
#include "EditorFixture.h"
#include "support/FakeMidiDevices.h"
#include "engine/events/EventIds.h"
#include "editor/MessageScreen.h"
#include "editor/ScrollableText.h"
#include "editor/Splash.h"
#include "editor/SplashClickArea.h"
#include "engine/midi/MidiPortsProcessor.h"

#include <WobblorImages.h>

#include <gtest/gtest.h>

using namespace wobblor;

// Turns off deprecation warnings from here to the matching end at the bottom of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// A plain mouse event at (0, 0) from the main mouse source, with the component as both event and
// originating component, one click and no modifiers.
juce::MouseEvent eventOn (juce::Component& c)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time(), {}, juce::Time(), 1, false);
}

// Only the editor's direct children are searched; null when none is a MessageScreen.
MessageScreen* messageScreenOf (AudioEditorBase& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* screen = dynamic_cast<MessageScreen*> (child))
            return screen;
    return nullptr;
}

struct Panels : public ::testing::Test
{
    ProcessorProbe p;
    BareEditor editor { p };
    TipView tips { &editor, " " };

    // 162 x 99, the size the tip view has in the product window.
    Panels() { tips.setBounds (0, 0, 162, 99); }

    void deliver() { editor.dispatcher.deliverQueued(); }
};

TEST_F (Panels, ALongTipStandsRisesStandsAndStartsAgain)
{
    juce::String text;
    // Fourteen repeats make the text far taller than the 99 px view, so it has to scroll.
    for (int i = 0; i < 14; ++i)
        text << "A tip that needs many lines. ";
    tips.setText (text);
    ASSERT_TRUE (tips.isScrolling());

    // How far the text reaches below the view: the highest it ever rises.
    int overflow = 0;
    // A first pass of 1999 ticks, long enough for a full rise, records the furthest the text top
    // goes below zero.
    for (int n = 1; n < 2000; ++n)
    {
        tips.tick();
        overflow = juce::jmax (overflow, -tips.getTextTop());
    }
    ASSERT_GT (overflow, 20);
    // Setting the text again puts it back at the top and restarts the cycle, so tops[0] is the
    // first standing frame.
    tips.setText (text);   // starts over

    std::vector<int> tops { tips.getTextTop() };
    for (int n = 1; n <= 2 * overflow + 101; ++n)
    {
        tips.tick();
        tops.push_back (tips.getTextTop());
    }

    // At 20 ticks a second, ticks 0 to 40 are the two-second stand; rising one pixel every two
    // ticks gives -1 at tick 42 and -11 at tick 62, reaching -overflow at 2 * overflow + 40,
    // holding 60 ticks to 2 * overflow + 100 and jumping back to 0 on the next.
    for (int n = 0; n <= 40; ++n)
        EXPECT_EQ (tops[(size_t) n], 0) << "stands for two seconds, tick " << n;
    EXPECT_EQ (tops[42], -1) << "then rises by 10 px a second";
    EXPECT_EQ (tops[62], -11);
    EXPECT_EQ (tops[(size_t) (2 * overflow + 40)], -overflow) << "until its end shows";
    EXPECT_EQ (tops[(size_t) (2 * overflow + 100)], -overflow) << "stands there for three seconds";
    EXPECT_EQ (tops[(size_t) (2 * overflow + 101)], 0) << "and starts again";
}

TEST_F (Panels, ATipThatFitsNeverMoves)
{
    tips.setText ("Show wave 4.");
    EXPECT_FALSE (tips.isScrolling());
    for (int n = 0; n < 300; ++n)
    {
        tips.tick();
        ASSERT_EQ (tips.getTextTop(), 0);
    }
}

TEST_F (Panels, TheInnermostTipWins)
{
    // A bare control that is also a component, so it can carry a tip and hold the inner control as
    // a child.
    struct Panel : public Control, public juce::Component { using Control::Control; } outer (&editor);
    RecordingControl inner (&editor, ParameterTable::kMix);
    outer.setTip ("outer");
    inner.setTip ("inner");
    outer.addAndMakeVisible (inner);

    // JUCE tells the inner control's listeners and the outer one's (which hears its children).
    inner.getTipClient()->mouseEnter (eventOn (inner));
    // The outer enter, sent after the inner one for the same spot, must not replace the inner tip.
    outer.getTipClient()->mouseEnter (eventOn (inner));
    deliver();
    EXPECT_EQ (tips.getText(), "inner");

    // Entering the outer panel itself shows its own tip, and leaving it clears the text to empty.
    outer.getTipClient()->mouseEnter (eventOn (outer));
    deliver();
    EXPECT_EQ (tips.getText(), "outer");

    outer.getTipClient()->mouseExit (eventOn (outer));
    deliver();
    EXPECT_EQ (tips.getText(), "");
}

TEST_F (Panels, MessageScreenSplitsTitleAndMessage)
{
    auto* screen = messageScreenOf (editor);
    ASSERT_NE (screen, nullptr);
    EXPECT_FALSE (screen->isVisible());
    EXPECT_EQ (screen->getBounds(), editor.getLocalBounds());

    struct Case { const char* text; const char* title; const char* message; };
    // Text up to the first newline is the title and everything after it, further newlines
    // included, is the message; text without a newline is all title.
    const Case cases[] = { { "Only a title", "Only a title", "" },
                           { "Error\nCannot open.", "Error", "Cannot open." },
                           { "Title\nLine one\nLine two", "Title", "Line one\nLine two" } };

    for (const auto& c : cases)
    {
        editor.postString (kEventMessageScreen, c.text);
        deliver();
        EXPECT_TRUE (screen->isVisible());
        EXPECT_EQ (screen->getTitle(), c.title);
        EXPECT_EQ (screen->getMessage(), c.message);
        // Hidden between cases so each post is seen to show the screen again.
        screen->setVisible (false);
    }
}

TEST_F (Panels, MessageScreenSwallowsKeysAndClosesOnReturnOrEscape)
{
    auto* screen = messageScreenOf (editor);
    for (int key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        editor.postString (kEventMessageScreen, "Error\nSomething.");
        deliver();
        // keyPressed returns true for every key, but only return and escape hide the screen.
        EXPECT_TRUE (screen->keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_TRUE (screen->isVisible()) << "other keys are swallowed, not acted on";
        EXPECT_TRUE (screen->keyPressed (juce::KeyPress (key)));
        EXPECT_FALSE (screen->isVisible());
    }
}

TEST (PanelsMidi, APortThatFailsToOpenShowsTheError)
{
    FakeDevices devices;
    // The override is set only while the probe is built, so the probe picks up the fake devices,
    // one of which fails to open.
    devices.failing = { 1 };
    MidiDeviceLayer::setOverride (&devices);
    auto p = std::make_unique<ProcessorProbe>();
    MidiDeviceLayer::setOverride (nullptr);

    {
        BareEditor editor (*p);
        p->applyParameter (ParameterTable::kMidiIn, valueOfStep (2, 4));
        // Device opening happens here on the test thread; its error reaches the screen through the
        // editor's queue, delivered next.
        static_cast<MidiPortsProcessor&> (*p->getMidiPortsProcessor()).serviceDeviceRequests();
        editor.dispatcher.deliverQueued();

        auto* screen = messageScreenOf (editor);
        ASSERT_NE (screen, nullptr);
        EXPECT_TRUE (screen->isVisible());
        EXPECT_EQ (screen->getTitle(), "Error");
        EXPECT_EQ (screen->getMessage(), "Cannot open this MIDI port. Please choose another MIDI port.");
    }
    // The editor sits in its own scope so it is gone before the probe it refers to is destroyed.
    p.reset();
}

TEST_F (Panels, LogosLightUpAndOpenTheAboutScreen)
{
    Splash splash (&editor);
    SplashClickArea logo (&editor, WobblorImages::logo_maker_png, WobblorImages::logo_maker_pngSize, &splash);
    EXPECT_EQ (logo.getBounds().getWidth(), 56);
    // Transparent until the pointer enters; after mouseEnter the same pixel is opaque.
    EXPECT_EQ (pixelOf (logo, 10, 10).getAlpha(), 0) << "drawn only under the pointer";
    logo.mouseEnter (eventOn (logo));
    EXPECT_EQ (pixelOf (logo, 10, 10).getAlpha(), 255);

    // Releasing on the logo shows the about screen; releasing on the about screen hides it.
    logo.mouseUp (eventOn (logo));
    EXPECT_TRUE (splash.isVisible());
    splash.mouseUp (eventOn (splash));
    EXPECT_FALSE (splash.isVisible());
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
