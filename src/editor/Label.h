#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

// A text in the editor's typeface at one of its size codes. Owners colour it themselves,
// so it ignores being enabled or disabled.
class Label : public juce::Label
{
public:
    Label (int sizeCode, const juce::String& text);

    void setTextColour (juce::Colour colour) { setColour (juce::Label::textColourId, colour); }
    void enablementChanged() override {}
};

}   // namespace wobblor
