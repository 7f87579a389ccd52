// Oscilloscope capture of one 512-sample stereo block (input and output, four traces) at a
// slow and a fast oscillator, against the whole block through the same processor measured
// in the same run. "vs_block" is capture time / block time.
//
// ScopeRatio puts fresh noise into every block, as a host does, and times three things in
// turns within one run: the copy alone (what a pass-through plug-in does), the block
// without the oscilloscope and the block with it. The ratios and real-time factors come
// from the same run, so a busy machine shifts them less than the absolute times; they are
// taken on the thread's CPU clock, so time spent switched out does not count.
#include "dsp/OscilloscopeProcessor.h"
#include "BenchSupport.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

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

void copyInto (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& source)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        std::memcpy (buffer.getWritePointer (c), source.getReadPointer (c), sizeof (float) * (size_t) kBlock);
}

void ScopeRatio (benchmark::State& state)
{
    const double hz = (double) state.range (0);
    AudioProcessor withScope, without;
    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock), noise (2, kBlock);
    fillNoise (noise);
    setUp (withScope, hz, a);
    setUp (without, hz, b);
    without.setOscilloscope (nullptr);

    juce::MidiBuffer midi;
    double copyNs = 0.0, bareNs = 0.0, scopeNs = 0.0;
    long blocks = 0;
    constexpr int kRun = 64;
    auto now = []
    {
        timespec t;
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
    };
    auto since = [&now] (double t) { return now() - t; };

    for (auto _ : state)
    {
        double t = now();
        for (int k = 0; k < kRun; ++k)
        {
            copyInto (a, noise);
            benchmark::DoNotOptimize (a.getWritePointer (0));
            benchmark::ClobberMemory();
        }
        copyNs += since (t);

        t = now();
        for (int k = 0; k < kRun; ++k)
        {
            copyInto (b, noise);
            without.processBlock (b, midi);
            benchmark::DoNotOptimize (b.getReadPointer (0));
        }
        bareNs += since (t);

        t = now();
        for (int k = 0; k < kRun; ++k)
        {
            copyInto (a, noise);
            withScope.processBlock (a, midi);
            benchmark::DoNotOptimize (a.getReadPointer (0));
        }
        scopeNs += since (t);
        blocks += kRun;
    }

    const double blockSeconds = kBlock / 44100.0;
    copyNs /= (double) blocks;
    bareNs /= (double) blocks;
    scopeNs /= (double) blocks;
    state.counters["copy_ns"] = copyNs;
    state.counters["bare_ns"] = bareNs;
    state.counters["scope_ns"] = scopeNs;
    state.counters["scope_vs_bare"] = scopeNs / bareNs;
    state.counters["bare_vs_copy"] = bareNs / copyNs;
    state.counters["scope_vs_copy"] = scopeNs / copyNs;
    state.counters["rt_copy"] = blockSeconds * 1e9 / copyNs;
    state.counters["rt_bare"] = blockSeconds * 1e9 / bareNs;
    state.counters["rt_scope"] = blockSeconds * 1e9 / scopeNs;
}
} // namespace

BENCHMARK (ScopeRatio)->Arg (1)->Arg (5000);
BENCHMARK (ScopeCapture)->Arg (1)->Arg (5000);
BENCHMARK (ScopeBlock)->Args ({ 1, 1 })->Args ({ 1, 0 })->Args ({ 5000, 1 })->Args ({ 5000, 0 });

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
