#pragma once

#include <cstdint>

namespace wobblor
{

// The audio path's per-sample loops, compiled once for each instruction set they can use.
// The widest one that the processor and its operating system both support is chosen when
// the library loads (WOBBLOR_SIMD=baseline|avx2|avx512 in the environment caps it, for
// comparisons). Every set gives the same bits: element-wise operations in the same order,
// correctly rounded square roots, no fused multiply-add.
struct SimdKernels
{
    enum Level
    {
        kBaseline = 0,   // SSE2 on x86-64, NEON on aarch64
        kAvx2,
        kAvx512,
        kNumLevels
    };

    const char* name;

    // Equal-power panning of n samples of a stereo pair by the pan position `lfo` (-1 left
    // .. 1 right), blended by "Mix": per sample from `mix`, or `mixValue` throughout when
    // mix is null. The outputs may be the inputs.
    void (*pan) (const float* lfo, const float* mix, float mixValue, const float* inL, const float* inR, float* outL,
                 float* outR, int n);

    // out[k] = table[round (scale * (start + k * step)) & mask] for k < n, the rounding to
    // the nearest integer with ties to even, as the processor converts a double. The
    // caller keeps scale * (start + n * step) below 2^50 and start + k * step exact.
    void (*readTable) (const float* table, std::uint32_t mask, double scale, double start, double step, int n,
                       float* out);

    // Folds a[0..n) and b[0..n) into the extremes g = { lowA, highA, lowB, highB } as one
    // sample after the other would (a sample replaces low only when smaller, high only when
    // larger), except that a zero may come out with either sign: the caller mends zeros.
    void (*extremes) (const float* a, const float* b, int n, float* g);

    // values[r] into rows[r][from..from + count) for each row. The rows start on 64 bytes.
    void (*fillRows) (float* const* rows, const float* values, int numRows, int from, int count);

    // to[0..n) = from[0..n); the two don't overlap. Faster than the C library's copy for a
    // block of audio, which starts up a string move.
    void (*copy) (const float* from, float* to, int n);

    // The kernels the audio path uses.
    static const SimdKernels& chosen() noexcept { return *active; }
    // Those of one level, or null when this machine or this build can't run it.
    static const SimdKernels* atLevel (Level level) noexcept;
    // Makes the audio path use one level's kernels from now on; false (and nothing
    // changed) when this machine can't run it. For tests and benchmarks, never while any
    // audio runs.
    static bool use (Level level) noexcept;

private:
    static const SimdKernels* active;
    static const bool chosenAtLoad;
};

}   // namespace wobblor
