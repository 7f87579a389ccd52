// The editor's pictures: buttons in their fixed greys and the accent, the button column,
// pop-up menu items, the font sizes and the drop-down menus' frames and text colours.
#include "EditorFixture.h"
#include "editor/Button.h"
#include "editor/ButtonRow.h"
#include "editor/Font.h"
#include "editor/Layout.h"
#include "editor/Menu.h"
#include "editor/Palette.h"
#include "editor/EditorEventIds.h"
#include "engine/events/EventIds.h"

#include <WobblorImages.h>

#include <gtest/gtest.h>

using namespace wobblor;

namespace
{
// Opens Button's inherited constructor and clicked() to the tests; pixelIn samples one pixel of
// the button painted in a given state, by default (5, 5), which lies inside a 19 px icon.
struct TestButton : public Button
{
    using Button::Button;
    using Button::clicked;

    juce::Colour pixelIn (juce::Button::ButtonState state, int x = 5, int y = 5)
    {
        // The state is set before sampling so the painted picture is that state's; the button's
        // previous state is not put back afterwards.
        setState (state);
        return pixelOf (*this, x, y);
    }
};

struct Look : public ::testing::Test
{
    // Declared before editor so the probe is built first and outlives it, since BareEditor is
    // given it by reference.
    ProcessorProbe p;
    BareEditor editor { p };
};

TEST_F (Look, IconButtonPaintsItsMaskInTheFixedGreys)
{
    // The mask's own colour plays no part: each state is expected in a fixed grey, a8 when normal
    // and the lighter c9 for both over and down.
    const auto square = solidPng (19, 19, juce::Colours::red);   // its colour is ignored
    TestButton button (&editor, square.getData(), (int) square.getSize(), 0);
    EXPECT_EQ (button.getWidth(), 19);
    EXPECT_EQ (button.getHeight(), 19);

    EXPECT_EQ (button.pixelIn (juce::Button::buttonNormal), juce::Colour (0xffa8a8a8));
    EXPECT_EQ (button.pixelIn (juce::Button::buttonOver), juce::Colour (0xffc9c9c9));
    EXPECT_EQ (button.pixelIn (juce::Button::buttonDown), juce::Colour (0xffc9c9c9));

    // Where the icon is transparent the faint hover background shows.
    juce::Image ring (juce::Image::ARGB, 19, 19, true);
    ring.setPixelAt (0, 0, juce::Colours::white);
    const auto ringPng = pngOf (ring);
    TestButton hollow (&editor, ringPng.getData(), (int) ringPng.getSize(), 0);
    // iconPicture fills the mask with the first colour and the rest with the second; the ring sets
    // only (0, 0), so at (9, 9) the background colour comes through unchanged.
    EXPECT_EQ (Button::iconPicture (ring, juce::Colour (0xffc9c9c9), juce::Colour (0x1dffffff)).getPixelAt (9, 9),
               juce::Colour (0x1dffffff));
    // In the normal state the same transparent spot stays fully clear, so the faint background
    // belongs to the hover picture only.
    EXPECT_EQ (hollow.pixelIn (juce::Button::buttonNormal, 9, 9).getAlpha(), 0);
}

TEST_F (Look, FrameStripsGiveOnePicturePerState)
{
    // Three frames of 17 x 16, each a different colour: normal, over, pressed.
    juce::Image strip (juce::Image::ARGB, 17, 48, true);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    for (int k = 0; k < 3; ++k)
        strip.clear ({ 0, 16 * k, 17, 16 }, colours[k]);
    const auto png = pngOf (strip);

    // With 4 as the last argument the 48 px strip gives a 16 px high button, one frame each for
    // normal, over and down, read from top to bottom.
    TestButton button (&editor, png.getData(), (int) png.getSize(), 4);
    EXPECT_EQ (button.getHeight(), 16);
    EXPECT_EQ (button.pixelIn (juce::Button::buttonNormal), colours[0]);
    EXPECT_EQ (button.pixelIn (juce::Button::buttonOver), colours[1]);
    EXPECT_EQ (button.pixelIn (juce::Button::buttonDown), colours[2]);
}

TEST_F (Look, ToggleButtonFollowsItsEventsWithoutRunningCallbacks)
{
    const auto square = solidPng (19, 19);
    TestButton button (&editor, square.getData(), (int) square.getSize(), 1);
    int clicks = 0;
    // setCallbacks and the setters return the button, so the calls chain; from here the toggle is
    // driven only by the two event ids.
    button.setCallbacks ([&] { ++clicks; })->setOnEventId (kEventSnapOn)->setOffEventId (kEventSnapOff);

    editor.postAction (kEventSnapOn);
    // postAction only queues the event; the toggle state changes when the dispatcher delivers it.
    editor.dispatcher.deliverQueued();
    EXPECT_TRUE (button.getToggleState());
    // A toggled-on button paints its normal state in the accent colour, and goes back to the a8
    // grey once switched off.
    EXPECT_EQ (button.pixelIn (juce::Button::buttonNormal), Palette::colourAccent);

    editor.postAction (kEventSnapOff);
    editor.dispatcher.deliverQueued();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.pixelIn (juce::Button::buttonNormal), juce::Colour (0xffa8a8a8));
    // Neither event ran the click callback, though both changed the toggle.
    EXPECT_EQ (clicks, 0);
}

