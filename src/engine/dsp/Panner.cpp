#include "Panner.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define WOBBLOR_PANNER_SSE 1
#else
 #define WOBBLOR_PANNER_SSE 0
#endif

namespace wobblor
{

namespace
{
    // Computed once; the gains at full "Mix" are sqrt (2t) and sqrt (2 (1 - t)).
    const float kRoot2 = std::sqrt (2.0f);

    inline float squareRoot (float x) noexcept
    {
       #if WOBBLOR_PANNER_SSE
        // The plain instruction: correctly rounded like std::sqrt, without the errno path
        // that keeps the compiler from vectorising.
        return _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (x)));
       #else
        return std::sqrt (x);
       #endif
    }

    inline void panSample (float lfo, float mix, float g, float inL, float inR, float& outL, float& outR) noexcept
    {
        float t = 0.5f * lfo + 0.5f;
        t = t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f);

        outL = ((squareRoot (t) * g - 1.0f) * mix + 1.0f) * inL;
        outR = ((squareRoot (1.0f - t) * g - 1.0f) * mix + 1.0f) * inR;
    }

    // Four samples per step; the same operations in the same order as panSample.
   #if WOBBLOR_PANNER_SSE
    inline void panFour (const float* lfo, __m128 mix, __m128 g, const float* inL, const float* inR,
                         float* outL, float* outR) noexcept
    {
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 one = _mm_set1_ps (1.0f);

        __m128 t = _mm_add_ps (_mm_mul_ps (half, _mm_loadu_ps (lfo)), half);
        t = _mm_min_ps (_mm_max_ps (t, _mm_setzero_ps()), one);

        const __m128 gainL = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_sqrt_ps (t), g), one), mix), one);
        const __m128 gainR = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_sqrt_ps (_mm_sub_ps (one, t)), g), one), mix), one);

        _mm_storeu_ps (outL, _mm_mul_ps (gainL, _mm_loadu_ps (inL)));
        _mm_storeu_ps (outR, _mm_mul_ps (gainR, _mm_loadu_ps (inR)));
    }
   #endif
}

void Panner::render (int numSamples)
{
    auto& lfoSignal = signals.position;
    auto& mixSignal = signals.mix;

    if (! lfoSignal.varying)
    {
        const float c = lfoSignal.target[0];

        for (int i = 1; i < numSamples; ++i)
            lfoSignal.target[i] = c;

        lfoSignal.varying = true;
    }

    const float g = kRoot2;
    const float* const lfo = lfoSignal.target;
    const float* const inL = signals.input.target;
    const float* const inR = signals.input.second;
    float* const outL = signals.output.target;
    float* const outR = signals.output.second;
    int i = 0;

    if (mixSignal.varying)
    {
        const float* const mix = mixSignal.target;

       #if WOBBLOR_PANNER_SSE
        for (; i + 4 <= numSamples; i += 4)
            panFour (lfo + i, _mm_loadu_ps (mix + i), _mm_set1_ps (g), inL + i, inR + i, outL + i, outR + i);
       #endif

        for (; i < numSamples; ++i)
            panSample (lfo[i], mix[i], g, inL[i], inR[i], outL[i], outR[i]);
    }
    else
    {
        const float mix = mixSignal.target[0];

       #if WOBBLOR_PANNER_SSE
        for (; i + 4 <= numSamples; i += 4)
            panFour (lfo + i, _mm_set1_ps (mix), _mm_set1_ps (g), inL + i, inR + i, outL + i, outR + i);
       #endif

        for (; i < numSamples; ++i)
            panSample (lfo[i], mix, g, inL[i], inR[i], outL[i], outR[i]);
    }
}

}   // namespace wobblor
