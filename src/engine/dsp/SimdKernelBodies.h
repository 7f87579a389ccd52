#pragma once

// The kernels' code, as templates on xsimd's instruction-set tags. Only the SimdKernels*.cpp
// units include this, each compiled for its own instruction set. Everything here has
// internal linkage (the unnamed namespace), so the linker can never let code compiled for
// a wider set stand in for a narrower unit's copy. Keep it to xsimd and plain arithmetic:
// a standard-library template used here would be one weak symbol shared by every unit
// (the simd-symbols test fails on any weak function in the wider units).

#include "SimdKernels.h"

#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <cstring>

namespace wobblor
{
namespace simd
{
namespace
{
constexpr int kMaxLanes = 16;

// Equal-power gains at full "Mix" are sqrt (2t) and sqrt (2 (1 - t)): g = sqrt 2.
constexpr float kRoot2 = 1.41421353816986083984375f;

template <class Arch>
inline void panBatch (const float* lfo, xsimd::batch<float, Arch> mix, const float* inL, const float* inR, float* outL,
                      float* outR) noexcept
{
    using F = xsimd::batch<float, Arch>;
    const F half (0.5f), one (1.0f), g (kRoot2);

    F t = half * F::load_unaligned (lfo) + half;
    t = xsimd::min (xsimd::max (t, F (0.0f)), one);

    const F gainL = (xsimd::sqrt (t) * g - one) * mix + one;
    const F gainR = (xsimd::sqrt (one - t) * g - one) * mix + one;

    (gainL * F::load_unaligned (inL)).store_unaligned (outL);
    (gainR * F::load_unaligned (inR)).store_unaligned (outR);
}

template <class Arch>
void pan (const float* lfo, const float* mix, float mixValue, const float* inL, const float* inR, float* outL,
          float* outR, int n) noexcept
{
    using F = xsimd::batch<float, Arch>;
    constexpr int w = (int) F::size;
    int i = 0;

    for (; i + w <= n; i += w)
        panBatch<Arch> (lfo + i, mix != nullptr ? F::load_unaligned (mix + i) : F (mixValue), inL + i, inR + i,
                        outL + i, outR + i);

    if (i == n)
        return;

    // The last few go through the same vector code, padded, so every sample is made alike.
    const int rest = n - i;
    const auto bytes = (std::size_t) rest * sizeof (float);
    float x[6][kMaxLanes] = {};
    std::memcpy (x[0], lfo + i, bytes);
    std::memcpy (x[1], inL + i, bytes);
    std::memcpy (x[2], inR + i, bytes);

    if (mix != nullptr)
        std::memcpy (x[3], mix + i, bytes);

    panBatch<Arch> (x[0], mix != nullptr ? F::load_unaligned (x[3]) : F (mixValue), x[1], x[2], x[4], x[5]);
    std::memcpy (outL + i, x[4], bytes);
    std::memcpy (outR + i, x[5], bytes);
}

// In two passes: the indices of the whole run, then the reads. Adding 1.5 * 2^52 rounds
// a double below 2^51 in magnitude to an integer, ties to even, and leaves that
// integer's low bits in the low bits of the sum.
template <class Arch>
void readTable (const float* table, std::uint32_t mask, double scale, double start, double step, int n,
                float* out) noexcept
{
    using D = xsimd::batch<double, Arch>;
    using U = xsimd::batch<std::uint64_t, Arch>;
    constexpr int w = (int) D::size;
    constexpr int chunk = 256;
    alignas (64) double lanes[kMaxLanes];
    alignas (64) std::uint64_t bits[chunk];

    for (int k = 0; k < w; ++k)
        lanes[k] = (double) k;

    const D width ((double) w), steps (step), starts (start), scales (scale), round (6755399441055744.0);

    for (int from = 0; from < n; from += chunk)
    {
        const int count = n - from < chunk ? n - from : chunk;
        D k = D::load_aligned (lanes) + D ((double) from);

        for (int j = 0; j < count; j += w)
        {
            xsimd::bitwise_cast<U> (scales * (k * steps + starts) + round).store_aligned (bits + j);
            k += width;
        }

        for (int j = 0; j < count; ++j)
            out[from + j] = table[(std::uint32_t) bits[j] & mask];
    }
}

// Lane i of the rotation by `by` is lane i + by (mod the width).
template <unsigned by>
struct Rotation
{
    static constexpr std::uint32_t get (unsigned i, unsigned n) noexcept { return (i + by) % n; }
};

template <class Arch>
struct Lower
{
    xsimd::batch<float, Arch> operator() (xsimd::batch<float, Arch> x, xsimd::batch<float, Arch> acc) const noexcept
    {
        return xsimd::min (x, acc);
    }
};

template <class Arch>
struct Higher
{
    xsimd::batch<float, Arch> operator() (xsimd::batch<float, Arch> x, xsimd::batch<float, Arch> acc) const noexcept
    {
        return xsimd::max (x, acc);
    }
};

// Folds the lanes pairwise, halving the distance each time; lane 0 ends with the result.
template <class Arch, unsigned by, class Pick>
inline xsimd::batch<float, Arch> foldLanes (xsimd::batch<float, Arch> v, Pick pick) noexcept
{
    if constexpr (by == 0)
        return v;
    else
    {
        using Indices = xsimd::batch<std::uint32_t, Arch>;
        const auto rotated = xsimd::swizzle (v, xsimd::make_batch_constant<Indices, Rotation<by>>());
        return foldLanes<Arch, by / 2> (pick (rotated, v), pick);
    }
}

template <class Arch>
void extremes (const float* a, const float* b, int n, float* g) noexcept
{
    using F = xsimd::batch<float, Arch>;
    constexpr int w = (int) F::size;

    if (n < w)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = a[i], y = b[i];
            g[0] = x < g[0] ? x : g[0];
            g[1] = x > g[1] ? x : g[1];
            g[2] = y < g[2] ? y : g[2];
            g[3] = y > g[3] ? y : g[3];
        }

