/*
 * Checks that each SIMD level of SimdKernels gives the same bits as plain per-sample reference
 * loops for the pan, table read, extremes, row fill and copy kernels. The suite is parameterised
 * over every level, and levels this machine can't run are skipped in SetUp. Inputs cover many
 * lengths, so every vector tail is reached, and each kernel is also checked for running in place
 * or for writing past its end. A final test checks that the level picked at run time is the widest
 * one available.
 */
#include "engine/dsp/SimdKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace wobblor;

// Every instruction set this machine runs must give the bits of the plain per-sample
// definitions, for every length (the tails included) and in place.
namespace
{
bool sameBits (float a, float b)
{
    // Compares raw bits rather than using ==, so -0.0 and 0.0 count as different while two NaNs
    // with the same bits count as equal.
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The per-sample definitions, written out one sample at a time.
void panOneByOne (const float* lfo, const float* mix, float mixValue, const float* inL, const float* inR, float* outL,
                  float* outR, int n)
{
    // With g = sqrt 2, the gain sqrt(t)·g is 1 at the centre t = 0.5. "m" blends between unity (m
    // = 0) and the full pan law (m = 1). Example: t = 1, m = 1 gives a left gain of about 1.414
    // and a right gain of 0.
    const float g = std::sqrt (2.0f);

    for (int i = 0; i < n; ++i)
    {
        float t = 0.5f * lfo[i] + 0.5f;
        // Clamps the position to [0, 1]: lfo -1 gives 0, 1 gives 1, and 1.5 would give 1.25, so it
        // is clamped to 1.
        t = t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f);
        // A null mix pointer means every sample uses the one constant mixValue.
        const float m = mix != nullptr ? mix[i] : mixValue;
        const float l = inL[i], r = inR[i];
        outL[i] = ((std::sqrt (t) * g - 1.0f) * m + 1.0f) * l;
        outR[i] = ((std::sqrt (1.0f - t) * g - 1.0f) * m + 1.0f) * r;
    }
}

float readOne (const std::vector<float>& table, std::uint32_t mask, double scale, double start, double step, int k)
{
    // Each sample's position is computed from start rather than accumulated, so errors don't build
    // up. nearbyint rounds half to even in the default mode. Going through int64 to uint32 keeps
    // the low bits, and the mask wraps them: 2.5 / 32768 scaled by 32768 reads index 2.
    const double p = start + (double) k * step;
    return table[(std::uint32_t) (std::int64_t) std::nearbyint (scale * p) & mask];
}

std::vector<SimdKernels::Level> levels()
{
    // All three levels are always listed, so each appears in the test names even on machines that
    // skip it.
    return { SimdKernels::kBaseline, SimdKernels::kAvx2, SimdKernels::kAvx512 };
}

std::string levelName (const ::testing::TestParamInfo<SimdKernels::Level>& info)
{
    const char* names[] = { "Baseline", "Avx2", "Avx512" };
    // Indexed by the level's value, in the same order as levels().
    return names[info.param];
}

class SimdKernelsAt : public ::testing::TestWithParam<SimdKernels::Level>
{
protected:
    void SetUp() override
    {
        // A null result means this machine can't run the level, so the test is skipped instead of
        // failing.
        kernels = SimdKernels::atLevel (GetParam());

        if (kernels == nullptr)
        {
            GTEST_SKIP() << "this machine can't run that instruction set";
        }
    }

    const SimdKernels* kernels = nullptr;
    // A fixed seed makes a failing input repeat across runs; each call to noise draws fresh values
    // from the shared generator.
    std::mt19937 random { 20261215 };

    std::vector<float> noise (int n, float low, float high)
    {
        std::uniform_real_distribution<float> d (low, high);
        std::vector<float> v ((size_t) n);

        for (auto& x : v)
            x = d (random);

        return v;
    }
};

// Lengths just under, at and over 4, 8, 16 and 512 reach full vectors and every tail size; 0
// checks empty input.
const int kLengths[] = { 0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 511, 512 };
}   // namespace

