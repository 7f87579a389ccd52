/*
 * Opens an audio file through a JUCE reader, or wraps a buffer held in memory, and hands out
 * either one block by block. openFile checks the file step by step and throws RenderError, naming
 * the file with the caller's `what`, at the first failure. ofSignal only records the buffer's size
 * and description. read zero-fills the target channels, then copies whatever part of the request
 * lies before the source's end. For a file, read decodes just that span into the private `signal`
 * buffer, used as scratch, so a file-backed input never holds the whole file.
 */
#include "AudioInput.h"
#include "RenderError.h"

AudioInput AudioInput::openFile (const juce::File& file, const std::string& what)
{
    AudioInput input;

    if (! file.existsAsFile())
        throw RenderError (what + " not found: " + file.getFullPathName().toStdString());

    if (! file.hasReadAccess())
        throw RenderError ("cannot read " + what + " " + file.getFullPathName().toStdString() + ": permission denied");

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    // WAV is registered as the default format. The reader returned is owned by `input`, and null
    // means none of the three formats accepted the file.
    input.reader.reset (formats.createReaderFor (file));

    if (input.reader == nullptr)
        throw RenderError ("cannot read " + what + " " + file.getFullPathName().toStdString()
                           + ": not a WAV, AIFF or FLAC file, or damaged");

    input.sampleRate = input.reader->sampleRate;
    input.length = input.reader->lengthInSamples;
    input.channels = (int) input.reader->numChannels;

    // Rates under 1000 Hz count as holding no audio, as do zero channels or zero length.
    if (input.channels < 1 || input.sampleRate < 1000.0 || input.length <= 0)
        throw RenderError (what + " " + file.getFullPathName().toStdString() + " holds no audio");

    input.description =
        file.getFileName() + " (" + juce::String (input.channels) + " channel" + (input.channels == 1 ? "" : "s") + ")";
    return input;
}

AudioInput AudioInput::ofSignal (juce::AudioBuffer<float> s, const juce::String& description)
{
    AudioInput input;
    input.signal = std::move (s);
    input.length = input.signal.getNumSamples();
    input.channels = input.signal.getNumChannels();
    input.description = description;
    return input;
}

void AudioInput::read (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, juce::int64 start, int n)
{
    if (numChannels <= 0 || n <= 0)
        return;

    // Past the end (the tail that brings out a plug-in's latency): silence.
    const int available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - start);

    // Every target channel is cleared first, so samples from `available` up to n stay silent.
    for (int c = firstChannel; c < firstChannel + numChannels; ++c)
        buffer.clear (c, 0, n);

    if (available == 0)
        return;

    const juce::AudioBuffer<float>* source = &signal;
    int offset = (int) start;

    if (reader != nullptr)
    {
        // A file is decoded only for the span asked for, into `signal` sized `channels` by
        // `available`, reusing its memory when it is large enough. The copy then starts at offset
        // 0.
        signal.setSize (channels, available, false, false, true);
        reader->read (&signal, 0, available, start, true, true);
        offset = 0;
    }

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (firstChannel + c, 0, *source, juce::jmin (c, channels - 1), offset, available);
}
