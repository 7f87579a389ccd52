#pragma once

#include <juce_core/juce_core.h>

// Draws every bitmap of the editor into folder, each at its own size and again at twice
// the size (named with "_2x" before ".png"). The output is the same, byte for byte, on
// every run.
juce::Result writeAllArtwork (const juce::File& folder);
