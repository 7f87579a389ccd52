// The product window: its read-outs, its menus, the rules that enable and disable the
// controls that depend on other settings, every control at its place, and the editor
// size the user chose.
#include "ProductEditorFixture.h"
#include "editor/Button.h"
#include "editor/Artwork.h"
#include "editor/EditorSettings.h"
#include "editor/ImagePanel.h"
#include "editor/Knob.h"
#include "editor/Label.h"
#include "editor/Menu.h"
#include "editor/ScrollableText.h"
#include "plugin/AudioEditor.h"
#include "plugin/ValueFormatters.h"

#include <WobblorImages.h>

#include <gtest/gtest.h>

using namespace wobblor;

// Turns off deprecation warnings for this file up to the matching end at its bottom.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
TEST (ReadOuts, Pan)
{
    // The read-out is twice the distance from 0.5, in percent: 0.275 is 45 % left and 0.5375 is
    // 7.5 % right. Just under 10 % keeps one decimal (9.94 as 9.9L), while 9.96 % already rounds
    // up to the whole-number form 10L.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "L" }, { 0.5f, "C" }, { 1.0f, "R" }, { 0.5f - 0.0996f / 2.0f, "10L" }, { 0.5f - 0.0994f / 2.0f, "9.9L" },
        { 0.5f + 0.55f / 2.0f, "55R" }, { 0.275f, "45L" }, { 0.5375f, "7.5R" },
    };
    for (auto [p, text] : cases)
        EXPECT_EQ (ValueFormatters::pan (p), text) << p;
}

TEST (ReadOuts, SpeedAtEachUnitBoundary)
{
    // v for a given frequency: 0.02 * 2^(18 v) = hz.
    auto v = [] (double hz) { return (float) (std::log2 (hz / 0.02) / 18.0); };
    // Each case sits just past a point where the number of decimals changes: three below 1 Hz, two
    // below 10, one below 100, none below 1000, then kHz with two. The top value 1 gives 0.02 *
    // 2^18 = 5242.88 Hz, shown as 5.24kHz.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.020Hz" }, { v (0.5), "0.500Hz" }, { v (1.0001), "1.00Hz" }, { v (9.99), "9.99Hz" },
        { v (10.001), "10.0Hz" }, { v (99.9), "99.9Hz" }, { v (100.01), "100Hz" }, { v (999.5), "999Hz" },
        { v (1000.1), "1.00kHz" }, { 1.0f, "5.24kHz" },
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (ValueFormatters::speed (value), text) << value;
}

TEST (ReadOuts, Mix)
{
    EXPECT_EQ (ValueFormatters::mix (1.0f), "100%");
    EXPECT_EQ (ValueFormatters::mix (0.5f), "50%");
    EXPECT_EQ (ValueFormatters::mix (0.0f), "0%");
    // 0.999 shows 99%, not 100%, so only the full value reads as the last percent.
    EXPECT_EQ (ValueFormatters::mix (0.999f), "99%");
}

struct ProductWindow : public ProductEditorFixture
{
    // Here a tick only takes in the processor's posts and queued events.
    void tick() { deliver(); }

    // A host change, as the drain applies it, shown at the next tick.
    void hostStep (int index, int step)
    {
        // The step becomes a normalised value through the parameter's own step count, and the
        // drain then applies it as the audio side would before the editor is ticked.
        p.setParameter (index, valueOfStep (step, p.getParameterEntry (index)->numSteps));
        p.drainParameterChanges();
        tick();
    }


    // The first AudioControl with that parameter index gives its component; null if none matches,
    // which enabled() does not guard against.
    juce::Component* controlFor (int index)
    {
        for (auto* c : all<AudioControl>())
            if (c->getParameterIndex() == index)
                return c->getComponent();
        return nullptr;
    }

    bool enabled (int index) { return controlFor (index)->isEnabled(); }

    Menu* menuFor (int index) { return dynamic_cast<Menu*> (controlFor (index)); }
};

