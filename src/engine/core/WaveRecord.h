#pragma once

#include "ParameterEntry.h"
#include "wavemodel/WavePoints.h"

namespace wobblor
{

constexpr int kFineTableSize = 32768;
constexpr int kLevelTablesSize = 16380;
constexpr int kCubicOversampling = 32;

// The model's share of one wave: its point parameters and what the oscillator reads.
struct WaveRecord
{
    WaveRecord();

    struct Point
    {
        ParameterEntry x { kWaveXSteps };
        ParameterEntry y;
        ParameterEntry type { kWaveTypeSteps };
    };

    Point points[kPointsPerWave];

    // The points as the engine has applied them: the input of a rebuild.
    void readPoints (WavePoints& out) const noexcept;

    // Read by the oscillator, written by a rebuild, both under the callback lock. A wave
    // without points plays the centre; `restValue` is where a finished one-shot settles.
    bool hasPoints = true;
    float restValue = 0.0f;

    // The level tables the oscillator reads, and the spare a rebuild fills before the
    // two are swapped in one step. The generation counts the swaps, so that what was
    // derived from the tables can tell when it is out of date.
    const float* levels() const noexcept    { return levelBuffers[front]; }
    float* spareLevels() noexcept           { return levelBuffers[1 - front]; }
    void swapLevels() noexcept              { front = 1 - front; ++swaps; }
    uint32_t generation() const noexcept    { return swaps; }

private:
    int front = 0;
    uint32_t swaps = 0;
    float levelBuffers[2][kLevelTablesSize] {};
};

}   // namespace wobblor
