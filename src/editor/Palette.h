#pragma once

#include <juce_graphics/juce_graphics.h>

namespace wobblor
{

// The five colours every widget of the editor draws its text and highlights in.
namespace Palette
{
    const juce::Colour colourText { 0xfff5f5f5 };         // enabled widgets' text, frame lines
    const juce::Colour colourDisabled { 0xff5a5a5a };     // disabled widgets' text
    const juce::Colour colourValue { 0xffdcdcdc };        // read-outs, tips, menu items
    const juce::Colour colourAccentDark { 0xff9f632b };   // a disabled widget's highlight, menu headers
    const juce::Colour colourAccent { 0xffec7811 };       // hover highlight, menu selection
}

}   // namespace wobblor
