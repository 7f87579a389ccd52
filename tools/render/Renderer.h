#pragma once

#include "NoteSchedule.h"
#include "ProgressBar.h"
#include "RenderPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Runs plug-in instances offline, block by block, under one transport and one list of
// notes, the way a host renders a track.
class Renderer
{
public:
    struct Settings
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        double bpm = 120.0;
    };

    Renderer (Settings, const NoteSchedule&);

    // Makes an instance ready: offline processing, this transport, stereo if it can be,
    // with its second input bus (the side-chain) on if asked, prepared for the sample rate
    // and block size. Throws RenderError if the plug-in has no side-chain to turn on.
    void prepare (juce::AudioPluginInstance&, bool sideChain = false);

    // The latency the instance reports for its setting, once the host has heard of it
    // (formats pass it on from the message loop, with a block or as audio is prepared).
    // With latency, or when the setting may have changed it, the instance is prepared
    // again, as hosts do when a latency changes.
    int settleLatency (juce::AudioPluginInstance&, bool mayHaveChanged);

    // Lets an instance take in what it was just given. Every format but VST 2 passes
    // parameter and program changes to the plug-in with the next block, and Wobblor2
    // rebuilds a changed wave over two blocks; a few empty blocks (transport stopped at
    // the start) see all of that done before the first sample is rendered.
    void settle (juce::AudioPluginInstance&);

    // Fills the plug-in's input channels of a cleared buffer with n samples from `start`.
    using Reader = std::function<void (juce::AudioBuffer<float>&, juce::int64 start, int n)>;
    // Takes n samples of a processed buffer from `offset`.
    using Writer = std::function<void (const juce::AudioBuffer<float>&, int offset, int n)>;

    struct Instance
    {
        juce::AudioPluginInstance* plugin = nullptr;
        Reader read;   // the probe's may be empty: nothing more on its inputs
        Writer write;
        int latency = 0;
    };

    // Renders `length` samples through `main`; when `probe` has a plug-in, a constant 1.0 on
    // its main input goes through it in step (its output is then the gain of each
    // channel), and its reader may add to its other inputs. Each output is compensated
    // for its instance's latency: the first `latency` samples are dropped and as many
    // are rendered after the end, so it lines up with the input and is as long.
    void render (const Instance& main, const Instance& probe, juce::int64 length, ProgressBar& progress);

    RenderPlayHead& getPlayHead() noexcept { return playHead; }

    static constexpr int kSettleBlocks = 3;

private:
    Settings settings;
    const NoteSchedule& notes;
    RenderPlayHead playHead;
};
