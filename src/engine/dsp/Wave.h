#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/WaveRecord.h"

#include <atomic>
#include <cstdint>

namespace wobblor
{

// Turns one wave's points into the tables the oscillator reads: the control list, the
// B-spline fine table and the level tables. A rebuild works in a scratch area of its own
// thread, fills the record's spare level tables and then swaps them in at once, so the
// tables the oscillator reads are never half-built. On the audio thread it runs in two
// stages, one per update, so that no block carries all of it.
class Wave : public AudioNode
{
public:
    static constexpr int kMaxControlPoints = 129;
    static constexpr int kDisplaySize = 8192;

    // What a rebuild computes besides the level tables; every rebuilding thread has one.
    struct Scratch
    {
        int controlCount = 0;
        int32_t controlX[kMaxControlPoints] {};
        float controlY[kMaxControlPoints] {};
        bool hasPoints = false;
        float fine[kFineTableSize] {};
    };

    Wave (AudioNode& shared, WaveRecord& waveRecord);
    virtual ~Wave() = default;

    // The steps of a rebuild: control list (and "has points"), fine table, level tables.
    static void buildControlList (const WavePoints& points, Scratch& scratch);
    static void renderFineTable (Scratch& scratch);
    virtual void buildDerivedTables (const float* fine, float* levels) const;

    // One cycle of the curve for the editor: level 0 of the given tables, or zeros.
    void showLevels (const float* levels);
    virtual void clearDisplayTable();

    // The value a finished one-shot settles at: the curve at x = 8191, snapped to
    // 0 / +1 / -1 when close; 0 for a wave without points.
    static float restValueOf (const float* fine, bool hasPoints) noexcept;
    float restValue() const noexcept { return record.restValue; }

    WaveRecord& record;

    // Under the callback lock. (Kept apart from the atomics below: a wide read of these
    // must not touch a byte that the message thread writes.)
    uint8_t dirty = 1;
    int buildStage = 0;

    // A rebuild done off the callback lock while the host sends no audio (see
    // WaveProcessor): the points it started from and what it found besides the tables.
    enum OffLockBuild : int { kNoBuild = 0, kBuilding, kBuilt };
    std::atomic<int> offLockBuild { kNoBuild };
    WavePoints offLockPoints {};
    bool offLockHasPoints = false;
    float offLockRestValue = 0.0f;

    // Written by whichever thread rebuilds the wave, read by the editor on the message
    // thread: relaxed atomics, so a view that catches a refresh half-way draws a mix of old
    // and new values for one frame, and the flag (stored with release after the table)
    // tells it to draw again.
    alignas (64) std::atomic<float> displayTable[kDisplaySize] {};
    alignas (64) std::atomic<uint8_t> displayUpdated { 0 };
};

}   // namespace wobblor
