#pragma once

#include "engine/core/AudioNode.h"
#include "engine/core/ParameterEntry.h"

#include <atomic>

namespace wobblor
{

// The column walk of one segment: where the write position goes, sample by sample, and
// which columns receive what. It depends only on the trace's position, its gathered
// column, the columns per sample and the segment's length, which all four traces share,
// so it is worked out once and applied to each of them.
struct ScopeWalk
{
    // Below one column per sample a segment is planned in pieces of at most this length.
    static constexpr int kMaxSlowSamples = 512;
    // Above, skipping leaves at most columns + 2 samples, each writing up to two runs.
    static constexpr int kMaxSteps = 2 * (632 + 2) + 2;

    // For b < 1: sample `sample` enters column `from` (== `to`), which receives what was
    // gathered before it. For b >= 1: columns from..to receive sample `sample`, or what
    // was gathered before the segment when `sample` is -1.
    struct Step { int sample, from, to; };

    // b follows from the frequency, the length and the sample rate.
    bool matches (double position, int lastColumn, float hz, double rate, int columns, int n) const noexcept
    {
        return valid && startPosition == position && startLastColumn == lastColumn && frequency == hz
            && sampleRate == rate && columns == numColumns && n == numSamples;
    }

    bool valid = false;
    bool fast = false;
    double startPosition = 0.0;
    int startLastColumn = -1;
    double perSample = 0.0;
    float frequency = 0.0f;
    double sampleRate = 0.0;
    int numColumns = 0;
    int numSamples = 0;

    double endPosition = 0.0;
    int endLastColumn = -1;
    int firstStep = 0;                 // steps before it are overwritten within the segment
    int numSteps = 0;
    Step steps[kMaxSteps];
};

// One oscilloscope row: the smallest and largest sample of each column, over one
// oscillator cycle spread across `columns` columns.
//
// Threads: the audio thread is the only writer of everything below, and the only reader
// of the columns: the view gets copies of them through ScopeTraceSet's snapshots, so they
// are plain floats the walk can write many at a time. `position` and `columns` stay
// relaxed atomics, so any thread may still ask where the trace stands. The view asks for
// a new length with setColumns; the audio thread takes it over at its next segment.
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

    // Audio thread: works out the walk of the next n samples from this trace's state into
    // `walk`. Returns the number of samples it covers: n, or less when b < 1 and n is
    // longer than a piece; 0 when there is nothing to capture.
    int plan (ScopeWalk& walk, int n) const noexcept;

    // Audio thread: true when `walk` was planned from exactly this trace's state.
    bool canApply (const ScopeWalk& walk, int n) const noexcept;

    // Audio thread: writes the columns of a planned walk from these samples and moves on.
    void apply (const ScopeWalk& walk, const float* samples) noexcept;

    // Audio thread: the same for two traces in the walk's starting state at once.
    static void applyPair (const ScopeWalk& walk, ScopeTrace& a, const float* samplesA,
                           ScopeTrace& b, const float* samplesB) noexcept;

    // Columns advanced per sample at the current frequency and length.
    double columnsPerSample (int cols) const noexcept;

    // A fast segment (a column or more per sample) skips the samples that later samples of
    // the same segment would overwrite, so it never costs more than cols + 2 samples: where
    // it starts then, from the position and last column it had before the segment.
    struct Skip
    {
        int first = 0;   // the first sample fed
        double position = 0.0;
        int lastColumn = -1;
    };
    static Skip skipOverwritten (int numSamples, double perSample, int cols, double position, int lastColumn) noexcept;

    int getColumns() const noexcept        { return columns.load (std::memory_order_relaxed); }
    double getPosition() const noexcept    { return position.load (std::memory_order_relaxed); }

    ParameterEntry& zoom;                  // names the view's zoom parameter; capture does not use it
    float restLevel = 0.0f;
    alignas (64) float minimum[kMaxColumns];
    alignas (64) float maximum[kMaxColumns];
    std::atomic<int> columns { kDefaultColumns };
    float frequency = 0.0f;
    std::atomic<double> position { 0.0 };
    int lastColumn = -1;
    float gatherMin = 0.0f;
    float gatherMax = 0.0f;

private:
    static void planSlow (ScopeWalk&) noexcept;
    static void planFast (ScopeWalk&) noexcept;

    ScopeWalk scratch;                     // the walk of a trace fed on its own

    std::atomic<int> requestedColumns { kDefaultColumns };
};

}   // namespace wobblor
