/*
 * Checks the Panner and the ControlSmoother. The Panner writes the stereo input into the output
 * with one gain per channel, taken from the oscillator signal and blended toward unity by the mix
 * signal. The ControlSmoother glides the mix signal toward its target. Panner tests fill the
 * model's SignalEntry buffers, call render for a segment length and read both output channels.
 * SetUp refills the inputs and marks the output with -7 so unwritten samples show. ControlSmoother
 * tests set the rate on the context, then call process once per segment.
 */
#include "engine/core/AudioNode.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/ControlSmoother.h"
#include "engine/dsp/Panner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wobblor;

namespace
{
class PannerFixture : public ::testing::Test
{
protected:
    AudioNode root;
    EngineModel& model = *root.model;
    // The Panner is built on the model's input, output, oscillator and mix signals, so the tests
    // drive it only by changing those buffers.
    Panner panner { { model.input, model.output, model.lfoOutput, model.mixSignal } };

    float* inL() { return model.input.storage; }
    // Each channel is its own pointer: storage holds the left samples and second the right.
    float* inR() { return model.input.second; }
    float* outL() { return model.output.storage; }
    float* outR() { return model.output.second; }

    void SetUp() override
    {
        for (int i = 0; i < kSubBlockSize; ++i)
        {
            // Different shapes, frequencies and signs per channel make any left/right swap or
            // cross-feed show as a mismatch.
            inL()[i] = std::sin (0.05f * (float) i) * 0.8f;
            inR()[i] = std::cos (0.031f * (float) i) * -0.6f;
        }

        // Inputs stay within 0.8 and gains within sqrt (2), so a sample still at -7 after render
        // was not written.
        std::fill (model.output.storage, model.output.storage + 2 * kSubBlockSize, -7.0f);
    }

    // Oscillator values sweeping -1.5 .. 1.5, beyond the range on both sides.
    void setSweepingLfo()
    {
        // Linear from -1.5 at sample 0 to 1.5 at the last sample, so both clamps of the pan
        // position are reached within one segment.
        model.lfoOutput.varying = true;

        for (int i = 0; i < kSubBlockSize; ++i)
            model.lfoOutput.storage[i] = -1.5f + 3.0f * (float) i / (kSubBlockSize - 1);
    }

    void setConstantLfo (float v)  { model.lfoOutput.setConstant (v); }
    void setConstantMix (float m)  { model.mixSignal.setConstant (m); }

