#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace wobblor
{

struct EngineContext;

// Follows the host's transport into the engine context: tempo, playing, song position,
// and whether it jumped. A host that reports the position only when it changes (LV2) has
// it run on from its last report at the host's speed.
class TransportTracker
{
public:
    explicit TransportTracker (EngineContext& engineContext) noexcept : context (engineContext) {}

    // At the start of every block. `reportsOnlyChanges`: a block without a position means
    // "as before" rather than "no transport".
    void read (juce::AudioPlayHead* head, bool reportsOnlyChanges);
    // After numSamples of a block were rendered.
    void advance (int numSamples) noexcept;

    // A host bypass ran a block; the next block's start counts as a jump.
    void bypassed() noexcept { bypassedLastBlock = true; }
    // The end of a host bypass: the pan position starts where the wave is now, as it does
    // after a locate, not from where it was before the bypass.
    void resumeAfterBypass() noexcept;

    // Song time per sample: the host's speed at its last report while playing, else 1.
    double getRate() const noexcept { return transportRate; }

private:
    EngineContext& context;

    // The host's last reported transport and the samples played since.
    struct
    {
        bool known = false;
        double ppq = 0.0;
        double seconds = 0.0;
        juce::int64 samplesSince = 0;
    } lastPosition;
    double transportRate = 1.0;
    bool bypassedLastBlock = false;
};

}   // namespace wobblor
