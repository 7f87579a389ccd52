#pragma once

#include <vector>

namespace wobblor
{

// The sixteen programs a new instance starts with, as their author stored them: in the old
// version-2 layout, general values as step numbers. FactoryBank writes them as a bank chunk;
// the bank's tests read the same table.
struct FactoryPrograms
{
    // "Loop Length" steps, stored as the step number in this layout.
    enum LoopLengthStep
    {
        kDottedEighth = 5,   // "1/8d (3/16)"
        kHalf = 8,           // "1/2"
        kOneBar = 10,        // "1 Bar (4/4)"
        kTwoBars = 12        // "2 Bars (8/4)"
    };

    // The layout knew two speed types, stored as 0 and 1; they become "Beat Synced" and
    // "Hertz Synced" on conversion.
    enum SpeedType
    {
        kBeatSynced = 0,
        kHertzSynced = 1
    };

    // One point in use: slot 1-20 and the stored X, Y and type values.
    struct Point
    {
        int slot;
        float x, y, type;
    };

    struct Program
    {
        const char* name;
        LoopLengthStep loopLength;
        SpeedType speedType;
        float speed;
        int firstFlatWave;   // waves from this one to 10 hold the flat wave; 0 for none
        std::vector<Point> wave1;
    };

    static const std::vector<Program>& all();
    // The two-point wave at the centre-left that fills the waves from firstFlatWave on.
    static const std::vector<Point>& flatWave();
};

}   // namespace wobblor
