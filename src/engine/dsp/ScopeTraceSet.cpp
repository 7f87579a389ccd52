/*
 * Fans each call out to four ScopeTrace objects built on one shared AudioNode, and hands their
 * minimum and maximum arrays to the view through a handover. On the audio thread, startSegment
 * places all four, then the input pair and the output pair are fed; feedPair plans one walk and
 * applies it to both traces at once where it can. publishIfWanted copies only after the view has
 * asked.
 */
#include "ScopeTraceSet.h"

#include <cstring>

namespace wobblor
{

ScopeTraceSet::ScopeTraceSet (AudioNode& shared)
{
    for (auto& t : traces)
        t = std::make_unique<ScopeTrace> (shared);
}

void ScopeTraceSet::reset() noexcept
{
    for (auto& t : traces)
        t->reset();
}

void ScopeTraceSet::setColumns (int newColumns) noexcept
{
    for (auto& t : traces)
        t->setColumns (newColumns);
}

void ScopeTraceSet::applyRequestedColumns() noexcept
{
    for (auto& t : traces)
        t->applyRequestedColumns();
}

void ScopeTraceSet::publishIfWanted() noexcept
{
    // With no request pending, nothing is copied, so a block costs no copy while no view reads.
    if (! handover.claimRequest())
        return;

    auto& snapshot = handover.back();

    for (int t = 0; t < kNumTraces; ++t)
    {
        std::memcpy (snapshot.minimum[t], traces[t]->minimum, sizeof (snapshot.minimum[t]));
        std::memcpy (snapshot.maximum[t], traces[t]->maximum, sizeof (snapshot.maximum[t]));
    }

    handover.publish();
}

void ScopeTraceSet::startSegment (double phase, float oscillatorFrequency) noexcept
{
    for (auto& t : traces)
        t->startSegment (phase, oscillatorFrequency);
}

void ScopeTraceSet::feedInputs (const float* left, const float* right, int n) noexcept
{
    feedPair (*traces[kInputLeft], *traces[kInputRight], left, right, n);
}

void ScopeTraceSet::feedOutputs (const float* left, const float* right, int n) noexcept
{
    feedPair (*traces[kOutputLeft], *traces[kOutputRight], left, right, n);
}

void ScopeTraceSet::feedPair (ScopeTrace& a, ScopeTrace& b, const float* first, const float* second, int n) noexcept
{
    if (n <= 0)
        return;

    // The shared walk only fits a segment of a slice's length and traces in the same
    // state; anything else (a trace fed on its own, say) walks by itself.
    if (n > ScopeWalk::kMaxSlowSamples || ! a.canApply (walk, n))
    {
        // The walk left from the input pair doesn't fit, so a new one is planned; a plan shorter
        // than n means neither trace can use it.
        if (n > ScopeWalk::kMaxSlowSamples || a.plan (walk, n) != n)
        {
            a.feed (first, n);
            b.feed (second, n);
            return;
        }
    }

    if (! b.canApply (walk, n))
    {
        // Only a fits the walk, so b walks by itself.
        a.apply (walk, first);
        b.feed (second, n);
        return;
    }

    // Both fit, so one pass steps both traces.
    ScopeTrace::applyPair (walk, a, first, b, second);
}

}   // namespace wobblor
