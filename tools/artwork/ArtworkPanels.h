#pragma once

#include "ArtworkCanvas.h"

#include <vector>

namespace artwork
{

// The editor background and the about screen, both 525 x 633.
std::vector<Sheet> panelSheets();

// A picture cut out of a larger one, so that it lies exactly over its spot.
struct Cutout
{
    juce::String name;
    juce::Rectangle<int> whole, area;
    std::function<void (juce::Graphics&)> paintWhole;
};

// The lit logos, shown over the background's logos while the mouse is over them.
std::vector<Cutout> logoCutouts();

} // namespace artwork
