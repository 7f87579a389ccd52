#pragma once

#include "ParameterCount.h"
#include "ParameterEntry.h"
#include "ProgramHandover.h"
#include "engine/base/LockFreeQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace wobblor
{

constexpr int kChangeRingSize = 3449;
constexpr juce::int64 kHoldMs = 1200;

// Every parameter's newest write and what the engine applied of it, and the ways writes
// travel to the engine: the change ring, the pending and overflow marks, the holds that
// keep host automation behind inside edits, whole edits, and whole programs.
//
// Every write, from any thread, takes the next serial of its parameter together with the
// value in one atomic word. The serials put all writers of a parameter in one order; the
// engine only ever applies a write newer than the one it applied last, and the newest
// write is always applied in the end. So the engine, the host, the saved state and the
// editor agree once the writers stop, whatever the interleaving.
class ParameterStore
{
public:
    // Where the drain hands the writes it applies (under the callback lock).
    class Applier
    {
    public:
        virtual ~Applier() = default;
        virtual void applyParameter (int index, float value) = 0;
    };

    // An edit from inside the plug-in (editor, program load) on its way to the engine.
    struct ChangeRecord
    {
        int32_t index = 0;
        float value = 0.0f;
        juce::uint32 serial = 0;   // stale once something newer has been applied
    };

    // A ring of 3449 slots holds at most 3448 pending changes.
    using ChangeRing = LockFreeQueue<ChangeRecord, kChangeRingSize - 1>;
    using Clock = juce::int64 (*)() noexcept;

    explicit ParameterStore (Applier& applier);

    //==================================================================== entries
    void registerParameter (ParameterEntry& entry, const juce::String& name, int kind);
    void registerReserved (int count);
    int getCount() const noexcept { return count; }
    ParameterEntry* getEntry (int index) const noexcept;
    // Tests stand their own entry in for one.
    void replaceEntry (int index, ParameterEntry* entry) noexcept { entries[index] = entry; }

    //==================================================================== writes
    // The newest write's value and serial; the index must be valid.
    float getValue (int index) const noexcept;
    juce::uint32 getSerial (int index) const noexcept;
    juce::uint64 getWord (int index) const noexcept;
    // Stores a write with the next serial, unless `skipSameValue` and the value is the
    // same; returns whether it stored.
    bool store (int index, float v, juce::uint32 writer, bool skipSameValue, juce::uint32& serial) noexcept;
    // A host write for the next drain. The marks never fill up: this never waits and
    // never loses a change.
    void markPending (int index) noexcept;
    // An edit from inside: holds host automation off the parameter for kHoldMs and queues
    // the edit (or marks it, with the ring full). Returns its serial.
    juce::uint32 changeFromInside (int index, float v) noexcept;
    void releaseHold (int index) noexcept;

    // A stored program value as a parameter takes it: within 0..1 (a NaN as 1).
    static float programValue (float v) noexcept { return v < 0.0f ? 0.0f : juce::jmin (1.0f, v); }
    // A program's values, readable at once; the engine takes all of them in one drain.
    void loadProgram (const float* values) noexcept;
    // The same through the marks, which the next block's drain takes all together. With
    // `expected`, a value changes only if nothing wrote it since.
    void storeProgramValues (const float* values, const uint64_t* expected) noexcept;

    //==================================================================== whole edits
    void beginWholeEdit() noexcept;
    void endWholeEdit() noexcept;
    // Audio thread: whether the last block's drain saw no whole edit in progress.
    bool wholeEditsSettled() const noexcept { return editsSettled; }

    //==================================================================== the engine's side
    // Under the callback lock. Applies at most `budget` changes; true when nothing is left.
    // A program is always applied whole by an unbounded drain, whatever part a bounded
    // one took before.
    bool drain (int budget, juce::int64 now, bool honourHold);
    // A block's drain: everything, noting whether a whole edit overlapped it.
    void drainForBlock (juce::int64 now, bool honourHold);
    // Applies the newest write if the engine has not applied it yet.
    void applyNewestWrite (int index);
    // The serial of the write last applied; under the callback lock.
    juce::uint32 getAppliedSerial (int index) const noexcept { return appliedSerial[index]; }
    // Records what the engine made of the write last applied (step or value bits), for an
    // editor that opens; read on any thread.
    void noteApplied (int index, juce::uint32 bits) noexcept;
    juce::uint64 getAppliedWord (int index) const noexcept;

    //==================================================================== the holds' clock
    juce::int64 now() const noexcept { return clock(); }
    // Tests replace it.
    void setClock (Clock c) noexcept { clock = c; }
    // Edits waiting: queued ones and marked host writes.
    size_t pendingChanges() const noexcept;
    ChangeRing& getChangeRing() noexcept { return changeRing; }

private:
    enum class Marked
    {
        applied,
        keep
    };

    static constexpr int kPendingWords = (kNumParameters + 63) / 64;
    static juce::int64 monotonicMs() noexcept;

    bool isHeld (int index, juce::int64 now) const noexcept;
    void markOverflow (int index) noexcept;
    Marked applyMarkedHostWrite (int index, juce::int64 now, bool honourHold);
    Marked applyMarkedOverflow (int index);
    template <typename Apply>
    bool drainMarks (std::atomic<juce::uint64>* words, int& budget, Apply&& apply);
    bool applyProgramValues (int& budget);
    void applyWrite (int index, juce::uint32 serial, float value);

    Applier& applier;
    Clock clock = monotonicMs;

    // Per parameter, (serial << 32 | value bits) of the newest write from any thread. The
    // serial's low bit tells host from inside writes.
    std::atomic<juce::uint64> words[kNumParameters];
    // The serial of the write last applied to the engine: under the callback lock only.
    juce::uint32 appliedSerial[kNumParameters] {};
    // (serial << 32 | step or value bits) as last applied, for an editor that opens.
    std::atomic<juce::uint64> appliedWords[kNumParameters];

    int count = 0;
    ParameterEntry* entries[kNumParameters] {};
    std::vector<std::unique_ptr<ParameterEntry>> reservedEntries;

    ChangeRing changeRing;
    // Host writes (and edits that found the ring full) mark their parameter here; the
    // drain applies the newest write of each marked parameter.
    std::atomic<juce::uint64> pendingBits[kPendingWords];
    // Edits that found the ring full mark their parameter here instead.
    std::atomic<juce::uint64> overflowBits[kPendingWords];
    // Until when host automation waits behind an inside edit, in clock milliseconds.
    std::atomic<juce::int64> holdUntilMs[kNumParameters];

    // Whole edits: (how many ended << 32) | how many are open.
    std::atomic<juce::uint64> wholeEdits { 0 };
    bool editsSettled = true;

    // Program loads hand their values to the engine here, whole.
    ProgramHandover programHandover;
    std::atomic<int> programLoadsInFlight { 0 };
    // The engine's side of the program hand-over: the program being applied and how far.
    const ProgramHandover::Program* applyingProgram = nullptr;
    int programCursor = 0;
};

}   // namespace wobblor
