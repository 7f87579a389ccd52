// One 512-sample stereo block through the whole processor, against a plain copy of the
// same buffers measured in the same run: report the ratio, not the absolute times.
#include "BenchSupport.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>
#include <cstring>


namespace
{
constexpr int kBlock = 512;

void PlainCopy (benchmark::State& state)
{
    juce::AudioBuffer<float> in (2, kBlock), out (2, kBlock);
    fillNoise (in);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (out.getWritePointer (c), in.getReadPointer (c), kBlock * sizeof (float));
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

void ProcessorBlock (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (44100.0, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    // Two blocks build every wave's tables; from then on the state is steady.
    for (int i = 0; i < 4; ++i)
    {
        fillNoise (buffer);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_x"] = benchmark::Counter (
        (double) state.iterations() * kBlock / 44100.0, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (PlainCopy);
BENCHMARK (ProcessorBlock);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
