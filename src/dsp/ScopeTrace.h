#pragma once

#include "../core/AudioNode.h"
#include "../core/ParameterEntry.h"

#include <atomic>

// One oscilloscope row: the smallest and largest sample of each column, over one
// oscillator cycle spread across `columns` columns.
//
// Threads: the audio thread is the only writer of everything below. The view reads
// `minimum`, `maximum`, `position` and `columns` from the message thread without a lock,
// so all of them are relaxed atomics: the view may catch a column from two different
// cycles, which shows for one frame and is accepted, but never a torn value. The view
// asks for a new length with setColumns; the audio thread takes it over at its next
// segment.
class ScopeTrace : public AudioNode
{
public:
    static constexpr int kMaxColumns = 632;
    static constexpr int kDefaultColumns = 580;

    explicit ScopeTrace (AudioNode& shared) noexcept;

    // Fills every column with restLevel and moves the write position to 0.
    void reset() noexcept;

    // Any thread. A request above kMaxColumns is limited to it, one below 1 raised to 1.
    void setColumns (int newColumns) noexcept;
    int getRequestedColumns() const noexcept { return requestedColumns.load (std::memory_order_relaxed); }

    // Audio thread: takes over a requested length; a different length resets the trace.
    void applyRequestedColumns() noexcept;

    // Audio thread: places the write position at a phase in [0, 1) of the cycle.
    void startSegment (double phase, float oscillatorFrequency) noexcept;

    // Audio thread: gathers n samples into the columns they cover.
    void feed (const float* samples, int n) noexcept;

    int getColumns() const noexcept        { return columns.load (std::memory_order_relaxed); }
    double getPosition() const noexcept    { return position.load (std::memory_order_relaxed); }

    ParameterEntry& zoom;                  // names the view's zoom parameter; capture does not use it
    float restLevel = 0.0f;
    std::atomic<float> minimum[kMaxColumns];
    std::atomic<float> maximum[kMaxColumns];
    std::atomic<int> columns { kDefaultColumns };
    float frequency = 0.0f;
    std::atomic<double> position { 0.0 };
    int lastColumn = -1;
    float gatherMin = 0.0f;
    float gatherMax = 0.0f;

private:
    void feedSlow (const float* samples, int n, int cols, double b) noexcept;
    void feedFast (const float* samples, int n, int cols, double b) noexcept;
    void fill (int from, int to, float low, float high) noexcept;

    std::atomic<int> requestedColumns { kDefaultColumns };
};
