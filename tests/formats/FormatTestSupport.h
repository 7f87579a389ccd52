#pragma once

#include "PluginFormatHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

// What the format tests share: the plug-in's parameters and programs as hosts list them,
// and the host-side calls the tests make.
constexpr int kParameters = 1224;
constexpr int kPrograms = 16;

extern const char* const kProgramNames[kPrograms];

// A test run once per format, loading the built plug-ins through JUCE's hosting.
class FormatFixture : public ::testing::TestWithParam<PluginFormatKind>
{
protected:
    // A prepared instance, or null with the reason reported as a failure.
    std::unique_ptr<juce::AudioPluginInstance> load (PluginFormatKind kind, double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto plugin = host.create (kind, rate, block, error);
        EXPECT_NE (plugin, nullptr) << PluginFormatHost::nameOf (kind) << ": " << error;
        return plugin;
    }

    PluginFormatHost host;
};

// Counts what a host would record as automation, and the values it hears of.
struct HostEars : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::atomic<int> values { 0 }, gestures { 0 };
};

// The parameter ID a host shows.
juce::String idOf (juce::AudioProcessorParameter* p);

// The plug-in's index behind a parameter ID the host shows, or -1 for the parameters a
// format adds (VST3: bypass, program and MIDI-controller stand-ins; JUCE's LV2 host: the
// "enabled" and "free wheeling" ports). VST 2 and VST3 IDs are the indices; JUCE's LV2
// host prefixes the parameter IRI, which ends in "p" and the index.
int indexOfId (const juce::String& id, PluginFormatKind kind);

// The plug-in's own parameters by their index. (JUCE's LV2 host lists them in the order
// of their IRIs: p0, p1, p10, p100, ...)
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin, PluginFormatKind kind);

// Index of the program called `name`, as this host lists them.
int programIndex (juce::AudioPluginInstance& plugin, const juce::String& name);

// Sets a value through the host's parameter object, as automation or a host UI does.
void setFromHost (juce::AudioPluginInstance& plugin, PluginFormatKind kind, int index, float value);

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin);

// Every own parameter's value as this host shows it.
std::vector<float> hostValues (juce::AudioPluginInstance& plugin, PluginFormatKind kind);

// The first index where the host shows another value than expected, or -1.
int firstStaleValue (const std::vector<float>& shown, const std::vector<float>& expected);

// The plug-in tells the host from its own message thread, and LV2's messages travel with
// a block, so give the host time and blocks until it shows the expected values.
void letTheHostCatchUp (juce::AudioPluginInstance& plugin, PluginFormatKind kind, const std::vector<float>& expected);

// What a VST 2 host shows: it asks the plug-in for every value each time.
std::vector<float> valuesOfProgram (PluginFormatHost& host, const juce::String& name);
