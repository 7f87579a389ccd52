// Oscilloscope capture of one 512-sample stereo block (input and output, four traces) at a
// slow and a fast oscillator, against the whole block through the same processor measured
// in the same run. "vs_block" is capture time / block time.
//
// ScopeRatio puts fresh noise into every block, as a host does, and times four things in
// turns within one run: the copy alone (what a pass-through plug-in does), the block
// without the oscilloscope, the block with it while no editor looks ("closed": capture
// only) and while one does ("open": the view takes a copy of the traces every fifth
// block, as its 50 ms tick does). The ratios and real-time factors come from the same
// run, so a busy machine shifts them less than the absolute times; they are taken on the
// thread's CPU clock, so time spent switched out does not count.
#include "engine/dsp/OscilloscopeProcessor.h"
#include "BenchSupport.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int kBlock = 512;

// "Hertz Synced" at the given rate, tables built, transport running.
void setUp (AudioProcessor& processor, double hz, juce::AudioBuffer<float>& buffer)
{
    processor.prepareToPlay (44100.0, kBlock);
    processor.applyParameter (ParameterTable::kSpeedType, valueOfStep (3, 7));
    processor.applyParameter (ParameterTable::kSpeed, (float) (std::log2 (hz / 0.02) / 18.0));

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
    AudioProcessor without, closed, open;
    juce::AudioBuffer<float> work (2, kBlock), noise (2, kBlock);
    fillNoise (noise);
    setUp (without, hz, work);
    setUp (closed, hz, work);
    setUp (open, hz, work);
    without.setOscilloscope (nullptr);

    auto& shown = *open.getOscilloscope()->getScopeSource (0);
    const unsigned copiesBefore = shown.publications();
    constexpr int kBlocksPerTick = 5;   // 50 ms of 512-sample blocks at 44.1 kHz
    long openBlocks = 0;

    juce::MidiBuffer midi;
    double copyNs = 0.0, bareNs = 0.0, closedNs = 0.0, openNs = 0.0;
    long blocks = 0;
    constexpr int kRun = 64;
    auto now = []
    {
        timespec t;
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
    };
    auto since = [&now] (double t) { return now() - t; };
    auto run = [&] (AudioProcessor& processor)
    {
        const double t = now();
        for (int k = 0; k < kRun; ++k)
        {
            copyInto (work, noise);
            processor.processBlock (work, midi);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }
        return since (t);
    };

    for (auto _ : state)
    {
        double t = now();
        for (int k = 0; k < kRun; ++k)
        {
            copyInto (work, noise);
            benchmark::DoNotOptimize (work.getWritePointer (0));
            benchmark::ClobberMemory();
        }
        copyNs += since (t);

        bareNs += run (without);
        closedNs += run (closed);

        // The view's take, here on the same thread, costs a few nanoseconds of the turn.
        t = now();
        for (int k = 0; k < kRun; ++k)
        {
            if (openBlocks++ % kBlocksPerTick == 0)
                shown.takeSnapshot();

            copyInto (work, noise);
            open.processBlock (work, midi);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }
        openNs += since (t);
        blocks += kRun;
    }

    const double blockNs = kBlock / 44100.0 * 1e9;
    copyNs /= (double) blocks;
    bareNs /= (double) blocks;
    closedNs /= (double) blocks;
    openNs /= (double) blocks;
    state.counters["copy_ns"] = copyNs;
    state.counters["bare_ns"] = bareNs;
    state.counters["closed_ns"] = closedNs;
    state.counters["open_ns"] = openNs;
    state.counters["bare_vs_copy"] = bareNs / copyNs;
    state.counters["closed_vs_bare"] = closedNs / bareNs;
    state.counters["closed_vs_copy"] = closedNs / copyNs;
    state.counters["open_vs_bare"] = openNs / bareNs;
    state.counters["open_vs_copy"] = openNs / copyNs;
    state.counters["rt_copy"] = blockNs / copyNs;
    state.counters["rt_bare"] = blockNs / bareNs;
    state.counters["rt_closed"] = blockNs / closedNs;
    state.counters["rt_open"] = blockNs / openNs;
    state.counters["open_copies_per_block"] = (double) (shown.publications() - copiesBefore) / (double) openBlocks;
}
} // namespace

BENCHMARK (ScopeRatio)->Arg (1)->Arg (5000);
BENCHMARK (ScopeCapture)->Arg (1)->Arg (5000);
BENCHMARK (ScopeBlock)->Args ({ 1, 1 })->Args ({ 1, 0 })->Args ({ 5000, 1 })->Args ({ 5000, 0 });

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
