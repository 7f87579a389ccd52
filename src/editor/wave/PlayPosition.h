#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

namespace wobblor
{

// Where the oscillator is in its cycle, handed from the audio thread to the view: the
// highlight's tail and head as fractions of the cycle. Three relaxed atomics; a frame
// that pairs a new head with an old tail is drawn right on the next tick.
class PlayPosition
{
public:
    struct Span
    {
        bool active;
        float tail, head;
    };

    // Audio thread. Above 2.8 cycles a second a moving highlight would only flicker, so
    // it then covers most of the cycle instead.
    void set (float phase, float rate) noexcept
    {
        float t = 0.2f, h = 0.999f;

        if (! (rate > 2.8f))
        {
            h = phase - std::floor (phase);
            t = h - rate / 2.9f;

            if (t < 0.0f)
                t += 1.0f;
        }

        tail.store (t, std::memory_order_relaxed);
        head.store (h, std::memory_order_relaxed);
        active.store (1, std::memory_order_relaxed);
    }

    Span get() const noexcept
    {
        return { active.load (std::memory_order_relaxed) != 0, tail.load (std::memory_order_relaxed),
                 head.load (std::memory_order_relaxed) };
    }

private:
    std::atomic<float> tail { 0.0f };
    std::atomic<float> head { 0.0f };
    std::atomic<uint8_t> active { 0 };
};

}   // namespace wobblor
