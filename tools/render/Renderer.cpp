/*
 * Renders through plug-in instances offline, the way a host would. `prepare` sets a stereo main
 * layout and, if asked, turns on the side-chain bus. It then switches the instance to offline,
 * attaches the shared play head, prepares it and runs `settle`, which feeds a few empty blocks
 * with the transport stopped. `settleLatency` pumps the message loop and settles the instance
 * until a latency shows up, preparing it again when needed. `render` then walks the input block by
 * block, giving the main instance and an optional probe the same position and notes, and passes
 * each writer only the samples that line up with the input.
 */
#include "Renderer.h"
#include "RenderError.h"

Renderer::Renderer (Settings s, const NoteSchedule& n)
    : settings (s), notes (n), playHead (s.sampleRate, s.bpm)
{
}

void Renderer::prepare (juce::AudioPluginInstance& instance, bool sideChain)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    // The layout is only touched when the main bus is not already two in and two out; whether the
    // plug-in accepts it is not checked here.
    if (instance.getMainBusNumInputChannels() != 2 || instance.getMainBusNumOutputChannels() != 2)
    {
        auto layout = instance.getBusesLayout();

        if (layout.inputBuses.size() > 0)
            layout.inputBuses.getReference (0) = stereo;

        if (layout.outputBuses.size() > 0)
            layout.outputBuses.getReference (0) = stereo;

        instance.setBusesLayout (layout);   // a plug-in that refuses keeps its own
    }

    if (sideChain)
    {
        auto layout = instance.getBusesLayout();

        // The side-chain is taken to be the second input bus, so fewer than two input buses means
        // there is none to turn on.
        if (layout.inputBuses.size() < 2)
            throw RenderError ("the plug-in has no side-chain input (a second input bus); the VST 2 build of Wobblor2 "
                               "has none: use --format vst3 or lv2");

        layout.inputBuses.getReference (1) = stereo;

        // Stereo is tried first and mono second; only when both are refused does this throw.
        if (! instance.setBusesLayout (layout))
        {
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();

            if (! instance.setBusesLayout (layout))
                throw RenderError ("the plug-in refuses to turn on its side-chain input");
        }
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
    // A buffer with zero samples but enough channels (at least one) carries no audio, yet each
    // call lets the plug-in pick up pending changes.
    juce::AudioBuffer<float> empty (channels, 0);
    juce::MidiBuffer midi;

    // Parked at sample 0 and stopped, so these blocks never count as playing time.
    playHead.setPosition (0, false);

    for (int i = 0; i < kSettleBlocks; ++i)
        instance.processBlock (empty, midi);
}

int Renderer::settleLatency (juce::AudioPluginInstance& instance, bool mayHaveChanged)
{
    // Formats pass a latency on from the plug-in's idle tick, a message or the next block.
    auto listen = [&] {
        for (int i = 0; i < 4; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            settle (instance);
        }
    };

    listen();

    // The instance is only restarted when the setting may have changed or a latency has already
    // been reported.
    if (! mayHaveChanged && instance.getLatencySamples() <= 0)
        return 0;

    // A new start, as hosts make when a latency changes: JUCE's VST3 host reads it only
    // then. (No audio before it: a free-running wave would start elsewhere.)
    instance.releaseResources();
    instance.prepareToPlay (settings.sampleRate, settings.blockSize);
    listen();
    // A negative report is taken as no latency.
    return juce::jmax (0, instance.getLatencySamples());
}

void Renderer::render (const Instance& main, const Instance& probe, juce::int64 length, ProgressBar& progress)
{
    auto& plugin = *main.plugin;
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> buffer (channels, settings.blockSize);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> probeBuffer;
    juce::MidiBuffer probeMidi;

    if (probe.plugin != nullptr)
        probeBuffer.setSize (juce::jmax (probe.plugin->getTotalNumInputChannels(),
                                         probe.plugin->getTotalNumOutputChannels(), 1),
                             settings.blockSize);

    // Rendering runs past the end by the larger latency of the two instances, so each can drop its
    // delay and still deliver `length` samples. Example: length 1000, main latency 64, probe
    // latency 0 gives 1064 samples rendered.
    const juce::int64 total = length + juce::jmax (0, main.latency, probe.plugin != nullptr ? probe.latency : 0);

    // The part of a block at `position` that lines up with the input once the
    // instance's delay is taken off.
    const auto keep =
        [&] (const Instance& instance, const juce::AudioBuffer<float>& processed, juce::int64 position, int n) {
        // Example with length 1000 and latency 64: the block at 0 with n 512 keeps offsets
        // 64..511. The last block, at 1024 with n 40, keeps all 40. For the probe with latency 0,
        // that last block has end 1000 − 1024, clamped to 0, so nothing is written.
        const auto first = juce::jlimit ((juce::int64) 0, (juce::int64) n, (juce::int64) instance.latency - position);
        const auto end = juce::jlimit ((juce::int64) 0, (juce::int64) n, length + instance.latency - position);

        if (end > first)
            instance.write (processed, (int) first, (int) (end - first));
    };

    for (juce::int64 position = 0; position < total; position += settings.blockSize)
    {
        // Only the last block can be shorter than the block size.
        const int n = (int) juce::jmin ((juce::int64) settings.blockSize, total - position);

        // A buffer of exactly n samples: the block size the plug-in is told is n.
        buffer.setSize (channels, n, false, false, true);
        // Cleared first, so any channel the reader does not fill is silent.
        buffer.clear();
        main.read (buffer, position, n);

        notes.fill (midi, position, n);
        // The transport is moved to this block's start before processing, so the plug-in sees
        // where the block begins.
        playHead.setPosition (position, true);
        plugin.processBlock (buffer, midi);
        keep (main, buffer, position, n);

        if (probe.plugin != nullptr)
        {
            probeBuffer.setSize (probeBuffer.getNumChannels(), n, false, false, true);
            probeBuffer.clear();

            // A constant 1.0 on each main input channel makes the probe's output the gain it
            // applies to each channel.
            for (int c = 0; c < probe.plugin->getMainBusNumInputChannels(); ++c)
                juce::FloatVectorOperations::fill (probeBuffer.getWritePointer (c), 1.0f, n);

            if (probe.read)
                probe.read (probeBuffer, position, n);

            // The probe gets its own MIDI buffer but the same schedule, so both instances hear the
            // same notes.
            notes.fill (probeMidi, position, n);
            probe.plugin->processBlock (probeBuffer, probeMidi);
            keep (probe, probeBuffer, position, n);
        }

        // Progress is capped at `length`, because the samples past it only pad out the latency.
        progress.update (juce::jmin (length, position + n));
    }

    progress.finish();
}