        return;
    }

    // min (x, acc) is x < acc ? x : acc, max (x, acc) is x > acc ? x : acc: each lane
    // gathers its own samples as one at a time would. Two sets of lanes take turns, so
    // neither waits on the other. The last few go in passes overlapping the ones before,
    // as taking a sample twice changes neither extreme.
    struct Lanes
    {
        F lowA, highA, lowB, highB;
    };

    Lanes even { F (g[0]), F (g[1]), F (g[2]), F (g[3]) }, odd = even;
    const auto take = [a, b] (Lanes& l, int i) {
        const F x = F::load_unaligned (a + i), y = F::load_unaligned (b + i);
        l.lowA = xsimd::min (x, l.lowA);
        l.highA = xsimd::max (x, l.highA);
        l.lowB = xsimd::min (y, l.lowB);
        l.highB = xsimd::max (y, l.highB);
    };

    int i = 0;

    for (; i + 2 * w <= n; i += 2 * w)
    {
        take (even, i);
        take (odd, i + w);
    }

    if (i < n)
        take (even, n - w);

    if (n - i > w)
        take (odd, i);

    const F lowA = xsimd::min (odd.lowA, even.lowA), highA = xsimd::max (odd.highA, even.highA);
    const F lowB = xsimd::min (odd.lowB, even.lowB), highB = xsimd::max (odd.highB, even.highB);

    alignas (16) float r[4];
    r[0] = foldLanes<Arch, w / 2> (lowA, Lower<Arch>()).get (0);
    r[1] = foldLanes<Arch, w / 2> (highA, Higher<Arch>()).get (0);
    r[2] = foldLanes<Arch, w / 2> (lowB, Lower<Arch>()).get (0);
    r[3] = foldLanes<Arch, w / 2> (highB, Higher<Arch>()).get (0);

    // One 16-byte write: the next gather reads g whole.
    std::memcpy (g, r, sizeof r);
}

// Runs are a few dozen columns, rewritten every block at fast rates: the last few
// columns go in one more store overlapping the one before. As the rows start on 64
// bytes, the stores between the first and the last are aligned. Each lane is a copy of
// the value: adding it to zeros would turn -0 into +0.
template <class Arch>
void fillRows (float* const* rows, const float* values, int numRows, int from, int count) noexcept
{
    using F = xsimd::batch<float, Arch>;
    constexpr int w = (int) F::size;

    for (int r = 0; r < numRows; ++r)
    {
        float* const p = rows[r];

        if (count < w)
        {
            for (int i = from; i < from + count; ++i)
                p[i] = values[r];

            continue;
        }

        const F v (values[r]);
        const int last = from + count - w;
        v.store_unaligned (p + from);

        for (int i = (from + w) & -w; i < last; i += w)
            v.store_aligned (p + i);

        v.store_unaligned (p + last);
    }
}

template <class Arch>
void copy (const float* from, float* to, int n) noexcept
{
    using F = xsimd::batch<float, Arch>;
    constexpr int w = (int) F::size;
    int i = 0;

    for (; i + w <= n; i += w)
        F::load_unaligned (from + i).store_unaligned (to + i);

    for (; i < n; ++i)
        to[i] = from[i];
}

template <class Arch>
constexpr SimdKernels kernelsFor (const char* name) noexcept
{
    return { name, &pan<Arch>, &readTable<Arch>, &extremes<Arch>, &fillRows<Arch>, &copy<Arch> };
}
}   // namespace
}   // namespace simd
}   // namespace wobblor
