/*
 * Builds the test host: a format manager holding JUCE's VST, VST3 and LV2 formats, which finds the
 * built binaries from compile-time paths, describes each format's plug-in and creates a prepared
 * instance of it. describe turns a format kind into a file path, bundle path or URI and accepts
 * exactly one match; create builds on that. TestPlayHead reports whatever position the test sets,
 * and the render helpers push a two-tone signal through an instance while moving that play head
 * on.
 */
#include "PluginFormatHost.h"

#include <cmath>

PluginFormatHost::PluginFormatHost()
{
    formats.addFormat (new juce::VSTPluginFormat());
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());

    // The LV2 world then holds this tree's bundle (the folder replaces the default paths).
    formatFor (PluginFormatKind::lv2)->searchPathsForPlugins (juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()),
                                                               false, false);
}

const char* PluginFormatHost::nameOf (PluginFormatKind kind)
{
    switch (kind)
    {
        case PluginFormatKind::vst2: return "VST2";
        case PluginFormatKind::vst3: return "VST3";
        case PluginFormatKind::lv2:  return "LV2";
    }

    return "?";
}

juce::File PluginFormatHost::vst2File()   { return juce::File (WOBBLOR_VST2_PATH); }
// Wobblor2.vst3/Contents/x86_64-linux/Wobblor2.so and Wobblor2.lv2/libWobblor2.so.
juce::File PluginFormatHost::vst3Bundle()
{
    return juce::File (WOBBLOR_VST3_LIBRARY).getParentDirectory().getParentDirectory().getParentDirectory();
}
juce::File PluginFormatHost::lv2Bundle()
{
    return juce::File (WOBBLOR_LV2_LIBRARY).getParentDirectory();
}
juce::String PluginFormatHost::lv2Uri()   { return WOBBLOR_LV2_URI; }

juce::AudioPluginFormat* PluginFormatHost::formatFor (PluginFormatKind kind)
{
    // The VST 2 kind matches the format whose name is "VST". The result is null if no registered
    // format has the wanted name.
    const juce::String wanted = kind == PluginFormatKind::vst2 ? "VST"
                              : kind == PluginFormatKind::vst3 ? "VST3" : "LV2";

    for (auto* format : formats.getFormats())
        if (format->getName() == wanted)
            return format;

    return nullptr;
}

juce::PluginDescription PluginFormatHost::describe (PluginFormatKind kind, juce::String& error)
{
    auto* format = formatFor (kind);
    // VST 2 and VST3 are looked up by file or bundle path. LV2 is looked up by URI, which resolves
    // only because the constructor set the search path to the bundle's folder.
    const auto identifier = kind == PluginFormatKind::vst2 ? vst2File().getFullPathName()
                          : kind == PluginFormatKind::vst3 ? vst3Bundle().getFullPathName()
                                                           : lv2Uri();
    juce::OwnedArray<juce::PluginDescription> found;

    if (format != nullptr)
        format->findAllTypesForFile (found, identifier);

    // Zero matches and several matches both fail, with a message such as "LV2: 0 plug-ins found in
    // <uri>".
    if (found.size() != 1)
    {
        error = juce::String (nameOf (kind)) + ": " + juce::String (found.size()) + " plug-ins found in " + identifier;
        return {};
    }

    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> PluginFormatHost::create (PluginFormatKind kind, double sampleRate,
                                                                     int blockSize, juce::String& error)
{
    const auto description = describe (kind, error);

    // Failure is detected through `error`, so the caller must pass an empty string; any text
    // already in it makes create return null.
    if (error.isNotEmpty())
        return {};

    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        // The instance comes back prepared, so callers can call processBlock straight away.
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (playing);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds ((double) samplePosition / sampleRate);
    // Quarter notes are seconds times bpm / 60. For example, 96000 samples at 48 kHz and 97 bpm
    // give 2 s, which is about 3.23 beats. The bar start is always reported as 0.
    info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setBarCount (0);
    return info;
}

std::vector<float> renderTestSignal (juce::AudioPluginInstance& plugin, TestPlayHead& head, int blocks, int blockSize)
{
    std::vector<float> out;
    out.reserve ((size_t) (blocks * blockSize * 2));
    juce::AudioBuffer<float> buffer (2, blockSize);
    plugin.setPlayHead (&head);

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The signal is a function of the play head's sample position, so it continues across
            // calls and follows any locate.
            const double t = (double) (head.samplePosition + i) / head.sampleRate;
            buffer.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
            buffer.setSample (1, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)));
        }

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);

        // Each block is stored as its left samples followed by its right samples, so block b
        // begins at index b * 2 * blockSize.
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);

        head.samplePosition += blockSize;
    }

    return out;
}

std::vector<float> renderSettled (juce::AudioPluginInstance& plugin, TestPlayHead& head, int blocks, int blockSize)
{
    // The four warm-up blocks are rendered whatever `blocks` is, and their output is discarded.
    // Rewinding afterwards makes the measured render start at sample 0.
    renderTestSignal (plugin, head, 4, blockSize);
    head.samplePosition = 0;
    return renderTestSignal (plugin, head, blocks, blockSize);
}
