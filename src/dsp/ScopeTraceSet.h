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

    std::unique_ptr<ScopeTrace> traces[kNumTraces];
};
