#include "LowKeep.h"

#include <algorithm>
#include <cmath>

namespace wobblor
{

LowKeep::LowKeep (ParameterEntry& a, Pair& in, Pair& out) noexcept : amount (a), audio (in), output (out) {}

void LowKeep::prepare (double sampleRate) noexcept
{
    crossover.prepare (sampleRate);
    fadeStep = (float) (1.0 / std::max (1.0, kFadeSeconds * sampleRate));
    // A new start starts in the state the parameter asks for, with nothing to fade.
    active = *amount.target > 0.0f;
    fade = active ? 1.0f : 0.0f;
    crossover.reset (Crossover::hzOfValue (*amount.target));
}

void LowKeep::split (int n) noexcept
{
    const float v = *amount.target;
    const bool wanted = v > 0.0f;

    if (! active)
    {
        if (! wanted)
            return;

        // From off the filters start clean at the asked frequency; the fade hides their start.
        active = true;
        fade = 0.0f;
        crossover.reset (Crossover::hzOfValue (v));
    }

    float* const left = audio.target;
    float* const right = audio.second;

    if (fade == 1.0f && wanted)
    {
        crossover.process (left, right, low[0], low[1], n, Crossover::hzOfValue (v));
        return;
    }

    // Fading: the panner gets (1 - w) of the whole signal and w of the high band, and w of
    // the low band comes back after it, so w = 1 is the split and w = 0 the plain signal.
    float plain[2][kSubBlockSize];
    std::copy (left, left + n, plain[0]);
    std::copy (right, right + n, plain[1]);
    // Fading out, the frequency holds where it was.
    crossover.process (left, right, low[0], low[1], n, wanted ? Crossover::hzOfValue (v) : crossover.getFrequency());

    const float step = wanted ? fadeStep : -fadeStep;
    float w = fade;

    for (int i = 0; i < n; ++i)
    {
        w = std::clamp (w + step, 0.0f, 1.0f);

        for (int c = 0; c < 2; ++c)
        {
            float* const high = c == 0 ? left : right;
            high[i] = plain[c][i] + w * (high[i] - plain[c][i]);
            low[c][i] *= w;
        }
    }

    fade = w;
}

void LowKeep::restore (int n) noexcept
{
    if (! active)
        return;

    float* const outs[2] = { output.target, output.second };

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            outs[c][i] += low[c][i];

    // Faded out: off from the next block on, and the audio is the plain signal again.
    if (fade == 0.0f && *amount.target <= 0.0f)
        active = false;
}

}   // namespace wobblor
