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
    // prepared for the sample rate and block size.
    void prepare (juce::AudioPluginInstance&);

    // Lets an instance take in what it was just given. Every format but VST 2 passes
    // parameter and program changes to the plug-in with the next block, and Wobblor2
    // rebuilds a changed wave over two blocks; a few empty blocks (transport stopped at
    // the start) see all of that done before the first sample is rendered.
    void settle (juce::AudioPluginInstance&);

    // Fills the plug-in's input channels of a cleared buffer with n samples from `start`.
    using Reader = std::function<void (juce::AudioBuffer<float>&, juce::int64 start, int n)>;
    // Takes the first n samples of a processed buffer.
    using Writer = std::function<void (const juce::AudioBuffer<float>&, int n)>;

    // Renders `length` samples through `main`; when `probe` is given, a constant 1.0 on
    // every input goes through it in step (its output is then the gain of each channel).
    void render (juce::AudioPluginInstance& main, juce::AudioPluginInstance* probe, juce::int64 length,
                 const Reader& read, const Writer& writeMain, const Writer& writeProbe, ProgressBar& progress);

    RenderPlayHead& getPlayHead() noexcept { return playHead; }

    static constexpr int kSettleBlocks = 3;

private:
    Settings settings;
    const NoteSchedule& notes;
    RenderPlayHead playHead;
};
