#include "Lookahead.h"

#include <algorithm>
#include <cmath>

namespace wobblor
{

Lookahead::Lookahead (Pair& a, Signal& p) noexcept : audio (a), position (p) {}

int Lookahead::lengthAt (double sampleRate) noexcept
{
    const auto samples = (int) std::lround (kSeconds * sampleRate);
    return std::clamp (samples, 1, kCapacity - 2 * kSubBlockSize);
}

void Lookahead::prepare (double sampleRate, bool wanted) noexcept
{
    length = lengthAt (sampleRate);

    for (auto& channel : ring)
        std::fill (std::begin (channel), std::end (channel), 0.0f);

    writeIndex = 0;
    restartPending = false;
    // A new start: the delay starts empty, as in any plug-in with latency.
    state = wanted ? kOn : kOff;
}

void Lookahead::retarget (bool wanted) noexcept
{
    // A switch half-way through a fade turns back from where it is.
    for (int pass = 0; pass < 2; ++pass)
    {
        switch (state)
        {
            case kOff:
                if (wanted)
                {
                    state = kFilling;
                    countdown = length;
                }
                break;

            case kFilling:
                if (! wanted)
                    state = kOff;
                else if (countdown == 0)
                {
                    state = kFadingIn;
                    countdown = length;
                }
                break;

            case kFadingIn:
                if (! wanted)
                {
                    state = kFadingOut;
                    countdown = length - countdown;
                }
                else if (countdown == 0)
                    state = kOn;
                break;

            case kOn:
                if (! wanted)
                {
                    state = kFadingOut;
                    countdown = length;
                }
                break;

            case kFadingOut:
                if (wanted)
                {
                    state = kFadingIn;
                    countdown = length - countdown;
                }
                else if (countdown == 0)
                    state = kOff;
                break;
        }
    }
}

void Lookahead::process (int n, bool wanted) noexcept
{
    // An empty segment comes before a note or hit at a slice's first sample: nothing to
    // delay, and a restart asked for after it belongs to the next one.
    if (n <= 0)
        return;

    if (state == kOff && ! wanted)
    {
        restartPending = false;
        return;
    }

    if (! position.varying)
    {
        std::fill (position.target + 1, position.target + n, position.target[0]);
        position.varying = true;
    }

    float* const channels[kChannels] = { audio.target, audio.second, position.target };

    if (restartPending && state == kOn)
        glide (position.target[0]);

    restartPending = false;

    for (int i = 0; i < n;)
    {
        retarget (wanted);

        if (state == kOff)
            return;

        if (state == kOn)
        {
            delaySpan (channels, i, n - i);
            return;
        }

        // Fading: the share of the delayed signal in this sample.
        const float share = state == kFilling    ? 0.0f
                            : state == kFadingIn ? 1.0f - (float) countdown / (float) length
                                                 : (float) countdown / (float) length;
        const int readIndex = (writeIndex - length) & kMask;

        for (int c = 0; c < kChannels; ++c)
        {
            const float direct = channels[c][i];
            ring[c][writeIndex] = direct;
            channels[c][i] = direct + (ring[c][readIndex] - direct) * share;
        }

        writeIndex = (writeIndex + 1) & kMask;
        --countdown;
        ++i;
    }
}

void Lookahead::delaySpan (float* const* channels, int from, int count) noexcept
{
    // All of the span goes in first, then the delayed span comes out: with a delay shorter
    // than the span, its end is read back from what just went in.
    const int readIndex = (writeIndex - length) & kMask;
    const int inFirst = std::min (count, kCapacity - writeIndex);
    const int outFirst = std::min (count, kCapacity - readIndex);

    for (int c = 0; c < kChannels; ++c)
    {
        float* const x = channels[c] + from;
        float* const r = ring[c];

        std::copy (x, x + inFirst, r + writeIndex);
        std::copy (x + inFirst, x + count, r);
        std::copy (r + readIndex, r + readIndex + outFirst, x);
        std::copy (r, r + (count - outFirst), x + outFirst);
    }

    writeIndex = (writeIndex + count) & kMask;
}

void Lookahead::glide (float restarted) noexcept
{
    // The position about to play, and the ones still held behind it, which would finish
    // the old cycle: they become a straight line to the restarted wave's first value.
    auto& r = ring[2];
    const int first = (writeIndex - length) & kMask;
    const float from = r[first];
    const float step = (restarted - from) / (float) length;

    for (int k = 1; k < length; ++k)
        r[(first + k) & kMask] = from + step * (float) k;
}

}   // namespace wobblor
