#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace wobblor
{

// Rebuilds the tables of the waves whose points changed.
class WaveTableBuilder
{
public:
    virtual ~WaveTableBuilder() = default;

    // A wave point parameter moved: its wave needs new tables.
    virtual void waveParameterChanged (int index) = 0;
    // Audio thread, before the block's slices: one step of the rebuilds that wait.
    virtual void prepareBlock (juce::AudioBuffer<float>&) = 0;
};

}   // namespace wobblor
