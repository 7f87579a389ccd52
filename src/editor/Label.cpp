/*
 * Sets up a label in the editor's typeface at the given size code, with its text anchored
 * bottom-left, no border and no sideways squeezing.
 */
#include "Label.h"
#include "Font.h"

namespace wobblor
{

Label::Label (int sizeCode, const juce::String& text)
    : juce::Label ({}, text)
{
    setFont (Font (sizeCode));
    setJustificationType (juce::Justification::bottomLeft);
    setMinimumHorizontalScale (1.0f);
    setBorderSize (juce::BorderSize<int> (0));
}

}   // namespace wobblor