TEST_F (ProductWindow, SpeedTypeEnablesTheKnobOrTheLoopLength)
{
    // By the menu's item order, the Beat types (0, 2) use the loop length, the Hertz types (3 to
    // 5) the speed knob, and Pitch -> Rate (6) neither; type 1 is not checked here.
    const std::tuple<int, bool, bool> cases[] = { // type, speed knob, loop length
        { 0, false, true }, { 2, false, true }, { 3, true, false }, { 4, true, false }, { 5, true, false }, { 6, false, false },
    };
    for (auto [type, speed, loop] : cases)
    {
        hostStep (ParameterTable::kSpeedType, type);
        EXPECT_EQ (enabled (ParameterTable::kSpeed), speed) << type;
        EXPECT_EQ (enabled (ParameterTable::kLoopLength), loop) << type;
    }
}

TEST_F (ProductWindow, PhaseIsDisabledForTheOneShotTypes)
{
    for (int type = 0; type < 7; ++type)
    {
        hostStep (ParameterTable::kSpeedType, type);
        // Types 2 and 5 are the two 1-Shot items of the speed type menu; smooth stays enabled for
        // every type.
        EXPECT_EQ (enabled (ParameterTable::kPhase), type != 2 && type != 5) << type;
        EXPECT_TRUE (enabled (ParameterTable::kSmooth)) << type;
    }
}

TEST_F (ProductWindow, PhaseAndSmoothKnobsShowTheirValuesAndTips)
{
    auto* phase = dynamic_cast<Knob*> (controlFor (ParameterTable::kPhase));
    auto* smooth = dynamic_cast<Knob*> (controlFor (ParameterTable::kSmooth));
    ASSERT_NE (phase, nullptr);
    ASSERT_NE (smooth, nullptr);

    p.setParameter (ParameterTable::kPhase, 0.5f);
    p.setParameter (ParameterTable::kSmooth, 0.0f);
    // Both values are set before a single drain and tick, so one delivery updates both read-outs.
    p.drainParameterChanges();
    tick();
    // Half the phase range reads 180 in degrees, and a smooth of 0 reads Off rather than a number.
    EXPECT_EQ (phase->getValueLabel()->getText(), juce::String (juce::CharPointer_UTF8 ("180\xc2\xb0")));
    EXPECT_EQ (smooth->getValueLabel()->getText(), "Off");
    EXPECT_EQ (phase->getNameLabel()->getText(), "Phase");
    EXPECT_EQ (smooth->getNameLabel()->getText(), "Smooth");

    // Each tip says what it does and that 0 is off.
    ASSERT_NE (phase->getTipClient(), nullptr);
    ASSERT_NE (smooth->getTipClient(), nullptr);
    EXPECT_TRUE (phase->getTipClient()->getText().contains (juce::CharPointer_UTF8 ("A value of 0\xc2\xb0")));
    EXPECT_TRUE (smooth->getTipClient()->getText().contains ("turns smoothing off"));
}

TEST_F (ProductWindow, MidiMenusFollowPortOctaveAndNote)
{
    hostStep (ParameterTable::kMidiIn, 0);
    // Step 0 is the In From Host item.
    EXPECT_FALSE (enabled (ParameterTable::kMidiInChannel)) << "host MIDI has no channel to pick";

    // Octave item 0 is All Notes, which leaves no note to pick; with item 11, Octave 8, note items
    // up to 7 stay allowed while 8 and 9 disable the note menu, and item 10 accepts B (item 11).
    const std::tuple<int, int, bool> cases[] = { // octave item, note item, note menu enabled
        { 0, 0, false }, { 1, 0, true }, { 11, 7, true }, { 11, 8, false }, { 11, 9, false }, { 10, 11, true },
    };
    for (auto [octave, note, noteEnabled] : cases)
    {
        hostStep (ParameterTable::kMidiInOctave, octave);
        hostStep (ParameterTable::kMidiInNote, note);
        EXPECT_EQ (enabled (ParameterTable::kMidiInNote), noteEnabled) << octave << " " << note;
    }
}

