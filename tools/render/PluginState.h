#pragma once

#include "PluginLoader.h"

// The plug-in's own state chunk (for Wobblor2: the bank of 16 programs), as the plug-in
// itself writes it, whichever format carries it. Each format wraps the chunk in its own
// container (an FXB-style header, VST3's component stream, an LV2 state string); these
// take that wrapping off and put it back on.
class PluginState
{
public:
    static juce::MemoryBlock get (juce::AudioPluginInstance&, PluginLoader::Format);

    // Throws RenderError if the format refuses the data.
    static void set (juce::AudioPluginInstance&, PluginLoader::Format, const juce::MemoryBlock& chunk);
};