    void setSweepingMix()
    {
        model.mixSignal.varying = true;

        // (i * 37) % 101 / 100 steps through mixes from 0 to 1 in an uneven order: i = 0 gives 0,
        // i = 1 gives 0.37, i = 3 gives 0.10.
        for (int i = 0; i < kSubBlockSize; ++i)
            model.mixSignal.storage[i] = (float) ((i * 37) % 101) / 100.0f;
    }
};

// With mix 0 the gain is exactly 1 whatever the oscillator says, even at the out-of-range ends of
// the sweep, so output must equal input bit for bit.
TEST_F (PannerFixture, MixZeroPassesTheInputUnchanged)
{
    setSweepingLfo();
    setConstantMix (0.0f);
    panner.render (kSubBlockSize);

    for (int i = 0; i < kSubBlockSize; ++i)
    {
        ASSERT_EQ (outL()[i], inL()[i]) << i;
        ASSERT_EQ (outR()[i], inR()[i]) << i;
    }
}

TEST_F (PannerFixture, CentreAtFullMixIsUnityGain)
{
    setConstantLfo (0.0f);
    setConstantMix (1.0f);
    panner.render (kSubBlockSize);

    // sqrt (0.5) * sqrt (2) in single precision is 1 - 2^-24: unity within one step.
    for (int i = 0; i < kSubBlockSize; ++i)
    {
        ASSERT_FLOAT_EQ (outL()[i], inL()[i]) << i;
        ASSERT_FLOAT_EQ (outR()[i], inR()[i]) << i;
    }
}

// lfo is the oscillator value; gainL and gainR are the exact factors each channel must be
// multiplied by.
struct SideCase { float lfo; float gainL; float gainR; };

class PannerSide : public PannerFixture, public ::testing::WithParamInterface<SideCase> {};

// Oscillator 1 puts the pan position t = 0.5 * lfo + 0.5 at 1, so the left gain is sqrt (2 * 1)
// and the right sqrt (0); ASSERT_EQ requires the products to be exact.
TEST_P (PannerSide, FullSwingSendsOneSideAtRootTwoAndSilencesTheOther)
{
    setConstantLfo (GetParam().lfo);
    setConstantMix (1.0f);
    panner.render (kSubBlockSize);

    for (int i = 0; i < kSubBlockSize; ++i)
    {
        ASSERT_EQ (outL()[i], GetParam().gainL * inL()[i]) << i;
        ASSERT_EQ (outR()[i], GetParam().gainR * inR()[i]) << i;
    }
}

// 3.0 and -2.5 lie beyond the range and must clamp to the same gains as 1.0 and -1.0.
INSTANTIATE_TEST_SUITE_P (Cases, PannerSide, ::testing::Values (
    SideCase { 1.0f, std::sqrt (2.0f), 0.0f }, SideCase { 3.0f, std::sqrt (2.0f), 0.0f },
    SideCase { -1.0f, 0.0f, std::sqrt (2.0f) }, SideCase { -2.5f, 0.0f, std::sqrt (2.0f) }));

// Inputs of 1 make each output equal its gain. At full mix the gains must satisfy L² + R² = 2. At
// mix 0.25 each must sit a quarter of the way from 1 toward its full-mix value: lfo 1 gives full
// left gain 1.4142, so the left output is 1 + 0.25 * 0.4142 = 1.1036.
TEST_F (PannerFixture, GainsAreEqualPowerAndMoveLinearlyWithMix)
{
    std::fill (inL(), inL() + kSubBlockSize, 1.0f);
    std::fill (inR(), inR() + kSubBlockSize, 1.0f);
    setSweepingLfo();
    setConstantMix (1.0f);
    panner.render (kSubBlockSize);
    const std::vector<float> fullL (outL(), outL() + kSubBlockSize), fullR (outR(), outR() + kSubBlockSize);

    setConstantMix (0.25f);
    panner.render (kSubBlockSize);

    for (int i = 0; i < kSubBlockSize; ++i)
    {
        const auto k = (size_t) i;
        ASSERT_NEAR (fullL[k] * fullL[k] + fullR[k] * fullR[k], 2.0f, 1e-5f) << i;
        ASSERT_NEAR (outL()[i], 1.0f + 0.25f * (fullL[k] - 1.0f), 1e-6f) << i;
        ASSERT_NEAR (outR()[i], 1.0f + 0.25f * (fullR[k] - 1.0f), 1e-6f) << i;

        // Relies on render leaving a varying oscillator untouched, so this is the sweep that
        // produced fullL; lfo -1.5 clamps t to 0 and the left gain to 0.
        const float t = std::clamp (0.5f * model.lfoOutput.storage[i] + 0.5f, 0.0f, 1.0f);
        ASSERT_NEAR (fullL[k], std::sqrt (2.0f * t), 1e-6f) << i;
    }
}

// Silencing one input must leave that output at exactly 0 for every oscillator and mix value, so
// each output depends only on its own input.
TEST_F (PannerFixture, NoSignalCrossesChannels)
{
    setSweepingLfo();
    setSweepingMix();
    std::fill (inR(), inR() + kSubBlockSize, 0.0f);
    panner.render (kSubBlockSize);

    for (int i = 0; i < kSubBlockSize; ++i)
        ASSERT_EQ (outR()[i], 0.0f) << i;

    // Restores both inputs and the -7 sentinel before the mirrored half of the check.
    SetUp();
    setSweepingLfo();
    setSweepingMix();
    std::fill (inL(), inL() + kSubBlockSize, 0.0f);
    panner.render (kSubBlockSize);

    for (int i = 0; i < kSubBlockSize; ++i)
        ASSERT_EQ (outL()[i], 0.0f) << i;
}

// A constant mix and a varying mix holding 0.7 in every sample must give bit-identical output for
// each length, including 0, odd lengths and the full 512, and neither may write past n.
TEST_F (PannerFixture, VaryingAndConstantMixAgreeForEveryLength)
{
    for (int n : { 0, 1, 3, 4, 5, 127, 511, 512 })
    {
        setSweepingLfo();
        setConstantMix (0.7f);
        panner.render (n);
        const std::vector<float> constL (outL(), outL() + kSubBlockSize), constR (outR(), outR() + kSubBlockSize);

        // SetUp resets the output but leaves the oscillator sweep set above, so both renders see
        // the same pan positions.
        SetUp();
        model.mixSignal.varying = true;
        std::fill (model.mixSignal.storage, model.mixSignal.storage + kSubBlockSize, 0.7f);
        panner.render (n);

        for (int i = 0; i < kSubBlockSize; ++i)
        {
            ASSERT_EQ (outL()[i], constL[(size_t) i]) << n << " " << i;
            ASSERT_EQ (outR()[i], constR[(size_t) i]) << n << " " << i;
        }

        // Nothing beyond the first n samples is written.
        for (int i = n; i < kSubBlockSize; ++i)
            ASSERT_EQ (outL()[i], -7.0f) << n << " " << i;

        SetUp();
    }
}

TEST_F (PannerFixture, ConstantOscillatorIsSpreadOverTheSegment)
{
    setConstantLfo (0.5f);
    // A value past the 200-sample segment shows how far the Panner writes when it expands a
    // constant oscillator.
    model.lfoOutput.storage[300] = 9.0f;
    setConstantMix (1.0f);
    panner.render (200);

    // Expanding marks the oscillator varying with 0.5 in each of the first 200 samples. Pan
    // position 0.5 * 0.5 + 0.5 = 0.75 gives a left gain of sqrt (1.5) at full mix.
    EXPECT_TRUE (model.lfoOutput.varying);
    EXPECT_TRUE (std::all_of (model.lfoOutput.storage, model.lfoOutput.storage + 200, [] (float v) { return v == 0.5f; }));
    EXPECT_EQ (model.lfoOutput.storage[300], 9.0f);
    EXPECT_NEAR (outL()[199], std::sqrt (1.5f) * inL()[199], 1e-6f);
}

//==============================================================================
class ControlSmootherFixture : public ::testing::Test
{
protected:
    AudioNode root;
    SignalEntry<kSubBlockSize>& signal = root.model->mixSignal;
    ControlSmoother smoother { root, signal };

