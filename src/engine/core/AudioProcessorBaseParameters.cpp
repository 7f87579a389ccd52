// Parameters of AudioProcessorBase: host calls, the change ring and its drain.
//
// Every write of a parameter, from any thread, takes the next serial of that parameter
// together with the value in one atomic word. The serials put all writers of a parameter
// in one order; the engine only ever applies a write newer than the one it applied last,
// and the newest write is always applied in the end. So the engine, getParameter, the
// saved state and the editor agree once the writers stop, whatever the interleaving.
#include "AudioProcessorBase.h"
#include "engine/base/ParameterWord.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using namespace ParameterWord;

juce::int64 AudioProcessorBase::monotonicMs() noexcept
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

int AudioProcessorBase::getNumParameters()
{
    return kNumParameters;
}

ParameterEntry* AudioProcessorBase::getParameterEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? parameters[index] : nullptr;
}

const juce::String AudioProcessorBase::getParameterName (int index)
{
    if (auto* entry = getParameterEntry (index))
        return entry->name;

    return {};
}

juce::String AudioProcessorBase::getParameterID (int index)
{
    // Hosts key automation and state on this. It must start with a letter (LV2 turns a
    // leading digit into '_', which would make most IDs collide) and never change.
    return "p" + juce::String (index);
}

float AudioProcessorBase::getParameter (int index)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return 0.0f;

    return toFloat (bitsOf (parameterWords[index].load (std::memory_order_acquire)));
}

float AudioProcessorBase::getParameterDefaultValue (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? factoryDefaults[index] : 0.0f;
}

juce::uint32 AudioProcessorBase::getParameterSerial (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? serialOf (parameterWords[index].load (std::memory_order_acquire)) : 0;
}

const juce::String AudioProcessorBase::getParameterText (int index)
{
    return textOfValue (index, getParameter (index));
}

juce::String AudioProcessorBase::textOfValue (int, float value) const
{
    return juce::String (value, 2);
}

bool AudioProcessorBase::valueOfText (int, const juce::String& text, float& value) const
{
    double number = 0.0;
    juce::String unit;

    if (! readNumber (text, number, unit) || unit.isNotEmpty())
        return false;

    value = (float) juce::jlimit (0.0, 1.0, number);
    return true;
}

