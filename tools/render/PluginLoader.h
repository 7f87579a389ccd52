#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a VST 2 library, a VST3 bundle or an LV2 bundle through JUCE's plug-in hosting,
// the way a host does. The format follows from the path.
class PluginLoader
{
public:
    enum class Format { vst2, vst3, lv2 };

    PluginLoader();
    ~PluginLoader();

    // Finds the plug-in at `path` and remembers it; throws RenderError if there is none.
    void open (const juce::File& path);

    // A new instance of the opened plug-in; throws RenderError if it cannot be created.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

    Format getFormat() const noexcept                       { return format; }
    const juce::File& getPath() const noexcept              { return path; }
    const juce::PluginDescription& getDescription() const   { return description; }
    juce::String getFormatName() const;

    // The plug-in's own name (a VST 2 description is named after its file).
    juce::String getName() const;

    // What a path is, judged by its name and layout: a .so (VST 2), a .vst3 bundle or an
    // .lv2 bundle, also when the path points at the library inside a bundle. Returns
    // false if it is none of these.
    static bool detectFormat (const juce::File& path, Format& format, juce::File& bundleOrLibrary);

private:
    juce::String findLv2Plugin (const juce::File& bundle);

    juce::AudioPluginFormatManager manager;
    juce::AudioPluginFormat* lv2Format = nullptr;
    juce::File lv2SearchFolder;
    juce::PluginDescription description;
    juce::File path;
    Format format = Format::vst2;
};