TEST_P (SimdKernelsAt, PanGivesThePerSampleBitsForEveryLengthAndInPlace)
{
    for (const int n : kLengths)
    {
        for (const bool varyingMix : { false, true })
        {
            // Beyond the ends as well as at them: the position is clamped.
            auto lfo = noise (n, -1.5f, 1.5f);
            // Every seventh sample is set exactly to -1, 1 or 0 in turn, hitting both clamp edges
            // and the centre; the noise itself goes beyond ±1.
            for (int i = 0; i < n; i += 7)
                lfo[(size_t) i] = (i / 7) % 3 == 0 ? -1.0f : ((i / 7) % 3 == 1 ? 1.0f : 0.0f);

            const auto mix = noise (n, 0.0f, 1.0f);
            const auto left = noise (n, -1.0f, 1.0f), right = noise (n, -1.0f, 1.0f);
            const float* mixOrNull = varyingMix ? mix.data() : nullptr;
            std::vector<float> wantL ((size_t) n), wantR ((size_t) n), gotL ((size_t) n), gotR ((size_t) n);

            panOneByOne (lfo.data(), mixOrNull, 0.625f, left.data(), right.data(), wantL.data(), wantR.data(), n);
            kernels->pan (lfo.data(), mixOrNull, 0.625f, left.data(), right.data(), gotL.data(), gotR.data(), n);

            // For the in-place check, the output pointers are the input buffers themselves.
            auto inPlaceL = left, inPlaceR = right;
            kernels->pan (lfo.data(), mixOrNull, 0.625f, inPlaceL.data(), inPlaceR.data(), inPlaceL.data(),
                          inPlaceR.data(), n);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (gotL[(size_t) i], wantL[(size_t) i])) << "n " << n << ", sample " << i;
                ASSERT_TRUE (sameBits (gotR[(size_t) i], wantR[(size_t) i])) << "n " << n << ", sample " << i;
                ASSERT_TRUE (sameBits (inPlaceL[(size_t) i], wantL[(size_t) i])) << "n " << n << ", sample " << i;
                ASSERT_TRUE (sameBits (inPlaceR[(size_t) i], wantR[(size_t) i])) << "n " << n << ", sample " << i;
            }
        }
    }
}

TEST_P (SimdKernelsAt, ReadTableRoundsHalfToEvenAndWrapsLikeTheProcessor)
{
    const int size = 32 * 1024;
    // The size is a power of two, so masking with size - 1 wraps any index into the table.
    const auto mask = (std::uint32_t) size - 1;
    const double scale = size;
    std::vector<float> table ((size_t) size);

    for (int i = 0; i < size; ++i)
        table[(size_t) i] = (float) i;

    struct Case
    {
        double start, step;
    };

    // Halves fall on ties (2.5 reads 2, 3.5 reads 4); a start far past the table wraps;
    // an index near 2^50 keeps its low bits.
    std::vector<Case> cases = { { 2.5 / scale, 1.0 / scale },
                                { 0.5 / scale, 0.5 / scale },
                                { 0.0, 11.3 / scale },
                                { 0.999, 0.00002 },
                                { 3.75, 0.001 },
                                { 1125899906842000.0 / scale, 7.0 / scale },
                                { 0.1234567890123, 1.0 / 96000.0 } };

    std::uniform_real_distribution<double> anyStart (0.0, 2.0), anyStep (0.0, 0.01);
    for (int i = 0; i < 200; ++i)
        cases.push_back ({ anyStart (random), anyStep (random) });

    for (const auto& c : cases)
    {
        for (const int n : kLengths)
        {
            // The extra slot holds the sentinel -1, which the last check uses to catch a write
            // past n.
            std::vector<float> got ((size_t) n + 1, -1.0f);
            kernels->readTable (table.data(), mask, scale, c.start, c.step, n, got.data());

            for (int k = 0; k < n; ++k)
                ASSERT_EQ (got[(size_t) k], readOne (table, mask, scale, c.start, c.step, k))
                    << "start " << c.start << ", step " << c.step << ", sample " << k << " of " << n;

            EXPECT_EQ (got[(size_t) n], -1.0f) << "wrote past the end";
        }
    }
}