    // Both the double and the float rate are set, since the smoother's coefficient follows the
    // context's rate.
    void setRate (double rate)
    {
        root.context->sampleRate = rate;
        root.context->sampleRateF = (float) rate;
    }

    // Runs segments of 512 with a constant target, as the processor does, and returns the
    // smoothed values; a segment left constant contributes its constant.
    std::vector<float> run (float target, int segments)
    {
        std::vector<float> out;

        for (int s = 0; s < segments; ++s)
        {
            signal.setConstant (target);
            smoother.process (kSubBlockSize);

            for (int i = 0; i < kSubBlockSize; ++i)
                out.push_back (signal.varying ? signal.storage[i] : signal.storage[0]);
        }

        return out;
    }

    static int firstAtOrAbove (const std::vector<float>& v, float level)
    {
        // Returns v.size() when no sample reaches the level.
        return (int) (std::find_if (v.begin(), v.end(), [level] (float x) { return x >= level; }) - v.begin());
    }
};

// The very first process adopts the target as the settled value: the signal stays constant, state
// becomes 2 and stage3 holds the float 0.7 widened to double.
TEST_F (ControlSmootherFixture, FirstRunTakesTheValueWithoutGliding)
{
    setRate (44100.0);
    signal.setConstant (0.7f);
    smoother.process (kSubBlockSize);

    EXPECT_FALSE (signal.varying);
    EXPECT_EQ (signal.storage[0], 0.7f);
    EXPECT_EQ (smoother.state, 2);
    EXPECT_EQ (smoother.stage3, (double) 0.7f);
}

TEST_F (ControlSmootherFixture, AJumpGlidesOverTensOfMilliseconds)
{
    setRate (44100.0);
    run (0.0f, 1);
    const auto out = run (1.0f, 200);

    EXPECT_GT (out[0], 0.0f);
    EXPECT_LT (out[0], 1e-6f);
    EXPECT_TRUE (std::is_sorted (out.begin(), out.end()));

    // Three poles at 11.46 Hz: half way after about 37 ms.
    const double halfMs = firstAtOrAbove (out, 0.5f) * 1000.0 / 44100.0;
    EXPECT_GT (halfMs, 30.0);
    EXPECT_LT (halfMs, 45.0);

    // Once within 2^-14 the raw target is used again as a constant.
    EXPECT_FALSE (signal.varying);
    EXPECT_EQ (out.back(), 1.0f);
    // stage3 need not reach 1; it only has to be within threshold of it while the output is
    // exactly the target.
    EXPECT_LE (1.0 - smoother.stage3, smoother.threshold);
}

// delta is the step from the settled 0.5; glides says whether the smoother must start a glide.
struct StepCase { float delta; bool glides; };

class ControlSmootherThreshold : public ControlSmootherFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P (ControlSmootherThreshold, ChangesBelowTheThresholdAreTakenAtOnce)
{
    setRate (44100.0);
    run (0.5f, 1);

