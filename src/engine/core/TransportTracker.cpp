#include "TransportTracker.h"
#include "EngineContext.h"
#include "HostTransportSpeed.h"

#include <cmath>
#include <utility>

namespace wobblor
{

namespace
{
constexpr double kMaxBpm = 10000.0;   // host tempos are clamped to 0..kMaxBpm
constexpr double kMaxSpeed = 64.0;    // and transport speeds to -kMaxSpeed..kMaxSpeed
}   // namespace

void TransportTracker::read (juce::AudioPlayHead* head, bool reportsOnlyChanges)
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (head != nullptr)
        position = head->getPosition();

    if (! position.hasValue())
    {
        // JUCE's LV2 wrapper has a position only in the blocks where the host sent one:
        // LV2 hosts send it when the transport starts, stops, jumps or changes tempo. In
        // between it runs on from the last one at the host's speed, as it does in the host.
        if (reportsOnlyChanges && lastPosition.known)
        {
            if (context.isPlaying)
            {
                const double elapsed = transportRate * (double) lastPosition.samplesSince / context.sampleRate;
                context.ppqPosition = lastPosition.ppq + elapsed * context.bpm / 60.0;
                context.timeInSeconds = lastPosition.seconds + elapsed;
            }

            return;
        }

        context.bpm = 120.0;
        context.isPlaying = false;
        transportRate = 1.0;
        return;
    }

    // A host that sends no tempo, or a value that is not a number, gets the default. A
    // tempo beyond any musical use is clamped: it would drive the oscillator's and the
    // scope's positions past the ranges of their integer conversions.
    const bool wasPlaying = context.isPlaying;
    const double expectedPpq = context.ppqPosition;
    const double bpm = position->getBpm().orFallback (120.0);
    context.bpm = std::isfinite (bpm) ? juce::jlimit (0.0, kMaxBpm, bpm) : 120.0;
    context.isPlaying = position->getIsPlaying();

    // Only LV2 tells the speed (time:speed); the other formats give a position every
    // block. Stopped, the oscillators run on at 1, as they always did.
    double speed = 1.0;

    if (const auto* hostSpeed = dynamic_cast<const HostTransportSpeed*> (head))
    {
        const double s = hostSpeed->getHostTransportSpeed();
        speed = std::isfinite (s) ? juce::jlimit (-kMaxSpeed, kMaxSpeed, s) : 1.0;
    }

    transportRate = context.isPlaying ? speed : 1.0;

    if (context.isPlaying)
    {
        if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            context.ppqPosition = *ppq;

        if (auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite (*seconds))
            context.timeInSeconds = *seconds;
    }

    // A start, or a position other than where the last block ended (by more than two
    // samples' worth, for hosts' rounding).
    const double tolerance = 2.0 * std::abs (transportRate) * context.bpm / (60.0 * context.sampleRate);
    context.transportJumped =
        context.isPlaying && (! wasPlaying || ! (std::abs (context.ppqPosition - expectedPpq) <= tolerance));

    lastPosition = { true, context.ppqPosition, context.timeInSeconds, 0 };
}

void TransportTracker::advance (int numSamples) noexcept
{
    // A varispeed transport moves speed * n samples of the song in n samples.
    const double moved = numSamples * transportRate;
    context.ppqPosition += moved * context.bpm / (context.sampleRate * 60.0);
    context.timeInSeconds += moved / context.sampleRate;
    context.transportJumped = false;
    lastPosition.samplesSince += numSamples;
}

void TransportTracker::resumeAfterBypass() noexcept
{
    if (std::exchange (bypassedLastBlock, false))
        context.transportJumped = true;
}

}   // namespace wobblor
