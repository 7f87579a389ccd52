#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

const char* const kProgramNames[kPrograms] = {
    "Left to Right", "Left to Right 2", "Hard Left", "Ryhthm", "Fast to Slow", "Swoosh",
    "Left to Right Shy", "Slow Walker", "Opponents", "I am Right", "Tonal Destruction",
    "Tonal Destruction 2", "Tonal Destruction 3", "Saw Destruction", "Shrill", "Init"
};

juce::String idOf (juce::AudioProcessorParameter* p)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        return hosted->getParameterID();

    return {};
}

// The plug-in's index behind a parameter ID the host shows, or -1 for the parameters a
// format adds (VST3: bypass, program and MIDI-controller stand-ins; JUCE's LV2 host: the
// "enabled" and "free wheeling" ports). VST 2 and VST3 IDs are the indices; JUCE's LV2
// host prefixes the parameter IRI, which ends in "p" and the index.
int indexOfId (const juce::String& id, PluginFormatKind kind)
{
    auto number = id;

    if (kind == PluginFormatKind::lv2)
    {
        const auto prefix = "des:" + PluginFormatHost::lv2Uri() + ":p";
        if (! id.startsWith (prefix))
            return -1;
        number = id.substring (prefix.length());
    }

    if (number.isEmpty() || ! number.containsOnly ("0123456789") || number.length() > 6)
        return -1;

    const int index = number.getIntValue();
    return index < kParameters ? index : -1;
}

// The plug-in's own parameters by their index. (JUCE's LV2 host lists them in the order
// of their IRIs: p0, p1, p10, p100, ...)
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin, PluginFormatKind kind)
{
    std::vector<juce::AudioProcessorParameter*> own ((size_t) kParameters, nullptr);
    int found = 0;

    for (auto* p : plugin.getParameters())
    {
        const int index = indexOfId (idOf (p), kind);

        if (index >= 0 && own[(size_t) index] == nullptr)
        {
            own[(size_t) index] = p;
            ++found;
        }
    }

    if (found < kParameters)
        own.clear();

    return own;
}

// Index of the program called `name`, as this host lists them.
int programIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int p = 0; p < plugin.getNumPrograms(); ++p)
        if (plugin.getProgramName (p) == name)
            return p;

    return -1;
}

// Sets a value through the host's parameter object, as automation or a host UI does.
void setFromHost (juce::AudioPluginInstance& plugin, PluginFormatKind kind, int index, float value)
{
    const auto own = ownParameters (plugin, kind);
    ASSERT_EQ ((int) own.size(), kParameters);
    auto* p = own[(size_t) index];
    p->beginChangeGesture();
    p->setValueNotifyingHost (value);
    p->endChangeGesture();
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// Every own parameter's value as this host shows it.
std::vector<float> hostValues (juce::AudioPluginInstance& plugin, PluginFormatKind kind)
{
    std::vector<float> values;
    for (auto* p : ownParameters (plugin, kind))
        values.push_back (p->getValue());
    return values;
}

// The first index where the host shows another value than expected, or -1.
int firstStaleValue (const std::vector<float>& shown, const std::vector<float>& expected)
{
    if (shown.size() != expected.size())
        return 0;

    for (size_t i = 0; i < shown.size(); ++i)
        if (std::abs (shown[i] - expected[i]) > 1e-6f)
            return (int) i;

    return -1;
}

// The plug-in tells the host from its own message thread, and LV2's messages travel with
// a block, so give the host time and blocks until it shows the expected values.
void letTheHostCatchUp (juce::AudioPluginInstance& plugin, PluginFormatKind kind, const std::vector<float>& expected)
{
    TestPlayHead head;
    for (int round = 0; round < 40 && firstStaleValue (hostValues (plugin, kind), expected) >= 0; ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        renderTestSignal (plugin, head, 1, 512);
    }
}

// What a VST 2 host shows: it asks the plug-in for every value each time.
std::vector<float> valuesOfProgram (PluginFormatHost& host, const juce::String& name)
{
    juce::String error;
    auto reference = host.create (PluginFormatKind::vst2, 48000.0, 512, error);
    if (reference == nullptr)
        return {};
    reference->setCurrentProgram (programIndex (*reference, name));
    return hostValues (*reference, PluginFormatKind::vst2);
}
