// A whole block through a plug-in format's wrapper, hosted in-process by JUCE as a DAW
// would: no parameter change, or one host change per block. The plug-ins are this tree's
// builds unless WOBBLOR_BENCH_VST3 (the .vst3 bundle) or WOBBLOR_BENCH_LV2 (the folder
// holding the .lv2 bundle) names others, so that an older build can be timed in the same
// run of the same host. Compare builds by ratio, never by absolute time.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

juce::String fromEnvironment (const char* name, const juce::File& fallback)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value != '\0' ? juce::String (value) : fallback.getFullPathName();
}

std::unique_ptr<juce::AudioPluginInstance> load (bool lv2)
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;

    if (lv2)
    {
        format = std::make_unique<juce::LV2PluginFormat>();
        // Wobblor2.lv2/libWobblor2.so: the folder that holds the bundle.
        const auto folder = fromEnvironment ("WOBBLOR_BENCH_LV2",
                                             juce::File (WOBBLOR_LV2_LIBRARY).getParentDirectory().getParentDirectory());
        format->searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
        identifier = WOBBLOR_LV2_URI;
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        // Wobblor2.vst3/Contents/x86_64-linux/Wobblor2.so: the bundle.
        identifier = fromEnvironment ("WOBBLOR_BENCH_VST3", juce::File (WOBBLOR_VST3_LIBRARY).getParentDirectory()
                                                                .getParentDirectory().getParentDirectory());
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.size() != 1)
        return {};

    juce::String error;
    auto instance = format->createInstanceFromDescription (*found[0], kRate, kBlock, error);

    if (instance != nullptr)
    {
        instance->setNonRealtime (false);
        instance->prepareToPlay (kRate, kBlock);
    }

    return instance;
}

// Arguments: format (0 VST3, 1 LV2), host changes per block (0 or 1).
void FormatBlock (benchmark::State& state)
{
    const bool lv2 = state.range (0) != 0;
    const bool change = state.range (1) != 0;
    auto plugin = load (lv2);

    if (plugin == nullptr)
    {
        state.SkipWithError ("the plug-in did not load");
        return;
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (3);
    auto* mix = plugin->getParameters()[16];

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    for (int i = 0; i < 16; ++i)
        plugin->processBlock (buffer, midi);

    int k = 0;

    for (auto _ : state)
    {
        if (change)
            mix->setValue ((float) (k++ & 63) / 64.0f);

        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate,
                                                       benchmark::Counter::kIsRate);
    plugin->releaseResources();
}

BENCHMARK (FormatBlock)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->ArgNames ({ "lv2", "change" });
} // namespace

int main (int argc, char** argv)
{
    // JUCE's hosting needs a message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
