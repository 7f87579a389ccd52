// Rebuild cost of the wave tables, against the time budget of one 512-sample block at
// 44.1 kHz measured as a plain copy of the same amount of audio in the same run.
#include "engine/dsp/WaveProcessor.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/WaveCubic.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

using namespace wobblor;

namespace
{
// A busy wave: 40 points of mixed types, so every stage does its full work.
void fillPoints (WaveRecord& record)
{
    juce::Random random (3);
    for (int i = 0; i < kPointsPerWave; ++i)
    {
        auto& point = record.points[i];
        *point.x.target = valueOfStep (random.nextInt (kWaveXSteps), kWaveXSteps);
        *point.y.target = random.nextFloat();
        *point.type.target = valueOfStep (1 + i % 3, kWaveTypeSteps);
    }
}

struct WaveFixture
{
    AudioNode root;
    WaveCubic wave { root, root.model->waves[0] };
    std::unique_ptr<Wave::Scratch> scratch = std::make_unique<Wave::Scratch>();
    WavePoints points {};

    WaveFixture()
    {
        fillPoints (root.model->waves[0]);
        root.model->waves[0].readPoints (points);
        Wave::buildControlList (points, *scratch);
        Wave::renderFineTable (*scratch);
    }
};

void ControlListAndFineTable (benchmark::State& state)
{
    WaveFixture f;
    for (auto _ : state)
    {
        Wave::buildControlList (f.points, *f.scratch);
        Wave::renderFineTable (*f.scratch);
        benchmark::ClobberMemory();
    }
}

// The level tables the oscillator reads (it computes the oversampled entries as it reads).
void DerivedTables (benchmark::State& state)
{
    WaveFixture f;
    for (auto _ : state)
    {
        f.wave.buildDerivedTables (f.scratch->fine, f.wave.record.spareLevels());
        benchmark::ClobberMemory();
    }
}

// Everything one wave's rebuild computes, from its points to its swapped-in tables.
void FullRebuildOfOneWave (benchmark::State& state)
{
    WaveFixture f;
    for (auto _ : state)
    {
        f.wave.record.readPoints (f.points);
        Wave::buildControlList (f.points, *f.scratch);
        Wave::renderFineTable (*f.scratch);
        f.wave.buildDerivedTables (f.scratch->fine, f.wave.record.spareLevels());
        f.wave.record.swapLevels();
        f.wave.showLevels (f.wave.record.levels());
        benchmark::ClobberMemory();
    }
}

// What a program change costs: every wave rebuilds, stage one in one block, stage two in
// the next. Measures the costlier of those two blocks' wave work.
void AllWavesRebuildingBlock (benchmark::State& state)
{
    AudioProcessor processor;
    auto* waves = processor.getWaveProcessor();
    juce::AudioBuffer<float> buffer (2, 512);

    for (int w = 0; w < kNumWaves; ++w)
        fillPoints (processor.model->waves[w]);

    const bool secondStage = state.range (0) == 1;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int w = 0; w < kNumWaves; ++w)
            waves->waveParameterChanged (ParameterTable::kFirstWavePoint + 60 * w);
        if (secondStage)
            waves->prepareBlock (buffer);
        state.ResumeTiming();

        waves->prepareBlock (buffer);
        if (! secondStage)
        {
            state.PauseTiming();
            waves->prepareBlock (buffer);
            state.ResumeTiming();
        }
    }
}

// 512 stereo samples copied: the unit the other results are compared with. One block's
// real-time budget at 44.1 kHz is 11.6 ms; the ratio to it is printed by the report script.
void BlockBudgetReference (benchmark::State& state)
{
    float in[2][512] {}, out[2][512] {};
    for (auto _ : state)
    {
        std::memcpy (out, in, sizeof (in));
        benchmark::DoNotOptimize (out);
    }
}
} // namespace

BENCHMARK (ControlListAndFineTable)->Unit (benchmark::kMicrosecond);
BENCHMARK (DerivedTables)->Unit (benchmark::kMicrosecond);
BENCHMARK (FullRebuildOfOneWave)->Unit (benchmark::kMicrosecond);
BENCHMARK (AllWavesRebuildingBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BlockBudgetReference);
