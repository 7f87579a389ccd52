#include "ParameterStore.h"
#include "engine/base/ParameterWord.h"

namespace wobblor
{

using namespace ParameterWord;

ParameterStore::ParameterStore (Applier& a) : applier (a)
{
    for (auto& w : words)
        w.store (0, std::memory_order_relaxed);

    for (auto& w : appliedWords)
        w.store (0, std::memory_order_relaxed);

    for (auto& b : pendingBits)
        b.store (0, std::memory_order_relaxed);

    for (auto& b : overflowBits)
        b.store (0, std::memory_order_relaxed);

    for (auto& h : holdUntilMs)
        h.store (0, std::memory_order_relaxed);
}

juce::int64 ParameterStore::monotonicMs() noexcept
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
void ParameterStore::registerParameter (ParameterEntry& entry, const juce::String& name, int kind)
{
    jassert (count < kNumParameters);

    entry.name = name;
    entry.kind = kind;
    entry.index = count;
    entries[count++] = &entry;
}

void ParameterStore::registerReserved (int n)
{
    for (int i = 0; i < n; ++i)
    {
        reservedEntries.push_back (std::make_unique<ParameterEntry>());
        registerParameter (*reservedEntries.back(), "X (Reserved)", kParameterReserved);
    }
}

ParameterEntry* ParameterStore::getEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? entries[index] : nullptr;
}

//==============================================================================
float ParameterStore::getValue (int index) const noexcept
{
    return toFloat (bitsOf (words[index].load (std::memory_order_acquire)));
}

juce::uint32 ParameterStore::getSerial (int index) const noexcept
{
    return serialOf (words[index].load (std::memory_order_acquire));
}

juce::uint64 ParameterStore::getWord (int index) const noexcept
{
    return words[index].load (std::memory_order_acquire);
}

