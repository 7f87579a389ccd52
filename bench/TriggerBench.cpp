// The audio trigger's two stages on one 512-sample slice of noise, as the processor runs
// them: the detector in each band, and the lookahead's delay of the audio and the position.
#include "BenchSupport.h"
#include "engine/dsp/Lookahead.h"
#include "engine/dsp/TriggerDetector.h"

#include <benchmark/benchmark.h>

using namespace wobblor;

namespace
{
constexpr int kSlice = 512;

void DetectorSlice (benchmark::State& state)
{
    juce::AudioBuffer<float> noise (2, kSlice);
    fillNoise (noise);
    noise.applyGain (0.0625f);   // under the threshold: the usual case between hits

    TriggerDetector detector;
    detector.prepare (48000.0);
    detector.setBand ((int) state.range (0));
    detector.setThreshold (0.6f);
    int hits[64];

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (detector.process (noise.getReadPointer (0), noise.getReadPointer (1), kSlice, hits, 64));
        benchmark::ClobberMemory();
    }
}

void LookaheadSlice (benchmark::State& state)
{
    Lookahead::Pair audio;
    Lookahead::Signal position;
    audio.second = audio.storage + kSubBlockSize;
    Lookahead lookahead (audio, position);
    lookahead.prepare (48000.0, true);

    for (auto _ : state)
    {
        position.varying = true;
        lookahead.process (kSlice, true);
        benchmark::DoNotOptimize (audio.storage[0]);
        benchmark::ClobberMemory();
    }
}
}   // namespace

BENCHMARK (DetectorSlice)->Arg (TriggerDetector::kFullRange)->Arg (TriggerDetector::kLows)->Arg (TriggerDetector::kHighs);
BENCHMARK (LookaheadSlice);
