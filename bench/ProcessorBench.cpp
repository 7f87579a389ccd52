// One 512-sample stereo block through the whole processor, against a plain copy of the
// same buffers measured in the same run: report the ratio, not the absolute times.
#include "BenchSupport.h"
#include "engine/dsp/Crossover.h"
#include "engine/dsp/SimdKernels.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace wobblor;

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
// The same block with the kernels of one instruction set: 0 the baseline (SSE2), 1 AVX2,
// 2 AVX-512. The run ends on what the library chose.
void ProcessorBlockAtLevel (benchmark::State& state)
{
    const auto* chosen = &SimdKernels::chosen();

    if (! SimdKernels::use ((SimdKernels::Level) state.range (0)))
    {
        state.SkipWithError ("this machine can't run that instruction set");
        return;
    }

    ProcessorBlock (state);

    for (int level = 0; level < SimdKernels::kNumLevels; ++level)
        if (SimdKernels::atLevel ((SimdKernels::Level) level) == chosen)
            SimdKernels::use ((SimdKernels::Level) level);
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// A block in which "Used Wave" changes: the oscillator starts reading another wave.
void ProcessorBlockWithAUsedWaveChange (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (44100.0, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    fillNoise (buffer);

    for (int i = 0; i < 4; ++i)
        processor.processBlock (buffer, midi);

    int wave = 0;
    for (auto _ : state)
    {
        wave = (wave + 1) % 10;
        processor.setParameter (1, wave == 9 ? 1.0f : (float) wave / 10.0f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// A block with the oscillator moving (2 Hz, retriggered), "Smooth" off (0) or at 10 ms
// (1), and with a note that retriggers it in every block (second argument 1): the jump
// the slew limit exists for, against the steady case where everything passes.
void ProcessorBlockSmooth (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (44100.0, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer noMidi, note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 200);
    fillNoise (buffer);

    processor.setParameter (ParameterTable::kSpeedType, 4.0f / 7.0f);   // "Hertz Retrig."
    processor.setParameter (ParameterTable::kSpeed, (float) (std::log2 (2.0 / 0.02) / 18.0));
    processor.setParameter (ParameterTable::kSmooth, state.range (0) != 0 ? (float) std::sqrt (10.0 / 50.0) : 0.0f);

    for (int i = 0; i < 4; ++i)
        processor.processBlock (buffer, noMidi);

    auto& midi = state.range (1) != 0 ? note : noMidi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// A block with "Low Keep" off (0), at 150 Hz (1), or moved by automation in every block
// (2), the oscillator moving at 2 Hz ("Hertz Retrig."). Each block starts from the same
// noise, so nothing the crossover leaves behind feeds back.
void ProcessorBlockLowKeep (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (44100.0, kBlock);
    juce::AudioBuffer<float> source (2, kBlock), buffer (2, kBlock);
    juce::MidiBuffer midi;
    fillNoise (source);

    processor.setParameter (ParameterTable::kSpeedType, 4.0f / 7.0f);
    processor.setParameter (ParameterTable::kSpeed, (float) (std::log2 (2.0 / 0.02) / 18.0));
    processor.setParameter (ParameterTable::kLowKeep, state.range (0) != 0 ? Crossover::valueOfHz (150.0) : 0.0f);

    for (int i = 0; i < 4; ++i)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    int block = 0;
    for (auto _ : state)
    {
        if (state.range (0) == 2)
            processor.setParameter (ParameterTable::kLowKeep, (float) (++block % 64) / 64.0f + 1.0f / 128.0f);

        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// A block with the sound as the trigger (source 1: detector and lookahead at work, in
// the full range (band 0), the lows (1) or the highs (2)) against one with notes (0), on
// noise whose every eighth block is loud, "Hertz Retrig." at 2 Hz. With notes, a note-on
// starts each loud block: both restart the wave as often, only the trigger differs.
void ProcessorBlockTrigger (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (48000.0, kBlock);
    juce::AudioBuffer<float> noise (2, kBlock), buffer (2, kBlock);
    juce::MidiBuffer midi, note;
    fillNoise (noise);

    if (state.range (0) == 0)
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    processor.setParameter (ParameterTable::kSpeedType, 4.0f / 7.0f);
    processor.setParameter (ParameterTable::kSpeed, (float) (std::log2 (2.0 / 0.02) / 18.0));
    processor.setParameter (ParameterTable::kTrigger, state.range (0) != 0 ? 1.0f / 3.0f : 0.0f);
    processor.setParameter (ParameterTable::kDetect, valueOfStep ((int) state.range (1), kNumDetectBands));
    processor.setParameter (ParameterTable::kThreshold, 0.9f);   // -6 dB
    int block = 0;

    for (int i = 0; i < 4; ++i)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        // Every eighth block loud, the others 24 dB down: a hit, then time to re-arm.
        buffer.makeCopyOf (noise, true);
        const bool loud = ++block % 8 == 0;
        if (! loud)
            buffer.applyGain (0.0625f);

        processor.processBlock (buffer, loud ? note : midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// A new instance, as a host makes one per track: everything it reserves and builds.
void ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<AudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
    }
}

// How long a block can wait for the callback lock while the idle tick works on edits made
// with the transport stopped (a program change: every value and all ten waves). A thread
// standing in for the host's audio thread takes the lock every millisecond and records its
// longest wait; each iteration changes the program and runs one idle tick.
void IdleTickLongestBlockWait (benchmark::State& state)
{
    AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    std::atomic<bool> running { true };
    std::atomic<long long> longestNs { 0 };

    std::thread audio ([&]
    {
        while (running)
        {
            const auto start = std::chrono::steady_clock::now();
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
                longestNs = std::max<long long> (longestNs.load(), waited);
            }
            std::this_thread::sleep_for (std::chrono::microseconds (1000));
        }
    });

    int program = 0;
    for (auto _ : state)
    {
        program = (program + 5) % 16;
        processor.setCurrentProgram (program);
        processor.idleTick();
        processor.idleTick();
    }

    running = false;
    audio.join();
    state.counters["longest_wait_us"] = (double) longestNs.load() / 1000.0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

BENCHMARK (PlainCopy);
BENCHMARK (ProcessorBlock);
BENCHMARK (ProcessorBlockAtLevel)->Arg (0)->Arg (1)->Arg (2)->ArgName ("simd");
BENCHMARK (ProcessorBlockWithAUsedWaveChange);
BENCHMARK (ProcessorBlockSmooth)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->ArgNames ({ "smooth", "retrigger" });
BENCHMARK (ProcessorBlockTrigger)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 1, 2 })->ArgNames ({ "source", "band" });
BENCHMARK (ProcessorBlockLowKeep)->Arg (0)->Arg (1)->Arg (2)->ArgName ("lowkeep");
BENCHMARK (ProcessorConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (IdleTickLongestBlockWait)->Unit (benchmark::kMillisecond)->Iterations (200);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
