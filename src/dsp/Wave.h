#pragma once

#include "../core/AudioNode.h"
#include "WaveRecord.h"

#include <atomic>
#include <cstdint>

// Turns one wave's points into its tables: the control list, the B-spline fine table
// and the derived level tables, in two stages spread over two updates.
class Wave : public AudioNode
{
public:
    static constexpr int kMaxControlPoints = 129;
    static constexpr int kDisplaySize = 8192;

    Wave (AudioNode& shared, WaveRecord& waveRecord);
    virtual ~Wave() = default;

    virtual void buildDerivedTables();
    virtual void clearDisplayTable();

    void buildControlList();
    void renderFineTable();

    // The value a finished one-shot settles at, snapped to 0 / +1 / -1 when close.
    float restValue() const noexcept { return restValueOf (record.fineTable); }
    static float restValueOf (const SignalEntry<kFineTableSize>& fineTable) noexcept;

    WaveRecord& record;
    int controlCount = 0;
    int32_t controlX[kMaxControlPoints] {};
    float controlY[kMaxControlPoints] {};
    // Written here, read by the editor on the message thread: relaxed atomics, so a view
    // that catches a refresh half-way draws a mix of old and new values for one frame,
    // and the flag (stored with release after the table) tells it to draw again.
    std::atomic<float> displayTable[kDisplaySize] {};
    std::atomic<uint8_t> displayUpdated { 0 };
    uint8_t dirty = 1;
    int buildStage = 0;
};
