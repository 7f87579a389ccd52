/*
 * Gives the editor's pop-up and drop-down menus their look: a translucent dark rounded panel, thin
 * separator lines, a bitmap tick in the icon column and the editor's typeface. Item sizes are
 * computed here, with extra width for notch entries. Combo boxes that are Menus get their
 * background from the menu's image strip at its current frame. Combo box text sits in a fixed
 * inset, and its colour follows the enabled state on every repaint.
 */
#include "Layout.h"
#include "Font.h"
#include "Menu.h"
#include "Palette.h"

#include <WobblorImages.h>

namespace wobblor
{

Layout::Layout()
{
    // The menu's background colour is transparent; the visible panel comes from
    // drawPopupMenuBackground instead.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::headerTextColourId, Palette::colourAccentDark);
    setColour (juce::PopupMenu::textColourId, Palette::colourValue);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::colourAccent.withAlpha (0.8f));

    tickImage = ArtworkImage::load (WobblorImages::tick_png, WobblorImages::tick_pngSize);
    // Ticked items hand this drawable to the base item painter as their icon.
    tickDrawable = std::make_unique<ArtworkDrawable> (tickImage, ArtworkImage::hiResOf (WobblorImages::tick_png));
}

std::unique_ptr<juce::DropShadower> Layout::createDropShadowerForComponent (juce::Component&)
{
    return {};
}

void Layout::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Three layers, all with 5 px corners: a translucent dark fill, a thick darker stroke 1 px
    // further in, and a thin light outline on the outer edge.
    const auto w = (float) width, h = (float) height;
    g.setColour (juce::Colour (0xe6111111));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f);
    g.setColour (juce::Colour (0xcc0a0a0a));
    g.drawRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 5.0f, 4.0f);
    g.setColour (Palette::colourText.withAlpha (0.9f));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f, 0.5f);
}

void Layout::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Items 2 px wide or narrower get no line; otherwise a 1 px line is drawn one pixel in
        // from the top and left.
        if (area.getWidth() - 2 > 0)
        {
            g.setColour (juce::Colour (0xe6737373));
            g.fillRect (juce::Rectangle<float> ((float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                                                (float) area.getWidth() - 2.0f, 1.0f));
        }
        return;
    }

    // The bitmap tick sits in the icon column instead of JUCE's vector tick.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, false, isActive, isHighlighted, false, hasSubMenu, text,
                                             shortcutKeyText, isTicked ? tickDrawable.get() : nullptr, textColour);
}

juce::Font Layout::getPopupMenuFont()
{
    return Font (2);
}

void Layout::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        juce::LookAndFeel_V2::getIdealPopupMenuItemSize (text, true, standardMenuItemHeight, idealWidth, idealHeight);
        // The base class computes the width; separators are then forced to 3 px high, which leaves
        // room for the line at y + 1.
        idealHeight = 3;
        return;
    }

    const juce::Font font = getPopupMenuFont();
    // Width is the text width rounded up plus a margin: 11 px when the caller passes -1 as the
    // standard height, otherwise 32. A text 50.3 px wide gives 51 + 32 = 83, or 115 if it contains
    // Notch.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + (standardMenuItemHeight == -1 ? 11 : 32);

    // Items that name a notch filter carry a wider hint after the name.
    if (text.contains ("Notch"))
        idealWidth += 32;

    // For example, a 14 px font gives round(18.2) = 18 px items.
    idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
}

void Layout::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // Only Menu boxes get a background here, taken from their strip at the current frame offset;
    // other combo boxes get none.
    if (auto* menu = dynamic_cast<Menu*> (&box))
    {
        menu->getStrip().draw (g, box.getLocalBounds(), { 0, menu->getFrameOffset(), box.getWidth(), box.getHeight() });
    }

    // The text colour is reset on every paint so that it follows the enabled state.
    box.setColour (juce::ComboBox::textColourId,
                   box.isEnabled() ? Palette::colourText : Palette::colourDisabled);
}

void Layout::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 1 px in from the top, bottom and left, and stops 3 px short of the right
    // edge.
    label.setBounds (1, 1, box.getWidth() - 4, box.getHeight() - 2);
    label.setFont (Font (1));

    // Repaints only when the scale actually changes, so a layout pass that finds it already at 1.0
    // causes no redraw.
    if (label.getMinimumHorizontalScale() != 1.0f)
    {
        label.setMinimumHorizontalScale (1.0f);
        label.repaint();
    }
}

}   // namespace wobblor
