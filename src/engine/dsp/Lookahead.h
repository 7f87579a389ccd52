#pragma once

#include "engine/core/SignalEntry.h"

namespace wobblor
{

// Delays the audio and the pan position by a few milliseconds, which the host is told as
// latency, so that a hit found in the input is known before it is heard: the restart it
// causes lands on the sample where the hit comes out, and the position glides to the
// restarted wave instead of jumping. Switching the delay on or off cross-fades between
// the delayed and the direct signal; while it is off nothing is touched.
class Lookahead
{
public:
    using Pair = SignalEntry<2 * kSubBlockSize>;   // left then right
    using Signal = SignalEntry<kSubBlockSize>;

    static constexpr double kSeconds = 0.005;
    static constexpr int kCapacity = 4096;   // a power of two; 5 ms up to 384 kHz and a slice

    Lookahead (Pair& audio, Signal& position) noexcept;

    // The delay at this rate, in samples; forgets what the delay held. A start with the
    // delay wanted starts delayed, as the latency the host was told says.
    void prepare (double sampleRate, bool wanted) noexcept;
    int getLength() const noexcept { return length; }
    static int lengthAt (double sampleRate) noexcept;

    // Delays the first n values of both signals in place while `wanted` (or while a
    // switch cross-fades).
    void process (int numSamples, bool wanted) noexcept;
    // The wave restarted at the first sample of the next process() call: the delayed
    // positions still to come glide from the one playing now to the restarted one.
    void restartAhead() noexcept { restartPending = true; }
    // Whether anything is delayed, fully or in a fade.
    bool isActive() const noexcept { return state != kOff; }
    // The delayed position playing now.
    float positionPlaying() const noexcept { return ring[2][(writeIndex - length) & kMask]; }

private:
    enum State
    {
        kOff,
        kFilling,    // writing the delay, still playing the direct signal
        kFadingIn,   // direct to delayed
        kOn,
        kFadingOut   // delayed to direct
    };

    void retarget (bool wanted) noexcept;
    void delaySpan (float* const* channels, int from, int count) noexcept;
    void glide (float restarted) noexcept;

    static constexpr int kMask = kCapacity - 1;
    static constexpr int kChannels = 3;   // left, right, position

    Pair& audio;
    Signal& position;
    float ring[kChannels][kCapacity] = {};
    int writeIndex = 0;
    int length = 1;
    State state = kOff;
    int countdown = 0;
    bool restartPending = false;
};

}   // namespace wobblor
