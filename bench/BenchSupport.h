#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The same deterministic noise for every benchmark, so results compare across runs.
inline void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}
