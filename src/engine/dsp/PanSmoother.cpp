#include "PanSmoother.h"
#include "engine/core/EngineContext.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define WOBBLOR_SMOOTHER_SSE 1
#else
 #define WOBBLOR_SMOOTHER_SSE 0
#endif

namespace wobblor
{

namespace
{
    // One sample of the limit. Within reach the input itself comes out, bit for bit; the
    // bounds are computed exactly as firstJump below compares against them.
    inline float limited (float x, float previous, float step) noexcept
    {
        const float low = previous - step;
        const float high = previous + step;
        return x < low ? low : (x > high ? high : x);
    }

    // The first index from `from` on whose value lies out of reach of the one before it
    // (`previous` before `from`), or n. Values up to there pass unchanged.
    int firstJump (const float* x, int from, int n, float previous, float step) noexcept
    {
        int i = from;

        if (i < n)
        {
            if (x[i] < previous - step || x[i] > previous + step)
                return i;
            ++i;
        }

       #if WOBBLOR_SMOOTHER_SSE
        const __m128 reach = _mm_set1_ps (step);

        for (; i + 4 <= n; i += 4)
        {
            const __m128 current = _mm_loadu_ps (x + i);
            const __m128 before = _mm_loadu_ps (x + i - 1);
            const __m128 out = _mm_or_ps (_mm_cmplt_ps (current, _mm_sub_ps (before, reach)),
                                          _mm_cmpgt_ps (current, _mm_add_ps (before, reach)));

            if (const int mask = _mm_movemask_ps (out); mask != 0)
                return i + __builtin_ctz ((unsigned) mask);
        }
       #endif

        for (; i < n; ++i)
            if (x[i] < x[i - 1] - step || x[i] > x[i - 1] + step)
                return i;

        return n;
    }
}

PanSmoother::PanSmoother (AudioNode& shared, ParameterEntry& smoothEntry, SignalEntry<kSubBlockSize>& signalToLimit)
    : AudioNode (shared), smooth (smoothEntry), signal (signalToLimit)
{
}

float PanSmoother::maxStepOf (float value, double sampleRate) noexcept
{
    const double seconds = secondsOfValue (value);

    if (! (seconds > 0.0) || ! (sampleRate > 0.0))
        return 0.0f;

    // A hair under the exact limit, so that the float rounding of a step taken near a
    // full pan position never makes it larger than the limit.
    return (float) (2.0 / (seconds * sampleRate) * (1.0 - 1.0 / 4096.0));
}

void PanSmoother::process (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    float* const x = signal.target;
    const float step = maxStepOf (*smooth.target, context->sampleRate);

    if (! primed)
    {
        last = x[0];
        primed = true;
    }

    if (step <= 0.0f)
    {
        // Off: the signal passes untouched; only remember where it ends.
        last = signal.varying ? x[numSamples - 1] : x[0];
        return;
    }

    if (! signal.varying)
    {
        const float c = x[0];

        if (limited (c, last, step) == c)
        {
            last = c;   // within reach: the constant stands
            return;
        }

        rampTowards (c, step, numSamples);
        return;
    }

    // Runs within reach pass as they are; after a jump the output follows in steps of at
    // most `step` until it meets the input again.
    float previous = last;
    int i = 0;

    while (i < numSamples)
    {
        const int jump = firstJump (x, i, numSamples, previous, step);

        if (jump > i)
            previous = x[jump - 1];

        i = jump;

        while (i < numSamples)
        {
            const float input = x[i];
            const float output = limited (input, previous, step);
            x[i++] = output;
            previous = output;

            if (output == input)
                break;
        }
    }

    last = previous;
}

void PanSmoother::rampTowards (float c, float step, int numSamples) noexcept
{
    float* const x = signal.target;
    float previous = last;

    for (int i = 0; i < numSamples; ++i)
    {
        previous = limited (c, previous, step);
        x[i] = previous;
    }

    signal.varying = true;
    last = previous;
}

}   // namespace wobblor
