#pragma once

#include "ScopeTrace.h"

#include <memory>

// The four traces the view draws behind one wave.
class ScopeTraceSet
{
public:
    enum Index { kInputLeft = 0, kInputRight, kOutputLeft, kOutputRight, kNumTraces };

    explicit ScopeTraceSet (AudioNode& shared);

    ScopeTrace& operator[] (int index) noexcept { return *traces[index]; }
    const ScopeTrace& operator[] (int index) const noexcept { return *traces[index]; }

    void reset() noexcept;
    // Any thread: asks all four for a new time axis length.
    void setColumns (int newColumns) noexcept;
    void applyRequestedColumns() noexcept;

    // Audio thread: places all four write positions at a phase in [0, 1) of the cycle.
    void startSegment (double phase, float oscillatorFrequency) noexcept;

    // Audio thread: feed input left and right, then, after the tones, output left and
    // right. All four start the segment from the same state, so the output pair reuses
    // the walk the input pair planned.
    void feedInputs (const float* left, const float* right, int n) noexcept;
    void feedOutputs (const float* left, const float* right, int n) noexcept;

    std::unique_ptr<ScopeTrace> traces[kNumTraces];

private:
    void feedPair (ScopeTrace& a, ScopeTrace& b, const float* first, const float* second, int n) noexcept;

    ScopeWalk walk;
};