bool ParameterStore::store (int index, float v, juce::uint32 writer, bool skipSameValue, juce::uint32& serial) noexcept
{
    auto& word = words[index];
    auto old = word.load (std::memory_order_relaxed);

    for (;;)
    {
        if (skipSameValue && toFloat (bitsOf (old)) == v)
            return false;

        serial = nextSerial (old, writer);

        if (word.compare_exchange_weak (old, pack (serial, fromFloat (v)), std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
            return true;
    }
}

void ParameterStore::markPending (int index) noexcept
{
    pendingBits[index / 64].fetch_or ((juce::uint64) 1 << (index % 64), std::memory_order_release);
}

void ParameterStore::markOverflow (int index) noexcept
{
    overflowBits[index / 64].fetch_or ((juce::uint64) 1 << (index % 64), std::memory_order_release);
}

juce::uint32 ParameterStore::changeFromInside (int index, float v) noexcept
{
    holdUntilMs[index].store (clock() + kHoldMs, std::memory_order_relaxed);
    juce::uint32 serial = 0;
    store (index, v, kInsideWrite, false, serial);

    // With the ring full a mark carries the edit instead: it is never lost, and no
    // writer, not even one on the audio thread, ever takes the callback lock for it.
    if (! changeRing.push ({ index, v, serial }))
        markOverflow (index);

    return serial;
}

void ParameterStore::releaseHold (int index) noexcept
{
    holdUntilMs[index].store (0, std::memory_order_relaxed);
}

bool ParameterStore::isHeld (int index, juce::int64 now) const noexcept
{
    // 64-bit milliseconds: a hold, once over, stays over for the life of the instance.
    return now < holdUntilMs[index].load (std::memory_order_relaxed);
}

void ParameterStore::loadProgram (const float* values) noexcept
{
    // Programs come from the host, so nothing is held: a host change made after the load
    // is newer and wins at once, also in an export that starts right away (hosts need not
    // say that they render offline).
    programLoadsInFlight.fetch_add (1);
    auto& slot = programHandover.slotToFill();

    for (int i = 0; i < kNumParameters; ++i)
    {
        const float clamped = programValue (values[i]);
        juce::uint32 serial = 0;

        releaseHold (i);
        store (i, clamped, kInsideWrite, false, serial);
        slot.values[i] = clamped;
        slot.serials[i] = serial;
    }

    programHandover.publish();
    programLoadsInFlight.fetch_sub (1);
}

void ParameterStore::storeProgramValues (const float* values, const uint64_t* expected) noexcept
{
    programLoadsInFlight.fetch_add (1);

    for (int i = 0; i < kNumParameters; ++i)
    {
        const float v = programValue (values[i]);

        if (expected != nullptr)
        {
            juce::uint64 old = expected[i];
            const auto serial = nextSerial (old, kInsideWrite);

            if (! words[i].compare_exchange_strong (old, pack (serial, fromFloat (v)), std::memory_order_acq_rel,
                                                    std::memory_order_relaxed))
                continue;
        }
        else
        {
            juce::uint32 serial = 0;
            store (i, v, kInsideWrite, false, serial);
        }

        releaseHold (i);
        markOverflow (i);
    }

    programLoadsInFlight.fetch_sub (1);
}

//==============================================================================
void ParameterStore::beginWholeEdit() noexcept
{
    wholeEdits.fetch_add (1, std::memory_order_acq_rel);
}

void ParameterStore::endWholeEdit() noexcept
{
    // One more ended, one fewer open, in one step.
    wholeEdits.fetch_add (((juce::uint64) 1 << 32) - 1, std::memory_order_acq_rel);
}

//==============================================================================
void ParameterStore::applyWrite (int index, juce::uint32 serial, float value)
{
    appliedSerial[index] = serial;
    applier.applyParameter (index, value);
}

void ParameterStore::applyNewestWrite (int index)
{
    const auto word = words[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (isNewer (serial, appliedSerial[index]))
        applyWrite (index, serial, toFloat (bitsOf (word)));
}

ParameterStore::Marked ParameterStore::applyMarkedHostWrite (int index, juce::int64 now, bool honourHold)
{
    const auto word = words[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (! isNewer (serial, appliedSerial[index]))
        return Marked::applied;

    // An inside write since: it reaches the engine with its own record, program or mark
    // (a program's values must not arrive one by one).
    if ((serial & 1u) == kInsideWrite)
        return Marked::applied;

    if (honourHold && isHeld (index, now))
        return Marked::keep;

    applyWrite (index, serial, toFloat (bitsOf (word)));
    return Marked::applied;
}

ParameterStore::Marked ParameterStore::applyMarkedOverflow (int index)
{
    const auto word = words[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (! isNewer (serial, appliedSerial[index]))
        return Marked::applied;

    // The newest write may belong to a program that is still being loaded: it waits for
    // that program, which then arrives whole.
    if ((serial & 1u) == kInsideWrite && programLoadsInFlight.load() != 0)
        return Marked::keep;

    applyWrite (index, serial, toFloat (bitsOf (word)));
    return Marked::applied;
}

template <typename Apply>
bool ParameterStore::drainMarks (std::atomic<juce::uint64>* marks, int& budget, Apply&& apply)
{
    for (int w = 0; w < kPendingWords; ++w)
    {
        if (marks[w].load (std::memory_order_relaxed) == 0)
            continue;

        if (budget <= 0)
            return false;

        auto bits = marks[w].exchange (0, std::memory_order_acquire);
        juce::uint64 kept = 0;

        while (bits != 0)
        {
            const int bit = __builtin_ctzll (bits);
            const auto mask = (juce::uint64) 1 << bit;

            if (budget <= 0)
            {
                kept |= bits;
                break;
            }

            bits &= bits - 1;
            --budget;

            if (apply (w * 64 + bit) == Marked::keep)
                kept |= mask;
        }

        // What waits (held, or beyond the budget) stays marked for the next drain.
        if (kept != 0)
            marks[w].fetch_or (kept, std::memory_order_relaxed);
    }

    return true;
}

bool ParameterStore::applyProgramValues (int& budget)
{
    if (auto* newest = programHandover.take())
    {
        // A newer program holds every value, each newer than the last one's.
        applyingProgram = newest;
        programCursor = 0;
    }

    if (applyingProgram == nullptr)
        return true;

    for (; programCursor < kNumParameters; ++programCursor)
    {
        const int i = programCursor;

        if (! isNewer (applyingProgram->serials[i], appliedSerial[i]))
            continue;

        if (budget <= 0)
            return false;

        --budget;
        applyWrite (i, applyingProgram->serials[i], applyingProgram->values[i]);
    }

    applyingProgram = nullptr;
    return true;
}

bool ParameterStore::drain (int budget, juce::int64 now, bool honourHold)
{
    const bool whole = budget == std::numeric_limits<int>::max();

    if (! applyProgramValues (budget))
        return false;

    ChangeRecord record;

    // Bounded, so producers that keep pushing cannot keep the drain going forever.
    for (size_t taken = 0; taken < changeRing.capacity; ++taken)
    {
        if (budget <= 0)
            return false;

        if (! changeRing.pop (record))
            break;

        --budget;

        // An edit applies unless something newer was applied already.
        if (isNewer (record.serial, appliedSerial[record.index]))
            applyWrite (record.index, record.serial, record.value);
    }

    if (! drainMarks (pendingBits, budget, [&] (int i) { return applyMarkedHostWrite (i, now, honourHold); }))
        return false;

    if (! drainMarks (overflowBits, budget, [&] (int i) { return applyMarkedOverflow (i); }))
        return false;

    // A program published while this ran: its values may have been read above through an
    // overflow mark, so the rest of it comes now, in the same block.
    if (whole)
        applyProgramValues (budget);

    return applyingProgram == nullptr;
}

void ParameterStore::drainForBlock (juce::int64 now, bool honourHold)
{
    // A whole edit that was open, or ran, while this drain took changes may have reached
    // it only in part.
    const auto editsBefore = wholeEdits.load (std::memory_order_acquire);
    drain (std::numeric_limits<int>::max(), now, honourHold);
    const auto editsAfter = wholeEdits.load (std::memory_order_acquire);
    editsSettled = editsBefore == editsAfter && (juce::uint32) editsAfter == 0;
}

void ParameterStore::noteApplied (int index, juce::uint32 bits) noexcept
{
    appliedWords[index].store (pack (appliedSerial[index], bits), std::memory_order_release);
}

juce::uint64 ParameterStore::getAppliedWord (int index) const noexcept
{
    return appliedWords[index].load (std::memory_order_acquire);
}

size_t ParameterStore::pendingChanges() const noexcept
{
    size_t marked = 0;

    for (auto& bits : pendingBits)
        marked += (size_t) __builtin_popcountll (bits.load());

    return changeRing.size() + marked;
}

}   // namespace wobblor
