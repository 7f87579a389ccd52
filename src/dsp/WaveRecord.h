#pragma once

#include "../core/ParameterEntry.h"
#include "WavePoints.h"

constexpr int kFineTableSize = 32768;
constexpr int kLevelTablesSize = 16380;
constexpr int kCubicOversampling = 32;
constexpr int kCubicTablesSize = kLevelTablesSize * kCubicOversampling;

// The model's share of one wave: its point parameters and its tables.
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

    // fineTable.varying doubles as "the wave has points".
    SignalEntry<kFineTableSize> fineTable;
    SignalEntry<kLevelTablesSize> levelTables;
    SignalEntry<kCubicTablesSize> cubicTables;
};
