#include "WaveLfo.h"
#include "PhaseWalker.h"
#include "SimdKernels.h"
#include "WaveCubic.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"

#include <cmath>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace wobblor
{

namespace
{
    constexpr int kLoopLengthUnits[18] = { 1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 392, 512, 1024, 2048, 4096 };

    // Round to nearest, ties to even, under the default rounding mode; low 32 bits kept.
    inline uint32_t roundToIndex (double x) noexcept
    {
       #if defined (__SSE2__) || defined (_M_X64)
        return (uint32_t) _mm_cvtsd_si64 (_mm_set_sd (x));
       #else
        return (uint32_t) std::lrint (x);
       #endif
    }

    // Brings the phase into [0, 1) for either sign.
    inline double wrapPhase (double phase) noexcept
    {
        return phase - std::nearbyint (phase - 0.499999985);
    }
}

WaveLfo::WaveLfo (AudioNode& shared, ParameterEntry& loopLengthEntry, ParameterEntry& speedEntry,
                  ParameterEntry& speedTypeEntry, ParameterEntry& phaseEntry, SignalEntry<kSubBlockSize>& outputSignal)
    : AudioNode (shared),
      loopLength (loopLengthEntry),
      speed (speedEntry),
      speedType (speedTypeEntry),
      phaseOffset (phaseEntry),
      wave (&model->waves[0]),
      output (outputSignal)
{
}

int WaveLfo::unitsOfLoopLength (int step)
{
    return kLoopLengthUnits[step < 0 ? 0 : (step > 17 ? 17 : step)];
}

int WaveLfo::levelForFrequency (double frequency)
{
    // Coarser levels as the rate rises keep audio-rate use from aliasing. The threshold
    // is 44100 / 8192 whatever the sample rate.
    constexpr float base = 5.383301f;
    const float f = (float) frequency;

    if (f < base)
        return 0;

    const float invLn2 = 1.0f / std::log (2.0f);
    const int level = (int) (std::log (f / base) * invLn2);
    return level < 10 ? level : 10;
}

double WaveLfo::readOffset() const noexcept
{
    return isOneShotType (speedType.getStep()) ? 0.0 : (double) *phaseOffset.target;
}

double WaveLfo::readPhase() const noexcept
{
    const double offset = readOffset();
    return wrapPhase (offset != 0.0 ? phase + offset : phase);
}

void WaveLfo::noteOn (int newNote, int /*velocity*/)
{
    note = newNote;
    oneShotDone = false;
    phase = 0.0;
}

void WaveLfo::useWave (int waveIndex)
{
    const int i = waveIndex < 0 ? 0 : (waveIndex >= kNumWaves ? kNumWaves - 1 : waveIndex);
    wave = &model->waves[i];
}

void WaveLfo::updateRate()
{
    const int type = speedType.getStep();

    switch (type)
    {
        case kBeatSynced:
        case kBeatRetrig:
        case kBeatOneShot:
        {
            const int units = unitsOfLoopLength (loopLength.getStep());
            frequency = context->bpm / (units * 1.875);

            if (type == kBeatSynced)
                phase = context->ppqPosition * 32.0 / units;

            break;
        }

        case kHertzSynced:
        case kHertzRetrig:
        case kHertzOneShot:
        {
            const float hz = 0.02f * std::pow (2.0f, 18.0f * *speed.target);
            frequency = (double) hz;

            if (type == kHertzSynced)
                phase = frequency * context->timeInSeconds;

            break;
        }

        default:
        {
            const int n = note < 0 ? 0 : (note > 127 ? 127 : note);
            frequency = (double) context->noteFrequencies[n];
            break;
        }
    }

    phase = wrapPhase (phase);
}

void WaveLfo::finishedOutput (int numSamples)
{
    // Re-read at every call: the wave may have been rebuilt or switched meanwhile.
    const float rest = wave->restValue;

    if (rampRemaining == 0)
    {
        output.setConstant (rest);
        return;
    }

    const int rampSamples = numSamples > rampRemaining ? rampRemaining : numSamples;
    float* out = writePosition;
    float value = rampValue;

    for (int i = 0; i < rampSamples; ++i)
    {
        value += rampStep;
        out[i] = value;
    }

    for (int i = rampSamples; i < numSamples; ++i)
        out[i] = rest;

    rampValue = value;
    rampRemaining -= rampSamples;
    writePosition = out + numSamples;
}

void WaveLfo::render (int numSamples)
{
    const int type = speedType.getStep();

    if (oneShotDone && ! isOneShotType (type))
        oneShotDone = false;

    if (oneShotDone)
    {
        output.varying = true;
        writePosition = output.target;
        finishedOutput (numSamples);
        return;
    }

    if (! wave->hasPoints)
    {
        // An empty wave sits at the centre while the phase keeps running, so points added
        // later are heard from the running phase on.
        output.setConstant (0.0f);
        updateRate();
        rampRemaining = 0;
        phase += frequency * numSamples / context->sampleRate;
        return;
    }

    // The renderer is the one the previous render chose: a change of speed type reaches
    // the one-shot renderer one segment later.
    const bool useOneShotRenderer = oneShotMode;

    output.varying = true;
    writePosition = output.target;
    oneShotMode = isOneShotType (type);

    updateRate();
    const int level = levelForFrequency (frequency);
    phase = wrapPhase (phase);

    const double increment = frequency / context->sampleRate;
    const int size = kCubicOversampling * (8192 >> level);
    const uint32_t mask = (uint32_t) size - 1;
    const double scale = (double) size;
    const float* const table = oversampled.entries (*wave, context->levelStarts, level);
    float* const out = writePosition;

    // The looping types read ahead by "Phase"; `phase` itself stays where the song
    // position or the last note put it. No offset leaves the arithmetic untouched.
    const double offset = isOneShotType (type) ? 0.0 : (double) *phaseOffset.target;
    double p = offset != 0.0 ? wrapPhase (phase + offset) : phase;

    // Runs of samples whose phases are exact multiples of one step go to the vector
    // kernel; the samples between them, one at a time. The one-shot cycle ends on a single
    // sample, as runs stop short of its end. The kernel's integer conversion holds below
    // 2^51: runs stay below 2^50.
    constexpr double runLimit = 1125899906842624.0;
    const double runEnd = useOneShotRenderer ? oneShotEnd : runLimit / scale;
    const auto& kernels = SimdKernels::chosen();
    PhaseWalker walker (increment);
    int i = 0;

    while (i < numSamples)
    {
        const double start = p;

        if (const int run = walker.jump (p, runEnd, numSamples - i); run > 0)
        {
            kernels.readTable (table, mask, scale, start, walker.runStep(), run, out + i);
            i += run;
            continue;
        }

        const float value = table[roundToIndex (scale * p) & mask];
        out[i++] = value;
        p += increment;

        if (useOneShotRenderer && p >= oneShotEnd)
        {
            // The cycle is over: glide from here to the rest value within 200 ms.
            phase = p - offset;
            writePosition = out + i;

            const float rest = wave->restValue;
            rampRemaining = (int) (context->sampleRateF * 0.2f);
            rampValue = value;
            rampStep = (rest - rampValue) / (float) rampRemaining;

            finishedOutput (numSamples - i);
            oneShotDone = true;
            return;
        }
    }

    phase = p - offset;
    writePosition = out + numSamples;
}

}   // namespace wobblor