TEST_P (SimdKernelsAt, ExtremesFoldLikeOneSampleAtATime)
{
    for (const int n : kLengths)
    {
        if (n == 0)
            continue;

        for (int round = 0; round < 20; ++round)
        {
            // b ranges up to 2 so its maximum can leave [-1, 1], unlike a's.
            auto a = noise (n, -1.0f, 1.0f), b = noise (n, -0.5f, 2.0f);

            // Now and then the extremes lie at the very first or last sample.
            if (round % 4 == 1)
            {
                a.front() = -3.0f;
                b.back() = 5.0f;
            }

            // The kernel folds into extremes already held in [min a, max a, min b, max b] rather
            // than resetting them, so both sides start from the same seeds.
            float want[4] = { 0.25f, 0.25f, -0.1f, 0.3f };
            float got[4];
            std::memcpy (got, want, sizeof want);

            for (int i = 0; i < n; ++i)
            {
                // This ternary form fixes which operand wins on ties, and the kernel's bits must
                // match it.
                want[0] = a[(size_t) i] < want[0] ? a[(size_t) i] : want[0];
                want[1] = a[(size_t) i] > want[1] ? a[(size_t) i] : want[1];
                want[2] = b[(size_t) i] < want[2] ? b[(size_t) i] : want[2];
                want[3] = b[(size_t) i] > want[3] ? b[(size_t) i] : want[3];
            }

            kernels->extremes (a.data(), b.data(), n, got);

            for (int k = 0; k < 4; ++k)
                ASSERT_TRUE (sameBits (got[k], want[k])) << "n " << n << ", extreme " << k;
        }
    }
}

TEST_P (SimdKernelsAt, FillRowsWritesOnlyTheRunAndKeepsTheSignOfZero)
{
    constexpr int width = 208;   // a multiple of 16, so the second row starts on 64 bytes too
    alignas (64) float rows[2][width];
    float* const pointers[2] = { rows[0], rows[1] };
    // The -0.0 fill checks, through sameBits, that the sign of zero survives.
    const float values[2] = { -0.0f, 0.75f };

    // Starting points in steps of 3 give unaligned runs. The furthest run ends at 39 + 150 = 189,
    // still inside the 208-wide rows.
    for (int from = 0; from < 40; from += 3)
    {
        for (const int count : { 1, 3, 4, 8, 15, 16, 17, 40, 150 })
        {
            // Prefilling with 9 exposes any write outside the run in either row.
            std::fill (&rows[0][0], &rows[0][0] + 2 * width, 9.0f);
            kernels->fillRows (pointers, values, 2, from, count);

            for (int r = 0; r < 2; ++r)
                for (int i = 0; i < width; ++i)
                    ASSERT_TRUE (sameBits (rows[r][i], i >= from && i < from + count ? values[r] : 9.0f))
                        << "row " << r << ", from " << from << ", count " << count << ", column " << i;
        }
    }
}

TEST_P (SimdKernelsAt, CopyCopiesEveryLengthAndNothingPast)
{
    for (const int n : kLengths)
    {
        const auto from = noise (n, -1.0f, 1.0f);
        // The trailing 7 is a sentinel for writes past n.
        std::vector<float> to ((size_t) n + 1, 7.0f);
        kernels->copy (from.data(), to.data(), n);

        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (to[(size_t) i], from[(size_t) i])) << "n " << n << ", sample " << i;

        EXPECT_EQ (to[(size_t) n], 7.0f) << "wrote past the end";
    }
}

INSTANTIATE_TEST_SUITE_P (Levels, SimdKernelsAt, ::testing::ValuesIn (levels()), levelName);

TEST (SimdKernels, TheChosenSetIsTheWidestThisMachineRuns)
{
    const SimdKernels* widest = nullptr;

    // levels() lists the widest last, so the last level that runs is the widest.
    for (const auto level : levels())
        if (const auto* k = SimdKernels::atLevel (level))
            widest = k;

    // Baseline must always be available as the fallback.
    ASSERT_NE (SimdKernels::atLevel (SimdKernels::kBaseline), nullptr);

    // The environment may cap it for a comparison run.
    if (std::getenv ("WOBBLOR_SIMD") == nullptr)
    {
        // Compares addresses, so chosen() must return the very object atLevel gives for that
        // level.
        EXPECT_EQ (&SimdKernels::chosen(), widest) << SimdKernels::chosen().name;
    }
}