bool AudioProcessorBase::storeParameter (int index, float v, juce::uint32 writer, bool skipSameValue,
                                         juce::uint32& serial) noexcept
{
    auto& word = parameterWords[index];
    auto old = word.load (std::memory_order_relaxed);

    for (;;)
    {
        if (skipSameValue && toFloat (bitsOf (old)) == v)
            return false;

        serial = nextSerial (old, writer);

        if (word.compare_exchange_weak (old, pack (serial, fromFloat (v)),
                                        std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
}

void AudioProcessorBase::markPending (int index) noexcept
{
    pendingBits[index / 64].fetch_or ((juce::uint64) 1 << (index % 64), std::memory_order_release);
}

void AudioProcessorBase::setParameter (int index, float v)
{
    // Hosts do send NaN and out-of-range values; neither may reach the store.
    if (! juce::isPositiveAndBelow (index, kNumParameters) || std::isnan (v))
        return;

    v = juce::jlimit (0.0f, 1.0f, v);
    juce::uint32 serial = 0;

    if (! storeParameter (index, v, kHostWrite, constructed, serial))
        return;

    // The usual case, on any thread, the audio thread included: mark it for the next
    // drain. The marks never fill up, so this never waits and never loses a change.
    if (! isNonRealtime() && constructed)
    {
        markPending (index);
        return;
    }

    // Offline or during construction: apply now, on this thread, but never at the same
    // time as the audio thread's drain.
    const juce::ScopedLock lock (getCallbackLock());
    applyNewestWrite (index);
}

juce::uint32 AudioProcessorBase::changeParameter (int index, float v, bool notifyHost)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return 0;

    holdUntilMs[index].store (holdClock() + kHoldMs, std::memory_order_relaxed);
    juce::uint32 serial = 0;
    storeParameter (index, v, kInsideWrite, false, serial);

    // With the ring full a mark carries the edit instead: it is never lost, and no
    // writer, not even one on the audio thread, ever takes the callback lock for it.
    if (! changeRing.push ({ index, v, serial }))
        overflowBits[index / 64].fetch_or ((juce::uint64) 1 << (index % 64), std::memory_order_release);

    if (notifyHost)
        sendParamChangeMessageToListeners (index, v);

    return serial;
}

void AudioProcessorBase::beginWholeEdit() noexcept
{
    wholeEdits.fetch_add (1, std::memory_order_acq_rel);
}

void AudioProcessorBase::endWholeEdit() noexcept
{
    // One more ended, one fewer open, in one step.
    wholeEdits.fetch_add (((juce::uint64) 1 << 32) - 1, std::memory_order_acq_rel);
}

bool AudioProcessorBase::isHeld (int index, juce::int64 now) const noexcept
{
    // 64-bit milliseconds: a hold, once over, stays over for the life of the instance.
    return now < holdUntilMs[index].load (std::memory_order_relaxed);
}

void AudioProcessorBase::applyNewestWrite (int index)
{
    const auto word = parameterWords[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (isNewer (serial, appliedSerial[index]))
    {
        appliedSerial[index] = serial;
        applyParameter (index, toFloat (bitsOf (word)));
    }
}

AudioProcessorBase::Marked AudioProcessorBase::applyMarkedHostWrite (int index, juce::int64 now, bool honourHold)
{
    const auto word = parameterWords[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (! isNewer (serial, appliedSerial[index]))
        return Marked::applied;

    // An inside write since: it reaches the engine with its own record, program or mark
    // (a program's values must not arrive one by one).
    if ((serial & 1u) == kInsideWrite)
        return Marked::applied;

    if (honourHold && isHeld (index, now))
        return Marked::keep;

    appliedSerial[index] = serial;
    applyParameter (index, toFloat (bitsOf (word)));
    return Marked::applied;
}

AudioProcessorBase::Marked AudioProcessorBase::applyMarkedOverflow (int index)
{
    const auto word = parameterWords[index].load (std::memory_order_acquire);
    const auto serial = serialOf (word);

    if (! isNewer (serial, appliedSerial[index]))
        return Marked::applied;

    // The newest write may belong to a program that is still being loaded: it waits for
    // that program, which then arrives whole.
    if ((serial & 1u) == kInsideWrite && programLoadsInFlight.load() != 0)
        return Marked::keep;

    appliedSerial[index] = serial;
    applyParameter (index, toFloat (bitsOf (word)));
    return Marked::applied;
}

template <typename Apply>
bool AudioProcessorBase::drainMarks (std::atomic<juce::uint64>* words, int& budget, Apply&& apply)
{
    for (int w = 0; w < kPendingWords; ++w)
    {
        if (words[w].load (std::memory_order_relaxed) == 0)
            continue;

        if (budget <= 0)
            return false;

        auto bits = words[w].exchange (0, std::memory_order_acquire);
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
            words[w].fetch_or (kept, std::memory_order_relaxed);
    }

    return true;
}

bool AudioProcessorBase::applyProgramValues (int& budget)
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
        appliedSerial[i] = applyingProgram->serials[i];
        applyParameter (i, applyingProgram->values[i]);
    }

    applyingProgram = nullptr;
    return true;
}

bool AudioProcessorBase::drainParameterChanges (int budget)
{
    return drain (budget, holdClock());
}

bool AudioProcessorBase::drain (int budget, juce::int64 now)
{
    const bool whole = budget == std::numeric_limits<int>::max();
    // An offline render plays what the host set before it, from its first block: the
    // holds only keep automation from fighting an edit while the music plays.
    const bool honourHold = ! isNonRealtime();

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
        {
            appliedSerial[record.index] = record.serial;
            applyParameter (record.index, record.value);
        }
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

void AudioProcessorBase::applyParameter (int index, float v)
{
    auto* entry = getParameterEntry (index);

    if (entry == nullptr || entry->kind == kParameterReserved)
        return;

    // The engine's side only when the value moves; the editor hears of every applied
    // write, equal or not, since it may still show an older edit the write overtook.
    int step = 0;
    bool changed = ! constructed;

    if (entry->isStepped())
    {
        step = stepOfValue (v, entry->numSteps);
        changed = changed || step != entry->getStep();

        if (changed)
        {
            *entry->target = valueOfStep (step, entry->numSteps);
            steppedParameterChanged (index, step);
        }
    }
    else
    {
        changed = changed || v != entry->value;

        if (changed)
        {
            entry->value = juce::jlimit (0.0f, 1.0f, v);
            *entry->target = entry->value + entry->offset;
            continuousParameterChanged (index, v);
        }
    }

    if (changed && entry->kind == kParameterWavePoint)
        waveTables->waveParameterChanged (index);

    // What the editor shows when it opens; it reads this on the message thread.
    const auto serial = appliedSerial[index];
    appliedWords[index].store (pack (serial, entry->isStepped() ? (juce::uint32) step : fromFloat (entry->value)),
                               std::memory_order_release);

    const GuardedPointer<EditorMailbox>::Use editor (editorLink);

    if (editor)
    {
        if (entry->isStepped())
            editor->postParameterStep (index, step, serial);
        else
            editor->postParameterValue (index, entry->value, serial);
    }
}

void AudioProcessorBase::postAllParameters (EditorMailbox& editor)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* entry = parameters[i];

        if (entry == nullptr || entry->kind == kParameterReserved)
            continue;

        // The applied value with its serial: the mailbox keeps whichever post is newer,
        // so a block applying a change at this moment can never be undone by this.
        const auto word = appliedWords[i].load (std::memory_order_acquire);

        if (entry->isStepped())
            editor.postParameterStep (i, (int) bitsOf (word), serialOf (word));
        else
            editor.postParameterValue (i, toFloat (bitsOf (word)), serialOf (word));
    }
}

void AudioProcessorBase::steppedParameterChanged (int index, int step)
{
    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->steppedParameterChanged (index, step);
}

void AudioProcessorBase::registerParameter (ParameterEntry& entry, const juce::String& name, int kind)
{
    jassert (parameterCount < kNumParameters);

    entry.name = name;
    entry.kind = kind;
    entry.index = parameterCount;
    parameters[parameterCount++] = &entry;
}

void AudioProcessorBase::registerReserved (int count)
{
    for (int i = 0; i < count; ++i)
    {
        reservedEntries.push_back (std::make_unique<ParameterEntry>());
        registerParameter (*reservedEntries.back(), "X (Reserved)", kParameterReserved);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
