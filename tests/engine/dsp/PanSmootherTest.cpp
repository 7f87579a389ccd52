#include "engine/core/AudioNode.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/PanSmoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wobblor;

namespace
{
// The slew limit alone, on the oscillator's output signal, at 48 kHz.
class PanSmootherFixture : public ::testing::Test
{
protected:
    AudioNode root;
    EngineModel& model = *root.model;
    PanSmoother smoother { root, model.smooth, model.lfoOutput };

    void SetUp() override
    {
        root.context->sampleRate = 48000.0;
        root.context->sampleRateF = 48000.0f;
    }

    void setMs (double ms) { *model.smooth.target = (float) std::sqrt (ms / 50.0); }
    float limit() const { return PanSmoother::maxStepOf (*model.smooth.target, 48000.0); }
    // A full swing (2) per Smooth time, per sample.
    double nominal() const { return 2.0 / (PanSmoother::secondsOfValue (*model.smooth.target) * 48000.0); }

    // Runs one segment of these values through the limit and returns what comes out.
    std::vector<float> run (const std::vector<float>& in)
    {
        std::copy (in.begin(), in.end(), model.lfoOutput.storage);
        model.lfoOutput.varying = true;
        smoother.process ((int) in.size());
        return { model.lfoOutput.storage, model.lfoOutput.storage + in.size() };
    }

    std::vector<float> runConstant (float c, int n)
    {
        model.lfoOutput.setConstant (c);
        smoother.process (n);

        if (! model.lfoOutput.varying)
            return std::vector<float> ((size_t) n, c);

        return { model.lfoOutput.storage, model.lfoOutput.storage + n };
    }

    static float largestStep (float before, const std::vector<float>& v)
    {
        float largest = std::abs (v[0] - before);
        for (size_t i = 1; i < v.size(); ++i)
            largest = std::max (largest, std::abs (v[i] - v[i - 1]));
        return largest;
    }
};

std::vector<float> sine (double hertz, int n, int start = 0)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) std::sin (2.0 * M_PI * hertz * (start + i) / 48000.0);
    return v;
}
} // namespace

TEST_F (PanSmootherFixture, TheLimitIsAFullSwingPerSmoothTime)
{
    setMs (10.0);
    EXPECT_NEAR (nominal(), 2.0 / (0.010 * 48000.0), 1e-9);
    EXPECT_LE (limit(), nominal());
    EXPECT_GT (limit(), 0.999 * nominal());
    setMs (50.0);
    EXPECT_NEAR (nominal(), 2.0 / (0.050 * 48000.0), 1e-9);
    EXPECT_EQ (PanSmoother::maxStepOf (0.0f, 48000.0), 0.0f);
    EXPECT_NEAR (PanSmoother::secondsOfValue (0.5f), 0.0125, 1e-12);
}

TEST_F (PanSmootherFixture, AJumpBecomesARampNoShorterThanTheSmoothTime)
{
    setMs (10.0);
    run (std::vector<float> (256, -1.0f));

    // A full swing in the middle of a segment, then held.
    std::vector<float> in (512, -1.0f);
    std::fill (in.begin() + 100, in.end(), 1.0f);
    std::vector<float> out = run (in);
    for (int k = 0; k < 2; ++k)
    {
        const auto more = run (std::vector<float> (512, 1.0f));
        out.insert (out.end(), more.begin(), more.end());
    }

    EXPECT_LE (largestStep (-1.0f, out), nominal());
    // 480 samples make 10 ms at 48 kHz: the ramp takes that long, then the input stands.
    const auto arrival = std::find (out.begin(), out.end(), 1.0f) - out.begin();
    EXPECT_NEAR ((double) (arrival - 100), 480.0, 1.0);
    EXPECT_TRUE (std::all_of (out.begin() + arrival, out.end(), [] (float v) { return v == 1.0f; }));
    EXPECT_TRUE (std::equal (out.begin(), out.begin() + 100, in.begin()));
}

TEST_F (PanSmootherFixture, MovementsSlowerThanTheLimitPassBitForBit)
{
    setMs (10.0);

    for (int block = 0; block < 20; ++block)
    {
        const auto in = sine (1.0, 512, 512 * block);
        ASSERT_EQ (run (in), in) << block;
    }

    // Also one just below the limit: a triangle whose every step is the limit itself.
    std::vector<float> edge (512);
    float v = model.lfoOutput.storage[511];
    for (auto& e : edge)
        e = v = v + limit();
    EXPECT_EQ (run (edge), edge);
}

TEST_F (PanSmootherFixture, AConstantStaysConstantOrRampsWhenOutOfReach)
{
    setMs (5.0);
    EXPECT_EQ (runConstant (0.25f, 512), std::vector<float> (512, 0.25f));
    EXPECT_FALSE (model.lfoOutput.varying);

    // A constant far away: a ramp written in full, marked varying for the panner.
    const auto ramp = runConstant (-0.75f, 512);
    EXPECT_TRUE (model.lfoOutput.varying);
    EXPECT_LE (largestStep (0.25f, ramp), nominal());
    EXPECT_EQ (ramp.back(), -0.75f);   // 5 ms = 240 samples: arrived within the segment
    EXPECT_LT (ramp.front(), 0.25f);
}

TEST_F (PanSmootherFixture, OffLeavesTheSignalUntouchedButFollowsIt)
{
    setMs (0.0);
    std::vector<float> in (512, -1.0f);
    std::fill (in.begin() + 300, in.end(), 1.0f);
    EXPECT_EQ (run (in), in);

    // Turned on later, it glides from where the signal was, not from where it started.
    setMs (10.0);
    const auto out = run (std::vector<float> (64, 1.0f));
    EXPECT_EQ (out, std::vector<float> (64, 1.0f));
}

TEST_F (PanSmootherFixture, TheFirstSegmentStartsWhereTheSignalIs)
{
    setMs (10.0);
    EXPECT_EQ (run (std::vector<float> (64, 0.9f)), std::vector<float> (64, 0.9f));
}

TEST_F (PanSmootherFixture, ZeroSamplesChangeNothing)
{
    setMs (10.0);
    run (std::vector<float> (16, 0.5f));
    smoother.process (0);
    EXPECT_EQ (smoother.last, 0.5f);
}
