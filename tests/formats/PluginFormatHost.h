#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

enum class PluginFormatKind { vst2, vst3, lv2 };

// Loads the built VST 2 library, VST3 bundle and LV2 bundle of this tree through JUCE's
// own hosting classes, as a JUCE-based host (or any host, for the calls that matter) does.
class PluginFormatHost
{
public:
    PluginFormatHost();

    static const char* nameOf (PluginFormatKind kind);
    static juce::File vst2File();
    static juce::File vst3Bundle();
    static juce::File lv2Bundle();
    static juce::String lv2Uri();

    // The description the format reports, or an empty one (and a reason in `error`).
    juce::PluginDescription describe (PluginFormatKind kind, juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> create (PluginFormatKind kind, double sampleRate,
                                                       int blockSize, juce::String& error);

private:
    juce::AudioPluginFormat* formatFor (PluginFormatKind kind);

    juce::AudioPluginFormatManager formats;
};

// A host transport the test sets.
struct TestPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override;

    double bpm = 120.0;
    double sampleRate = 48000.0;
    juce::int64 samplePosition = 0;
    bool playing = true;
};

// Plays `blocks` blocks of a fixed two-tone signal through a prepared instance, with the
// transport moving on after each block; returns both channels of every block, in order.
std::vector<float> renderTestSignal (juce::AudioPluginInstance& plugin, TestPlayHead& head,
                                     int blocks, int blockSize);

// The same after a warm-up of a few blocks, from the song's start. After a program change
// the wave tables are rebuilt over the first blocks, and the plug-in's idle timer may do
// that part earlier on its own thread; a warm-up makes every instance play settled tables.
std::vector<float> renderSettled (juce::AudioPluginInstance& plugin, TestPlayHead& head,
                                  int blocks, int blockSize);
