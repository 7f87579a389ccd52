#pragma once

#include "Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

// The editor's look and feel: dark rounded pop-up menus with a bitmap tick, drop-down
// menus drawn from their own image strips, and no drop shadows anywhere. Installed on the
// drop-down menus and the wave view's context menu; every other widget draws itself.
class Layout : public juce::LookAndFeel_V1
{
public:
    Layout();

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    juce::Image tickImage;
    std::unique_ptr<ArtworkDrawable> tickDrawable;
};

}   // namespace wobblor
