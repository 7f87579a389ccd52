#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in input: bars of a stereo drum pattern in 4/4 (kick, snare, eighth-note
// hats) over a soft held chord, all centred, so that any movement between the speakers
// comes from the plug-in. Deterministic: the same arguments give the same samples.
class TestSignal
{
public:
    static juce::AudioBuffer<float> make (double sampleRate, double bpm, int bars);
};
