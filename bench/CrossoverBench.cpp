// "Low Keep"'s crossover alone on one 512-sample stereo slice of noise: at a steady
// frequency (0) and gliding all the time (1).
#include "BenchSupport.h"
#include "engine/dsp/Crossover.h"

#include <benchmark/benchmark.h>

using namespace wobblor;

namespace
{
constexpr int kSlice = 512;

void CrossoverSlice (benchmark::State& state)
{
    juce::AudioBuffer<float> noise (2, kSlice), work (2, kSlice), low (2, kSlice);
    fillNoise (noise);
    Crossover crossover;
    crossover.prepare (48000.0);
    crossover.reset (150.0f);
    bool up = false;

    for (auto _ : state)
    {
        work.makeCopyOf (noise, true);
        const float hz = state.range (0) == 0 ? 150.0f : ((up = ! up) ? 500.0f : 40.0f);
        crossover.process (work.getWritePointer (0), work.getWritePointer (1), low.getWritePointer (0),
                           low.getWritePointer (1), kSlice, hz);
        benchmark::ClobberMemory();
    }
}
}   // namespace

BENCHMARK (CrossoverSlice)->Arg (0)->Arg (1)->ArgName ("gliding");