TEST_F (ProductWindow, OpeningOnAProgramSetsTheInitialStates)
{
    // The editor is gone while the program is loaded, so the new editor has to take these states
    // in when it is built. applyParameter sets the value as a loaded program would; the
    // setParameter calls and the drain then set each parameter as a host would.
    editor.reset();
    p.applyParameter (ParameterTable::kSpeedType, valueOfStep (6, 7));   // as a loaded program would
    p.setParameter (ParameterTable::kSpeedType, valueOfStep (6, 7));
    p.setParameter (ParameterTable::kMidiInOctave, valueOfStep (11, 12));
    p.setParameter (ParameterTable::kMidiInNote, valueOfStep (9, 12));
    p.drainParameterChanges();
    open();

    EXPECT_FALSE (enabled (ParameterTable::kSpeed));
    EXPECT_FALSE (enabled (ParameterTable::kLoopLength));
    EXPECT_FALSE (enabled (ParameterTable::kMidiInNote));
    // Step 6 of the speed type is its last item, and the menu text shows it.
    EXPECT_EQ (menuFor (ParameterTable::kSpeedType)->getText(), "Pitch -> Rate");
}

TEST_F (ProductWindow, ShowUsedWaveSwitchesTheViewAndSaysSo)
{
    hostStep (ParameterTable::kUsedWave, 3);
    const auto show = all<Button>();
    ASSERT_FALSE (show.empty());

    // The show button is found by its place, just right of the used wave menu, which ends at x =
    // 431.
    Button* button = nullptr;
    for (auto* b : show)
        if (b->getBounds() == juce::Rectangle<int> (435, 34, 17, 16))
            button = b;
    ASSERT_NE (button, nullptr);

    // Run with no modifiers, the button copies used wave step 3 into the visible wave parameter
    // (10 steps), and the tip names it in 1-based form as wave 4.
    button->runCallbacks ({});
    tick();
    EXPECT_EQ (stepOfValue (p.getParameter (ParameterTable::kVisibleWave), 10), 3);
    EXPECT_EQ (all<TipView>().front()->getText(), "Show wave 4.");
}

TEST_F (ProductWindow, MenusListTheirItems)
{
    // Collects each menu's item texts in order, through the same menuFor lookup.
    auto items = [&] (int index)
    {
        juce::StringArray texts;
        auto* menu = menuFor (index);
        for (int i = 0; i < menu->getNumItems(); ++i)
            texts.add (menu->getItemText (i));
        return texts;
    };

    EXPECT_EQ (items (ParameterTable::kMidiIn)[0], "In From Host");
    EXPECT_EQ (items (ParameterTable::kMidiInChannel).joinIntoString (","),
               "All,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_EQ (items (ParameterTable::kMidiInOctave).joinIntoString (","),
               "All Notes,Octave -2,Octave -1,Octave 0,Octave 1,Octave 2,"
               "Octave 3,Octave 4,Octave 5,Octave 6,Octave 7,Octave 8");
    EXPECT_EQ (items (ParameterTable::kMidiInNote).joinIntoString (","), "C,C#,D,D#,E,F,F#,G,G#,A,A#,B");
    EXPECT_EQ (items (ParameterTable::kSpeedType).joinIntoString (","),
               "Beat Synced,Beat Retrig.,Beat 1-Shot,Hertz Synced,Hertz Retrig.,Hertz 1-Shot,Pitch -> Rate");
    EXPECT_EQ (items (ParameterTable::kLoopLength).joinIntoString (","),
               "1/128,1/64,1/32,1/16,1/8,1/8d (3/16),1/4,1/4d (3/8),1/2,3/4,1 Bar (4/4),1.5 Bars (6/4),2 Bars (8/4),"
               "3 Bars (12/4),4 Bars,8 Bars,16 Bars,32 Bars");
    EXPECT_EQ (items (ParameterTable::kUsedWave).joinIntoString (","),
               "Wave 1,Wave 2,Wave 3,Wave 4,Wave 5,Wave 6,Wave 7,Wave 8,Wave 9,Wave 10");
}

