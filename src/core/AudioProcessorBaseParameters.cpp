// Parameters of AudioProcessorBase: host calls, the change ring and its drain.
#include "AudioProcessorBase.h"
#include "AudioProcessorMixin.h"
#include "../gui/AudioEditorBase.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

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

    return parameterValues[index].load (std::memory_order_relaxed);
}

const juce::String AudioProcessorBase::getParameterText (int index)
{
    return juce::String (getParameter (index), 2);
}

void AudioProcessorBase::setParameter (int index, float v)
{
    // Hosts do send NaN and out-of-range values; neither may reach the store.
    if (! juce::isPositiveAndBelow (index, kNumParameters) || std::isnan (v))
        return;

    v = juce::jlimit (0.0f, 1.0f, v);

    if (! isNonRealtime() && constructed)
    {
        if (v == parameterValues[index].load (std::memory_order_relaxed))
            return;

        parameterValues[index].store (v, std::memory_order_relaxed);

        if (changeRing.push ({ index, 0, 0.0f, 0 }))
            return;
    }
    else if (v == parameterValues[index].load (std::memory_order_relaxed) && constructed)
    {
        return;
    }

    // Offline, during construction or with the ring full: apply now, on this thread,
    // but never at the same time as the audio thread's drain. The new serial makes any
    // edit still queued for this index (a program load, say) stale, so it cannot undo this.
    parameterValues[index].store (v, std::memory_order_relaxed);
    insideSerial[index].fetch_add (1);
    const juce::ScopedLock lock (getCallbackLock());
    applyParameter (index, v);
}

void AudioProcessorBase::changeParameter (int index, float v, bool notifyHost)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return;

    // 0 means "no hold", so never store it as a deadline.
    const auto until = juce::Time::getApproximateMillisecondCounter() + kHoldMs;
    holdUntilMs[index].store (until != 0 ? until : 1, std::memory_order_relaxed);
    parameterValues[index].store (v, std::memory_order_relaxed);
    const auto serial = insideSerial[index].fetch_add (1) + 1;

    // With the ring full, apply now rather than lose the edit: the host already sees it.
    // Its serial makes any older edit still queued for this index stale.
    if (! changeRing.push ({ index, 1, v, serial }))
    {
        const juce::ScopedLock lock (getCallbackLock());
        applyParameter (index, v);
    }

    if (notifyHost)
        sendParamChangeMessageToListeners (index, v);
}

bool AudioProcessorBase::isHeld (int index, juce::uint32 now) const noexcept
{
    const auto until = holdUntilMs[index].load (std::memory_order_relaxed);
    return until != 0 && (juce::int32) (now - until) <= 0;
}

void AudioProcessorBase::drainParameterChanges()
{
    if (changeRing.isEmpty())
        return;

    const auto now = juce::Time::getApproximateMillisecondCounter();
    bool anyDeferred = false;
    ChangeRecord record;

    // Bounded, so producers that keep pushing cannot keep the drain going forever.
    for (size_t taken = 0; taken < changeRing.capacity && changeRing.pop (record); ++taken)
    {
        const int i = record.index;

        if (record.source == 1)
        {
            // The inside value is already in parameterValues (changeParameter put it
            // there); writing it again here would overwrite a newer host value.
            deferred.reset ((size_t) i);

            if (record.serial == insideSerial[i].load())
                applyParameter (i, record.value);
        }
        else if (! isHeld (i, now))
        {
            applyParameter (i, parameterValues[i].load (std::memory_order_relaxed));
        }
        else
        {
            deferred.set ((size_t) i);
            anyDeferred = true;
        }
    }

    if (! anyDeferred)
        return;

    for (int i = 0; i < kNumParameters; ++i)
    {
        if (deferred.test ((size_t) i))
        {
            deferred.reset ((size_t) i);
            changeRing.push ({ i, 0, 0.0f, 0 });
        }
    }
}

void AudioProcessorBase::discardPendingChanges() noexcept
{
    ChangeRecord record;

    for (size_t taken = 0; taken < changeRing.capacity && changeRing.pop (record); ++taken)
    {
    }
}

void AudioProcessorBase::applyParameter (int index, float v)
{
    auto* entry = getParameterEntry (index);

    if (entry == nullptr || entry->kind == kParameterReserved)
        return;

    int step = 0;

    if (entry->isStepped())
    {
        step = stepOfValue (v, entry->numSteps);

        if (constructed && step == entry->getStep())
            return;

        *entry->target = valueOfStep (step, entry->numSteps);
        steppedParameterChanged (index, step);
    }
    else
    {
        if (constructed && v == entry->value)
            return;

        entry->value = juce::jlimit (0.0f, 1.0f, v);
        *entry->target = entry->value + entry->offset;
        continuousParameterChanged (index, v);
    }

    if (entry->kind == kParameterWavePoint)
        waveProcessor->waveParameterChanged (index);

    const GuardedPointer<AudioEditorBase>::Use editor (editorLink);

    if (editor)
    {
        if (entry->isStepped())
            editor->postParameterStep (index, step);
        else
            editor->postParameterValue (index, v);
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
