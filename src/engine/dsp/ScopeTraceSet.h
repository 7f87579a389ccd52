#pragma once

#include "ScopeHandover.h"
#include "ScopeTrace.h"

#include <memory>

namespace wobblor
{

// The four traces the view draws behind one wave, and the snapshots of them it draws from.
class ScopeTraceSet
{
public:
    enum Index { kInputLeft = 0, kInputRight, kOutputLeft, kOutputRight, kNumTraces };
    static_assert (kNumTraces == ScopeSnapshot::kNumTraces, "a snapshot holds every trace");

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

    // Audio thread, once a block after the last segment: copies the traces for the view
    // if it asked since the last copy.
    void publishIfWanted() noexcept;
    unsigned publications() const noexcept { return handover.publications(); }

    // Message thread, one view at a time: the newest copy, asking for the next one.
    const ScopeSnapshot& takeSnapshot() noexcept { return handover.take(); }
    // Message thread: the copy the last take gave; asks for nothing.
    const ScopeSnapshot& takenSnapshot() const noexcept { return handover.taken(); }

    std::unique_ptr<ScopeTrace> traces[kNumTraces];

private:
    void feedPair (ScopeTrace& a, ScopeTrace& b, const float* first, const float* second, int n) noexcept;

    ScopeWalk walk;
    ScopeHandover handover;
};

}   // namespace wobblor