TEST_F (ProductWindow, EveryControlAtItsPlace)
{
    EXPECT_EQ (editor->getWidth(), 525);
    EXPECT_EQ (editor->getHeight(), 633);

    // Bounds are relative to the background component, which is checked below to be each control's
    // parent.
    const std::pair<int, juce::Rectangle<int>> controls[] = {
        { ParameterTable::kMidiIn, { 371, 138, 84, 15 } },
        { ParameterTable::kMidiInChannel, { 455, 138, 35, 15 } },
        { ParameterTable::kMidiInOctave, { 371, 155, 84, 15 } },
        { ParameterTable::kMidiInNote, { 455, 155, 35, 15 } },
        { ParameterTable::kSpeedType, { 371, 54, 84, 15 } },
        { ParameterTable::kLoopLength, { 371, 74, 84, 15 } },
        { ParameterTable::kUsedWave, { 371, 34, 60, 15 } },
        { ParameterTable::kSpeed, { 451, 33, 47, 57 } },
        { ParameterTable::kMix, { 406, 211, 47, 57 } },
        { ParameterTable::kScopeZoom, { 307, 16, 19, 19 } },
        { ParameterTable::kPhase, { 351, 211, 47, 57 } },
        { ParameterTable::kSmooth, { 461, 211, 47, 57 } },
        { ParameterTable::kLowKeep, { 461, 486, 47, 57 } },
    };
    for (auto& [index, bounds] : controls)
    {
        auto* c = controlFor (index);
        ASSERT_NE (c, nullptr) << index;
        EXPECT_EQ (c->getBounds(), bounds) << p.getParameterName (index);
        EXPECT_EQ (c->getParentComponent(), static_cast<juce::Component*> (editor->getBackground()));
    }

    // Exactly one tip view and one link exist anywhere in the window, searched through all nested
    // children.
    ASSERT_EQ (all<TipView>().size(), 1u);
    EXPECT_EQ (all<TipView>().front()->getBounds(), juce::Rectangle<int> (335, 378, 162, 99));
    auto links = all<juce::HyperlinkButton>();
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links.front()->getPosition(), juce::Point<int> (332, 595));
    EXPECT_EQ (links.front()->getButtonText(), "Check for updates");
    // Only the end of the address is checked: the update page query with its product and version.
    EXPECT_TRUE (links.front()->getURL().toString (true).endsWith (
        "web_app.py?page_name=update&product=wobblor&version=2.3.1"));
}

TEST_F (ProductWindow, TheChosenSizeIsRememberedAcrossEditors)
{
    // The editor starts at a user scale of 1; setting it takes effect at once as the editor's
    // transform.
    EXPECT_EQ (editor->getUserScale(), 1.0f);
    editor->setUserScale (1.5f);
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 1.5f);

    // A new editor reads the size back from the settings file the fixture gave to EditorSettings.
    open();
    EXPECT_EQ (editor->getUserScale(), 1.5f);
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 1.5f);

    // The host's scale multiplies the user's: 1.5 * 2 = 3, and a user scale of 1 then leaves 2.
    editor->setScaleFactor (2.0f);   // the host's screen scale comes on top
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 3.0f);
    editor->setUserScale (1.0f);
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 2.0f);
}

TEST_F (ProductWindow, DoubleSizeArtworkWhenScaledUp)
{
    // Rendered at 200 %, the background shows the double-size picture pixel for pixel, not
    // the plain one enlarged: look at the "LFO" caption, which no control covers.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    const auto hiRes = ArtworkImage::hiResOf (WobblorImages::background_png);
    ASSERT_EQ (hiRes.getWidth(), 1050);

    int differing = 0;
    // The 60 x 20 px region at x 660 to 719, y 30 to 49 is compared pixel by pixel, and any
    // difference counts.
    for (int y = 30; y < 50; ++y)
        for (int x = 660; x < 720; ++x)
            differing += image.getPixelAt (x, y) != hiRes.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
