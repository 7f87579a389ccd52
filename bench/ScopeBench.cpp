// Oscilloscope capture of one 512-sample stereo block (input and output, four traces) at a
// slow and a fast oscillator, against the whole block through the same processor measured
// in the same run. "vs_block" is capture time / block time.
#include "dsp/OscilloscopeProcessor.h"
#include "BenchSupport.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int kBlock = 512;

// "Hertz Synced" at the given rate, tables built, transport running.
void setUp (AudioProcessor& processor, double hz, juce::AudioBuffer<float>& buffer)
{
    processor.prepareToPlay (44100.0, kBlock);
    processor.applyParameter (AudioProcessor::kSpeedType, valueOfStep (3, 7));
    processor.applyParameter (AudioProcessor::kSpeed, (float) (std::log2 (hz / 0.02) / 18.0));

    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        fillNoise (buffer);
        processor.processBlock (buffer, midi);
    }
}

double nanosecondsPerBlock (AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    constexpr int kRounds = 4000;
    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < kRounds; ++i)
        processor.processBlock (buffer, midi);

    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / kRounds;
}

void ScopeCapture (benchmark::State& state)
{
    AudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, kBlock);
    setUp (processor, (double) state.range (0), buffer);
    const double blockNs = nanosecondsPerBlock (processor, buffer);

    auto& scope = *processor.getOscilloscope();
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        scope.beginSegment (buffer, 0, kBlock);
        scope.endSegment (buffer, midi, 0, kBlock);
        benchmark::ClobberMemory();
    }

    const double captureNs = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count()
                           / (double) state.iterations();
    state.counters["block_ns"] = blockNs;
    state.counters["vs_block"] = captureNs / blockNs;
}

// The whole block at the same rates, with and without the oscilloscope in the chain.
void ScopeBlock (benchmark::State& state)
{
    AudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, kBlock);
    setUp (processor, (double) state.range (0), buffer);

    if (state.range (1) == 0)
        processor.setOscilloscope (nullptr);

    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (ScopeCapture)->Arg (1)->Arg (5000);
BENCHMARK (ScopeBlock)->Args ({ 1, 1 })->Args ({ 1, 0 })->Args ({ 5000, 1 })->Args ({ 5000, 0 });

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
