#include "support/Signals.h"
#include "engine/dsp/Crossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace wobblor;
using namespace testsignals;

namespace
{
constexpr double kRate = 48000.0;

struct Bands
{
    std::vector<float> lowL, lowR, highL, highR;
};

// Runs a stereo signal (the same on both sides, the right inverted) through a crossover in
// blocks of `block`, the frequency of each block from `hzAt` (block start in samples).
template <typename HzAt>
Bands split (Crossover& x, const std::vector<float>& in, int block, HzAt hzAt)
{
    const size_t n = in.size();
    Bands b { std::vector<float> (n), std::vector<float> (n), in, in };
    for (auto& v : b.highR)
        v = -v;

    for (size_t at = 0; at < n; at += (size_t) block)
    {
        const int count = (int) std::min ((size_t) block, n - at);
        x.process (b.highL.data() + at, b.highR.data() + at, b.lowL.data() + at, b.lowR.data() + at, count,
                   hzAt ((int) at));
    }

    return b;
}

Bands split (Crossover& x, const std::vector<float>& in, float hz)
{
    return split (x, in, 512, [hz] (int) { return hz; });
}

double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// The level of a sine at `hz` in a band after a second of settling, over whole cycles.
double bandGainDb (const std::vector<float>& band, double hz)
{
    const int settle = (int) kRate;
    const int cycles = std::max (1, (int) std::round (hz * 0.5));
    const int n = (int) std::round (cycles * kRate / hz);
    return db (toneAmplitude (band.data() + settle, n, hz, kRate) / 0.5);
}
}   // namespace

TEST (Crossover, TheBandsSumFlatAndEachKeepsToItsSide)
{
    for (const float crossoverHz : { 40.0f, 150.0f, 500.0f })
        for (double hz = 20.0; hz <= 20000.0; hz *= std::pow (2.0, 1.0 / 3.0))
        {
            SCOPED_TRACE (testing::Message() << crossoverHz << " Hz crossover, " << hz << " Hz");
            const auto in = sine (hz, kRate, 2 * (int) kRate + 4800);

            Crossover x;
            x.prepare (kRate);
            x.reset (crossoverHz);
            auto b = split (x, in, crossoverHz);

            std::vector<float> sumL (in.size()), sumR (in.size());
            for (size_t i = 0; i < in.size(); ++i)
            {
                sumL[i] = b.lowL[i] + b.highL[i];
                sumR[i] = -(b.lowR[i] + b.highR[i]);
            }

            EXPECT_NEAR (bandGainDb (sumL, hz), 0.0, 0.1);
            EXPECT_NEAR (bandGainDb (sumR, hz), 0.0, 0.1);

            // Fourth order: 24 dB an octave away from the crossover, on either side.
            const double octaves = std::log2 (hz / crossoverHz);
            if (octaves <= -1.5)
            {
                EXPECT_LT (bandGainDb (b.highL, hz), -24.0 * (-octaves) + 3.0);
            }
            if (octaves >= 1.5)
            {
                EXPECT_LT (bandGainDb (b.lowL, hz), -24.0 * octaves + 3.0);
            }
        }
}

TEST (Crossover, KeepsFiftyHertzOutOfTheHighsAndTwoKilohertzOutOfTheLows)
{
    Crossover x;
    x.prepare (kRate);
    x.reset (150.0f);
    const auto fifty = split (x, sine (50.0, kRate, 2 * (int) kRate), 150.0f);
    EXPECT_LT (bandGainDb (fifty.highL, 50.0), -35.0);
    EXPECT_NEAR (bandGainDb (fifty.lowL, 50.0), 0.0, 0.2);

    x.reset (150.0f);
    const auto two = split (x, sine (2000.0, kRate, 2 * (int) kRate), 150.0f);
    EXPECT_LT (bandGainDb (two.lowL, 2000.0), -80.0);
    EXPECT_NEAR (bandGainDb (two.highL, 2000.0), 0.0, 0.1);
}

TEST (Crossover, SweepsAcrossTheRangeInTenMillisecondsWithoutSteps)
{
    // 40 -> 500 -> 40 Hz every 10 ms, moved every block, on pink noise. The sum is an
    // all-pass, which reshapes the noise a little even standing still: the sweep may step
    // no further than the input or the crossover held at either end.
    const auto in = pinkNoise (2 * (int) kRate);
    float allowed = largestStep (in);

    for (const float hz : { Crossover::kMinHz, Crossover::kMaxHz })
    {
        Crossover x;
        x.prepare (kRate);
        x.reset (hz);
        const auto b = split (x, in, hz);
        std::vector<float> sum (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            sum[i] = b.lowL[i] + b.highL[i];
        allowed = std::max (allowed, largestStep (sum));
    }

    for (const int block : { 16, 1, 512 })
    {
        SCOPED_TRACE (block);
        Crossover x;
        x.prepare (kRate);
        const auto b = split (x, in, block, [] (int at) {
            const double phase = std::fmod (at / (0.01 * kRate), 1.0);
            const double up = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
            return (float) (40.0 * std::pow (12.5, up));
        });

        std::vector<float> sum (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            sum[i] = b.lowL[i] + b.highL[i];

        ASSERT_TRUE (allFinite (b.lowL) && allFinite (b.highL) && allFinite (b.lowR) && allFinite (b.highR));
        EXPECT_LE (largestStep (sum), 1.02f * allowed);
        EXPECT_LE (largestStep (b.lowL), largestStep (in));
    }
}

TEST (Crossover, TheFrequencyGlidesInEqualRatiosAndArrives)
{
    Crossover x;
    x.prepare (kRate);
    x.reset (40.0f);
    std::vector<float> l (16), r (16), ll (16), lr (16);
    std::vector<float> seen;

    for (int i = 0; i < 40; ++i)
    {
        x.process (l.data(), r.data(), ll.data(), lr.data(), 16, 500.0f);
        seen.push_back (x.getFrequency());
    }

    // The whole range takes 5 ms (240 samples, 15 updates), in equal steps.
    EXPECT_NEAR (seen[0] / 40.0f, std::pow (12.5f, 1.0f / 15.0f), 1.0e-4f);
    EXPECT_LT (seen[13], 500.0f);
    EXPECT_EQ (seen[14], 500.0f);
    EXPECT_EQ (seen.back(), 500.0f);
}

TEST (Crossover, SilenceAfterALoudPassageSettlesToExactZeros)
{
    // A decay left alone would sink into the denormal range and slow every sample down.
    for (const float hz : { 40.0f, 500.0f })
    {
        Crossover x;
        x.prepare (96000.0);
        x.reset (hz);
        auto loud = pinkNoise (48000);
        for (auto& v : loud)
            v *= 8.0f;
        split (x, loud, hz);

        const auto quiet = split (x, std::vector<float> (96000 * 2, 0.0f), hz);
        for (const auto* band : { &quiet.lowL, &quiet.lowR, &quiet.highL, &quiet.highR })
        {
            const auto tail = std::vector<float> (band->end() - 512, band->end());
            EXPECT_TRUE (std::all_of (tail.begin(), tail.end(), [] (float v) { return v == 0.0f; })) << hz;
            EXPECT_TRUE (std::none_of (band->begin(), band->end(), [] (float v) {
                return std::fpclassify (v) == FP_SUBNORMAL;
            })) << hz;
        }
    }
}