    signal.setConstant (0.5f + GetParam().delta);
    smoother.process (64);
    EXPECT_EQ (signal.varying, GetParam().glides);

    if (! GetParam().glides)
    {
        EXPECT_EQ (signal.storage[0], 0.5f + GetParam().delta);
        // A step taken at once passes through as the new constant while stage3 keeps the old 0.5.
        EXPECT_EQ (smoother.stage3, 0.5);
    }
}

// The threshold is 2^-14 = 1/16384: steps of 0, 2^-15 and exactly ±2^-14 are taken at once, so the
// bound is inclusive, while 2^-13 and -0.25 glide.
INSTANTIATE_TEST_SUITE_P (Cases, ControlSmootherThreshold, ::testing::Values (
    StepCase { 0.0f, false }, StepCase { 1.0f / 32768.0f, false }, StepCase { -1.0f / 16384.0f, false },
    StepCase { 1.0f / 16384.0f, false }, StepCase { 1.0f / 8192.0f, true }, StepCase { -0.25f, true }));

// A varying signal is filtered in its own buffer and stays varying; going from 0 toward 1 it is
// still below 0.1 after 512 samples, and rising.
TEST_F (ControlSmootherFixture, AVaryingSignalIsSmoothedInPlace)
{
    setRate (44100.0);
    run (0.0f, 1);
    signal.varying = true;
    std::fill (signal.storage, signal.storage + kSubBlockSize, 1.0f);
    smoother.process (kSubBlockSize);

    EXPECT_TRUE (signal.varying);
    EXPECT_LT (signal.storage[511], 0.1f);
    EXPECT_GT (signal.storage[511], signal.storage[100]);
}

// coefficientRate is the rate the feedback was last computed for, and complement is exactly 1 -
// feedback. Since feedback is exp of a term divided by the rate, its value at 88200 is the square
// root of its value at 44100.
TEST_F (ControlSmootherFixture, ASampleRateChangeRecomputesTheCoefficientAtTheNextGlide)
{
    const auto expectedFeedback = [] (double rate) { return std::exp (-2.0 * (157.07963267948966 / rate) * std::pow (2.0, -2.125)); };

    setRate (44100.0);
    run (0.0f, 1);
    const auto at44 = run (1.0f, 100);
    EXPECT_EQ (smoother.coefficientRate, 44100.0);
    EXPECT_NEAR (smoother.feedback, expectedFeedback (44100.0), 1e-15);
    EXPECT_EQ (smoother.complement, 1.0 - smoother.feedback);

    // A still segment does no smoothing work and keeps the old coefficient.
    setRate (88200.0);
    // The target equals the settled value, so no glide is needed and the coefficient stays at
    // 44100 despite the new rate.
    run (1.0f, 1);
    EXPECT_EQ (smoother.coefficientRate, 44100.0);

    // The glide down from 1 is the first smoothing work at 88200, which triggers the recompute.
    const auto at88 = run (0.0f, 200);
    EXPECT_EQ (smoother.coefficientRate, 88200.0);
    EXPECT_NEAR (smoother.feedback, expectedFeedback (88200.0), 1e-15);

    // The glide takes the same time in milliseconds at either rate.
    const auto halfDown = std::find_if (at88.begin(), at88.end(), [] (float x) { return x <= 0.5f; }) - at88.begin();
    const double ms44 = firstAtOrAbove (at44, 0.5f) * 1000.0 / 44100.0;
    const double ms88 = (double) halfDown * 1000.0 / 88200.0;
    EXPECT_NEAR (ms44, ms88, 0.1);
}
} // namespace
