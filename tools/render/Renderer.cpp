#include "Renderer.h"

Renderer::Renderer (Settings s, const NoteSchedule& n)
    : settings (s), notes (n), playHead (s.sampleRate, s.bpm)
{
}

void Renderer::prepare (juce::AudioPluginInstance& instance)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (instance.getMainBusNumInputChannels() != 2 || instance.getMainBusNumOutputChannels() != 2)
    {
        auto layout = instance.getBusesLayout();

        if (layout.inputBuses.size() > 0)
            layout.inputBuses.getReference (0) = stereo;

        if (layout.outputBuses.size() > 0)
            layout.outputBuses.getReference (0) = stereo;

        instance.setBusesLayout (layout);   // a plug-in that refuses keeps its own
    }

    // Offline before prepare: formats hand this over while preparing.
    instance.setNonRealtime (true);
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (settings.sampleRate, settings.blockSize);
    settle (instance);
}

void Renderer::settle (juce::AudioPluginInstance& instance)
{
    const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> empty (channels, 0);
    juce::MidiBuffer midi;

    playHead.setPosition (0, false);

    for (int i = 0; i < kSettleBlocks; ++i)
        instance.processBlock (empty, midi);
}

void Renderer::render (juce::AudioPluginInstance& main, juce::AudioPluginInstance* probe, juce::int64 length,
                       const Reader& read, const Writer& writeMain, const Writer& writeProbe, ProgressBar& progress)
{
    const int channels = juce::jmax (main.getTotalNumInputChannels(), main.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> buffer (channels, settings.blockSize);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> probeBuffer;
    juce::MidiBuffer probeMidi;

    if (probe != nullptr)
        probeBuffer.setSize (juce::jmax (probe->getTotalNumInputChannels(), probe->getTotalNumOutputChannels(), 1),
                             settings.blockSize);

    for (juce::int64 position = 0; position < length; position += settings.blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) settings.blockSize, length - position);

        // A buffer of exactly n samples: the block size the plug-in is told is n.
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        read (buffer, position, n);

        notes.fill (midi, position, n);
        playHead.setPosition (position, true);
        main.processBlock (buffer, midi);
        writeMain (buffer, n);

        if (probe != nullptr)
        {
            probeBuffer.setSize (probeBuffer.getNumChannels(), n, false, false, true);
            probeBuffer.clear();

            for (int c = 0; c < probe->getTotalNumInputChannels(); ++c)
                juce::FloatVectorOperations::fill (probeBuffer.getWritePointer (c), 1.0f, n);

            notes.fill (probeMidi, position, n);
            probe->processBlock (probeBuffer, probeMidi);
            writeProbe (probeBuffer, n);
        }

        progress.update (position + n);
    }

    progress.finish();
}
