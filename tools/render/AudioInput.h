#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An audio source of a render: a file, read block by block, or a signal held in memory.
class AudioInput
{
public:
    // Opens a WAV, AIFF or FLAC file; `what` names it in errors ("input file"). Throws
    // RenderError if it is missing, unreadable or holds no audio.
    static AudioInput openFile (const juce::File& file, const std::string& what);
    static AudioInput ofSignal (juce::AudioBuffer<float> signal, const juce::String& description);

    // Fills `numChannels` channels of `buffer` from `firstChannel` with n samples from
    // `start`; a mono source goes to every channel, samples past the end are silence.
    void read (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, juce::int64 start, int n);

    double sampleRate = 0.0;
    juce::int64 length = 0;
    int channels = 0;
    juce::String description;

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> signal;
};