TEST_F (Look, ShiftClickRunsThePlainCallbackUnlessGivenItsOwn)
{
    const auto square = solidPng (19, 19);
    TestButton plain (&editor, square.getData(), (int) square.getSize(), 0);
    TestButton both (&editor, square.getData(), (int) square.getSize(), 0);
    std::vector<juce::String> runs;
    plain.setCallbacks ([&] { runs.push_back ("plain"); });
    both.setCallbacks ([&] { runs.push_back ("click"); }, [&] { runs.push_back ("shift"); });

    // plain has no shift callback, so a shift click falls back to its plain one; both uses its own
    // shift callback, and an empty modifier set runs its plain click, giving the order plain,
    // shift, click.
    plain.clicked (juce::ModifierKeys::shiftModifier);
    both.clicked (juce::ModifierKeys::shiftModifier);
    both.clicked ({});
    EXPECT_EQ (runs, (std::vector<juce::String> { "plain", "shift", "click" }));
}

TEST_F (Look, ButtonRowLeavesSmallGapsInGroupsAndLargeOnesBetween)
{
    const auto small = solidPng (19, 19), tall = solidPng (21, 24);
    ButtonRow row (&editor);
    row.addButton (true, small.getData(), (int) small.getSize(), "a", 0);
    row.addButton (false, small.getData(), (int) small.getSize(), "b", 0);
    auto* third = row.addButton (true, tall.getData(), (int) tall.getSize(), "c", 1);

    // Worked height: a is 19, a 4 px gap before b (added with false), b is 19, a 16 px gap before
    // c (added with true), then c's 24; the width is that of the widest button, 21.
    EXPECT_EQ (row.getHeight(), 19 + 4 + 19 + 16 + 24);
    EXPECT_EQ (row.getWidth(), 21);
    EXPECT_EQ (third->getY(), 19 + 4 + 19 + 16);
}

TEST (Fonts, SizeCodes)
{
    // Codes 2 and 3 share 13.8; codes 6, 7 and -1 all give the same 10.0 as code 0.
    const std::pair<int, float> cases[] = { { 0, 10.0f }, { 1, 11.4f }, { 2, 13.8f }, { 3, 13.8f }, { 4, 14.8f },
                                            { 5, 12.8f }, { 6, 10.0f }, { 7, 10.0f }, { -1, 10.0f } };
    for (auto [code, height] : cases)
        EXPECT_FLOAT_EQ (Font (code).getHeight(), height) << "size code " << code;
}

TEST (Fonts, TheSameFaceOnEveryMachine)
{
    // Without Verdana the embedded face is used, never the system's fallback.
    const Font font (1);
    // Only checked where Verdana is missing; elsewhere the test passes without an expectation.
    if (! Font::systemHasVerdana())
        EXPECT_EQ (font.get().getTypefacePtr(), Font::embeddedFallback (0));
}

TEST (PopupMenuItems, SizesAndSeparators)
{
    Layout layout;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    layout.getIdealPopupMenuItemSize ("Band Pass", false, -1, w1, h1);
    layout.getIdealPopupMenuItemSize ("Band Notch", false, -1, w2, h2);
    int w3 = 0, h3 = 0;
    // Asking with a standard item height of 20 instead of -1 raises the extra room beside the text
    // from 11 to 32 px, a difference of 21.
    layout.getIdealPopupMenuItemSize ("Band Pass", false, 20, w3, h3);
    EXPECT_EQ (h1, 18);
    EXPECT_EQ (w3 - w1, 32 - 11) << "a standard item height asks for 32 px, none for 11";

    const juce::Font f = layout.getPopupMenuFont();
    // The plain width is the text's width rounded up plus the 11 px of an item without a standard
    // height.
    const int plainWidth = (int) std::ceil (f.getStringWidthFloat ("Band Notch")) + 11;
    EXPECT_EQ (w2, plainWidth + 32) << "a notch item is 32 px wider";

    int sw = 0, sh = 0;
    // A separator, given no text, asks for a height of 3.
    layout.getIdealPopupMenuItemSize ({}, true, -1, sw, sh);
    EXPECT_EQ (sh, 3);

    juce::Image image (juce::Image::ARGB, 40, 3, true);
    {
        juce::Graphics g (image);
        // Draws a separator into an image exactly its size: expected is a one-pixel line on the
        // middle row only, with the top and bottom rows left clear.
        layout.drawPopupMenuItem (g, { 0, 0, 40, 3 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_EQ (image.getPixelAt (0, 1).getAlpha(), 0) << "inset one pixel";
    // Premultiplied storage rounds a channel by at most one.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
            && std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
    };
    // Pixels 1 and 38 are the line's two ends; columns 0 and 39 stay clear, giving the one-pixel
    // inset on both sides.
    EXPECT_TRUE (near (image.getPixelAt (1, 1), juce::Colour (0xe6737373)));
    EXPECT_TRUE (near (image.getPixelAt (38, 1), juce::Colour (0xe6737373)));
    EXPECT_EQ (image.getPixelAt (39, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 2).getAlpha(), 0);
}

TEST_F (Look, MenuTextColourFollowsItsEnabledState)
{
    Menu menu (&editor, ParameterTable::kSpeedType, WobblorImages::menu_wide_png, WobblorImages::menu_wide_pngSize, 4);
    // The editor's layout supplies the colours here; it is unset again at the end so the menu does
    // not keep pointing at it.
    menu.setLookAndFeel (&editor.getLayout());
    menu.addItem ("Beat Synced");
    menu.stepChanged (0);

    menu.setEnabled (false);
    // The menu is painted before each read, and the text colour is expected to match the enabled
    // state each time: the disabled colour when off, the normal text colour when back on.
    pixelOf (menu, 0, 0);
    EXPECT_EQ (menu.findColour (juce::ComboBox::textColourId), Palette::colourDisabled);
    menu.setEnabled (true);
    pixelOf (menu, 0, 0);
    EXPECT_EQ (menu.findColour (juce::ComboBox::textColourId), Palette::colourText);
    menu.setLookAndFeel (nullptr);
}
} // namespace
