#include "engine/core/AudioNode.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/WaveCubic.h"
#include "engine/dsp/WaveLfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

using namespace wobblor;

namespace
{
class WaveLfoFixture : public ::testing::Test
{
protected:
    AudioNode root;
    EngineModel& model = *root.model;
    EngineContext& context = *root.context;
    WaveLfo lfo { root, model.loopLength, model.speed, model.speedType, model.phase, model.lfoOutput };

    void SetUp() override
    {
        setSpeedType (WaveLfo::kBeatRetrig);
        setLoopLength (10);
        *model.speed.target = 0.5f;
    }

    void setSpeedType (int type)   { *model.speedType.target = valueOfStep (type, 7); }
    void setLoopLength (int step)  { *model.loopLength.target = valueOfStep (step, 18); }

    void setSampleRate (double rate)
    {
        context.sampleRate = rate;
        context.sampleRateF = (float) rate;
    }

    // Level tables given by a function of (level, sample), made the ones the oscillator reads.
    template <typename Value>
    void fillLevels (int wave, Value&& value)
    {
        auto& record = model.waves[wave];
        float* levels = record.spareLevels();

        for (int n = 0; n < 12; ++n)
            for (int s = 0; s < (8192 >> n); ++s)
                levels[context.levelStarts[n] + s] = value (n, s);

        record.swapLevels();
    }

    // Level samples on a ramp of 32 per sample, counted through all levels: away from the
    // ends of a level, where the periodic interpolation bends, every oversampled entry
    // then holds its own index among all levels' entries, so an output names the entry read.
    void fillWithIndices (int wave)
    {
        fillLevels (wave, [this] (int n, int s) { return (float) (32 * (context.levelStarts[n] + s)); });
    }

    // The value of oversampled entry q of level n, as filled.
    float entry (int wave, int n, int q)
    {
        const auto key = std::make_tuple (wave, n, model.waves[wave].generation());

        if (key != entriesKey)
        {
            entries.assign ((size_t) (32 * (8192 >> n)), 0.0f);
            WaveCubic::buildOversampled (model.waves[wave].levels() + context.levelStarts[n], 8192 >> n, entries.data());
            entriesKey = key;
        }

        return entries[(size_t) q];
    }

    std::vector<float> entries;
    std::tuple<int, int, uint32_t> entriesKey { -1, -1, 0 };

    void fillWithConstant (int wave, float v)
    {
        fillLevels (wave, [v] (int, int) { return v; });
    }

    // Every level holds its level number.
    void fillWithLevels (int wave)
    {
        fillLevels (wave, [] (int n, int) { return (float) n; });
    }

    // The wave has points and its curve ends at v.
    void setEnd (int wave, float v)
    {
        std::vector<float> fine ((size_t) kFineTableSize, 0.0f);
        fine[32764] = v;
        model.waves[wave].hasPoints = true;
        model.waves[wave].restValue = Wave::restValueOf (fine.data(), true);
    }

    std::vector<float> render (int n)
    {
        std::fill (model.lfoOutput.storage, model.lfoOutput.storage + kSubBlockSize, -99.0f);
        lfo.render (n);

        if (! model.lfoOutput.varying)
            return std::vector<float> ((size_t) n, model.lfoOutput.storage[0]);

        return std::vector<float> (model.lfoOutput.storage, model.lfoOutput.storage + n);
    }
};

//==============================================================================
struct RateCase
{
    const char* name;
    int speedType;
    int loopLength;
    float speed;
    double bpm, ppq, seconds;
    double phaseBefore;
    double expectedFrequency;
    double expectedPhase;
};

class WaveLfoRate : public WaveLfoFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P (WaveLfoRate, FollowsTheSpeedType)
{
    const auto& c = GetParam();
    setSpeedType (c.speedType);
    setLoopLength (c.loopLength);
    *model.speed.target = c.speed;
    context.bpm = c.bpm;
    context.ppqPosition = c.ppq;
    context.timeInSeconds = c.seconds;
    lfo.phase = c.phaseBefore;

    lfo.updateRate();

    EXPECT_NEAR (lfo.frequency, c.expectedFrequency, 1e-9 * c.expectedFrequency);
    EXPECT_NEAR (lfo.phase, c.expectedPhase, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveLfoRate, ::testing::Values (
    RateCase { "BeatSyncedOneBar", 0, 10, 0.5f, 120.0, 6.0, 0.0, 0.7, 0.5, 0.5 },
    RateCase { "BeatSyncedQuarterWraps", 0, 6, 0.5f, 120.0, 2.25, 0.0, 0.0, 2.0, 0.25 },
    RateCase { "BeatSyncedNegativePositionWraps", 0, 6, 0.5f, 120.0, -1.25, 0.0, 0.0, 2.0, 0.75 },
    RateCase { "BeatSyncedThreeBarsIs392Units", 0, 13, 0.5f, 120.0, 49.0, 0.0, 0.0, 1.0 / 6.125, 0.0 },
    RateCase { "OneUnitAt120BpmIs64Hz", 1, 0, 0.5f, 120.0, 3.3, 0.0, 0.25, 64.0, 0.25 },
    RateCase { "BeatRetrigKeepsPhase", 1, 8, 0.5f, 90.0, 7.0, 3.0, 0.375, 90.0 / 120.0, 0.375 },
    RateCase { "BeatOneShotKeepsPhaseAndWraps", 2, 17, 0.5f, 120.0, 7.0, 3.0, 1.375, 120.0 / 7680.0, 0.375 },
    RateCase { "HertzSyncedAtTimeZero", 3, 0, 0.9f, 120.0, 5.0, 0.0, 0.6, (double) (0.02f * std::pow (2.0f, 18.0f * 0.9f)), 0.0 },
    RateCase { "HertzSyncedFromTime", 3, 0, 0.5f, 120.0, 5.0, 2.0, 0.6, (double) 10.24f, 2.0 * (double) 10.24f - 20.0 },
    RateCase { "HertzRetrigSlowest", 4, 0, 0.0f, 120.0, 5.0, 2.0, 0.125, (double) 0.02f, 0.125 },
    RateCase { "HertzOneShotFastest", 5, 0, 1.0f, 120.0, 5.0, 2.0, 0.125, (double) (0.02f * 262144.0f), 0.125 },
    RateCase { "PitchBeforeAnyNote", 6, 0, 0.5f, 120.0, 5.0, 2.0, 0.5, (double) (float) (6.875 * std::pow (2.0, 0.25)), 0.5 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (WaveLfoFixture, HertzRateIsComputedInSinglePrecision)
{
    setSpeedType (WaveLfo::kHertzRetrig);
    *model.speed.target = 0.5f;
    lfo.updateRate();

    // 10.24 as a float, widened; not 10.24 in double.
    EXPECT_EQ (lfo.frequency, (double) 10.24f);
    EXPECT_NE (lfo.frequency, 10.24);
}

TEST_F (WaveLfoFixture, PitchFollowsTheLastNote)
{
    setSpeedType (WaveLfo::kPitchToRate);
    lfo.updateRate();
    EXPECT_NEAR (lfo.frequency, 8.1758, 1e-4);

    lfo.noteOn (69, 100);
    lfo.updateRate();
    EXPECT_EQ (lfo.frequency, 440.0);

    lfo.noteOn (81, 1);
    lfo.updateRate();
    EXPECT_NEAR (lfo.frequency, 880.0, 1e-3);
}

TEST_F (WaveLfoFixture, NoteOnRestartsTheCycle)
{
    lfo.phase = 0.7;
    lfo.oneShotDone = true;
    lfo.noteOn (42, 0);
    EXPECT_EQ (lfo.phase, 0.0);
    EXPECT_FALSE (lfo.oneShotDone);
    EXPECT_EQ (lfo.note, 42);
}

//==============================================================================
struct LevelCase { double frequency; int level; };

class WaveLfoLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P (WaveLfoLevel, DropsToCoarserTablesAsTheRateRises)
{
    EXPECT_EQ (WaveLfo::levelForFrequency (GetParam().frequency), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveLfoLevel, ::testing::Values (
    LevelCase { 0.0, 0 }, LevelCase { 0.02, 0 },
    LevelCase { (double) std::nextafter (5.383301f, 0.0f), 0 }, LevelCase { 5.383301, 0 },
    LevelCase { 10.76, 0 }, LevelCase { 10.77, 1 }, LevelCase { 21.54, 2 }, LevelCase { 440.0, 6 },
    LevelCase { 5512.0, 9 }, LevelCase { 5512.5, 10 },
    // Single precision puts these on the upper level; double precision would not.
    LevelCase { 344.53125, 6 }, LevelCase { 689.0625, 7 }, LevelCase { (double) std::nextafter (5512.5f, 0.0f), 10 }, LevelCase { 5242.88 * 2, 10 }, LevelCase { 96000.0, 10 }));

TEST (WaveLfoUnits, LoopLengthStepsGiveTheirUnits)
{
    const int units[18] = { 1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 392, 512, 1024, 2048, 4096 };

    for (int step = 0; step < 18; ++step)
        EXPECT_EQ (WaveLfo::unitsOfLoopLength (step), units[step]) << step;
}

//==============================================================================
TEST_F (WaveLfoFixture, ReadsTheNearestOversampledEntryRoundingHalfToEven)
{
    fillWithIndices (0);
    context.bpm = 0.0;   // frequency 0: the phase stays put

    // 2.5 and 3.5 entries: ties go to the even neighbour, 2 and 4.
    const struct { double entries; int read; } cases[] = { { 2.5, 2 }, { 3.5, 4 }, { 2.49, 2 }, { 2.51, 3 } };

    for (const auto& c : cases)
    {
        lfo.phase = c.entries / 262144.0;
        const auto out = render (8);

        for (float v : out)
            EXPECT_EQ (v, entry (0, 0, c.read)) << c.entries;
    }
}

TEST_F (WaveLfoFixture, AdvancesTheOversampledIndexBySampleRate)
{
    fillWithIndices (0);
    setSampleRate (65536.0);
    context.bpm = 60.0;
    setLoopLength (6);   // 1/4 at 60 bpm: 1 Hz, 4 entries of level 0 per sample

    const auto first = render (512);
    const auto second = render (100);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (first[(size_t) i], entry (0, 0, 4 * i)) << i;

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (second[(size_t) i], (float) (4 * (512 + i))) << i;

    EXPECT_DOUBLE_EQ (lfo.phase, 612.0 / 65536.0);
}

// The oscillator reads runs of samples at once. What it reads, and where its phase ends,
// must be exactly what adding the increment one sample at a time gives, wherever the
// phase starts (zero, subnormal, just below a power of two, wrapping to a hair below
// zero) and whatever the rate, increments that round on a tie included.
TEST_F (WaveLfoFixture, ReadsExactlyWhatAddingTheIncrementOneSampleAtATimeReads)
{
    fillWithIndices (0);
    setSpeedType (WaveLfo::kPitchToRate);
    lfo.noteOn (60, 127);

    struct Case
    {
        double sampleRate;
        float frequency;
        double phase;
    };

    const double half = 0.5, quarter = 0.25;
    // At 32768 Hz the increment is the frequency times 2^-15 exactly: 1.5 and 2.5 units of
    // the last place of [0.5, 1) make every step a tie.
    std::vector<Case> cases = {
        { 48000.0, 2.0f, 0.0 },
        { 48000.0, 2.0f, 4.9e-324 },
        { 48000.0, 0.01f, 1e-300 },
        { 48000.0, 440.0f, std::nextafter (half, 0.0) },
        { 48000.0, 1.0f, std::nextafter (quarter, 0.0) },
        { 48000.0, 5.0f, 0.9999999999 },
        { 44100.0, 12543.85f, 0.3 },
        { 96000.0, 0.02f, 0.999999 },
        { 32768.0, std::ldexp (1.5f, -38), 0.75 },
        { 32768.0, std::ldexp (1.5f, -38), std::nextafter (0.75, 1.0) },
        { 32768.0, std::ldexp (2.5f, -38), 0.5 },
        { 32768.0, std::ldexp (3.0f, -38), std::nextafter (half, 0.0) },
    };

    std::mt19937 random (33);
    std::uniform_real_distribution<double> anyPhase (0.0, 1.0), anyOctave (-7.0, 14.0);
    for (int i = 0; i < 60; ++i)
        cases.push_back ({ i % 2 == 0 ? 48000.0 : 44100.0, (float) std::exp2 (anyOctave (random)), anyPhase (random) });

    for (const auto& c : cases)
    {
        setSampleRate (c.sampleRate);
        context.noteFrequencies[60] = c.frequency;
        lfo.phase = c.phase;

        const double increment = (double) c.frequency / c.sampleRate;
        const int level = WaveLfo::levelForFrequency ((double) c.frequency);
        const double scale = 32.0 * (8192 >> level);
        const auto mask = (uint32_t) (32 * (8192 >> level)) - 1;
        double p = c.phase - std::nearbyint (c.phase - 0.499999985);   // the render's wrap

        // Two renders: the second goes on where the first stopped.
        for (const int n : { 512, 301 })
        {
            const auto out = render (n);

            for (int i = 0; i < n; ++i)
            {
                const auto index = (uint32_t) (int64_t) std::nearbyint (scale * p) & mask;
                ASSERT_EQ (out[(size_t) i], entry (0, level, (int) index))
                    << "frequency " << c.frequency << ", phase " << c.phase << ", sample " << i;
                p += increment;
            }

            if (n == 512)
            {
                ASSERT_EQ (lfo.phase, p) << "frequency " << c.frequency << ", phase " << c.phase;
                p = lfo.phase - std::nearbyint (lfo.phase - 0.499999985);
            }
        }
    }
}

TEST_F (WaveLfoFixture, PhaseRunningPastOneWithinARenderWrapsTheIndex)
{
    fillWithIndices (0);
    setSpeedType (WaveLfo::kHertzRetrig);
    *model.speed.target = 1.0f;   // 5242.88 Hz: level 9, 16 samples of 32 entries
    std::vector<float> levelEntries;
    for (int q = 0; q < 512; ++q)
        levelEntries.push_back (entry (0, 9, q));

    const auto out = render (512);
    ASSERT_EQ (WaveLfo::levelForFrequency (lfo.frequency), 9);

    EXPECT_GT (lfo.phase, 50.0);

    for (float v : out)
        ASSERT_NE (std::find (levelEntries.begin(), levelEntries.end(), v), levelEntries.end()) << v;
}

TEST_F (WaveLfoFixture, PitchAtNote69ReadsLevel6)
{
    fillWithLevels (0);
    setSpeedType (WaveLfo::kPitchToRate);
    lfo.noteOn (69, 127);

    for (float v : render (512))
        ASSERT_EQ (v, 6.0f);

    lfo.noteOn (0, 127);

    for (float v : render (512))
        ASSERT_EQ (v, 0.0f);
}

TEST_F (WaveLfoFixture, UseWaveSwitchesTablesAndKeepsThePhase)
{
    fillWithConstant (0, 0.25f);
    fillWithConstant (4, -0.75f);
    setSampleRate (1000.0);
    context.bpm = 60.0;
    setLoopLength (6);

    EXPECT_EQ (render (100)[0], 0.25f);
    lfo.useWave (4);
    EXPECT_EQ (lfo.wave, &model.waves[4]);
    const double phase = lfo.phase;
    EXPECT_EQ (render (100)[0], -0.75f);
    EXPECT_NEAR (lfo.phase, phase + 0.1, 1e-12);
}

TEST_F (WaveLfoFixture, EmptyWaveOutputsConstantCentreWhileThePhaseRuns)
{
    fillWithConstant (0, 0.5f);
    setEnd (0, 0.5f);
    model.waves[0].hasPoints = false;
    setSampleRate (256.0);
    context.bpm = 60.0;
    setLoopLength (6);   // 1 Hz
    lfo.rampRemaining = 17;

    lfo.render (64);
    EXPECT_FALSE (model.lfoOutput.varying);
    EXPECT_EQ (model.lfoOutput.storage[0], 0.0f);
    EXPECT_EQ (lfo.phase, 0.25);
    EXPECT_EQ (lfo.rampRemaining, 0);

    // A point added later is heard from the running phase on.
    fillWithIndices (0);
    model.waves[0].hasPoints = true;
    const auto out = render (4);
    EXPECT_EQ (out[0], 0.25f * 262144.0f);
}

TEST_F (WaveLfoFixture, ZeroSamplesStillUpdateRateAndMode)
{
    fillWithConstant (0, 0.1f);
    setEnd (0, 0.1f);
    setSpeedType (WaveLfo::kHertzOneShot);
    *model.speed.target = 0.5f;

    lfo.render (0);
    EXPECT_EQ (lfo.frequency, (double) 10.24f);
    EXPECT_TRUE (lfo.oneShotMode);
    EXPECT_TRUE (model.lfoOutput.varying);
}

//==============================================================================
// One-shot: 1 Hz at 256 Hz sample rate, so the phase reaches 63/64 after exactly 252
// samples and the glide lasts trunc (256 * 0.2) = 51 samples.
class WaveLfoOneShot : public WaveLfoFixture
{
protected:
    void SetUp() override
    {
        WaveLfoFixture::SetUp();
        setSampleRate (256.0);
        context.bpm = 60.0;
        setLoopLength (6);
        fillWithConstant (0, 0.25f);
        setEnd (0, 0.99f);
        setSpeedType (WaveLfo::kBeatOneShot);
        lfo.render (0);   // the one-shot renderer takes over from the next render
        lfo.noteOn (60, 100);
    }

    static std::vector<float> expectedRamp (float from, float to, int length)
    {
        std::vector<float> ramp;
        const float step = (to - from) / (float) length;
        float v = from;

        for (int i = 0; i < length; ++i)
            ramp.push_back (v += step);

        return ramp;
    }
};

TEST_F (WaveLfoOneShot, EndsAt63Of64AndGlidesToTheSnappedRestValue)
{
    std::vector<float> out;

    for (int segment : { 200, 56, 30, 100, 7 })
    {
        const auto part = render (segment);
        out.insert (out.end(), part.begin(), part.end());
    }

    const auto ramp = expectedRamp (0.25f, 1.0f, 51);

    for (int i = 0; i < 252; ++i)
        ASSERT_EQ (out[(size_t) i], 0.25f) << i;

    for (int i = 0; i < 51; ++i)
        ASSERT_EQ (out[(size_t) (252 + i)], ramp[(size_t) i]) << i;

    for (size_t i = 252 + 51; i < out.size(); ++i)
        ASSERT_EQ (out[i], 1.0f) << i;

    EXPECT_TRUE (lfo.oneShotDone);
    EXPECT_EQ (lfo.rampRemaining, 0);
    EXPECT_FALSE (model.lfoOutput.varying);   // holding: one constant
    EXPECT_EQ (model.lfoOutput.storage[0], 1.0f);
    EXPECT_EQ (lfo.phase, 252.0 / 256.0);
}

TEST_F (WaveLfoOneShot, RampLengthFollowsTheSampleRate)
{
    setSampleRate (44100.0);
    context.bpm = 60.0 * 44100.0 / 256.0;   // still 252 samples to the end
    render (256);
    EXPECT_EQ (lfo.rampRemaining, 8820 - 4);
}

struct SettleCase { float end; float rest; };

class WaveLfoSettle : public WaveLfoOneShot, public ::testing::WithParamInterface<SettleCase> {};

TEST_P (WaveLfoSettle, HoldsTheSnappedEndOfTheWave)
{
    setEnd (0, GetParam().end);

    for (int i = 0; i < 3; ++i)
        render (256);

    EXPECT_FALSE (model.lfoOutput.varying);
    EXPECT_EQ (model.lfoOutput.storage[0], GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveLfoSettle, ::testing::Values (
    SettleCase { 0.99f, 1.0f }, SettleCase { 0.01f, 0.0f }, SettleCase { -0.98f, -1.0f }, SettleCase { 0.6f, 0.6f }));

TEST_F (WaveLfoOneShot, LeavesTheHeldValueWhenTheTypeStopsBeingOneShot)
{
    render (256);
    render (256);
    ASSERT_TRUE (lfo.oneShotDone);

    // The renderer is still the one-shot one for one render: the phase, past the end,
    // ends the cycle again after one sample.
    setSpeedType (WaveLfo::kBeatRetrig);
    const auto first = render (16);
    EXPECT_EQ (first[0], 0.25f);
    EXPECT_GT (first[1], 0.25f);
    EXPECT_TRUE (lfo.oneShotDone);

    // From the next render on it loops.
    const auto second = render (16);
    EXPECT_FALSE (lfo.oneShotDone);
    EXPECT_TRUE (model.lfoOutput.varying);

    for (float v : second)
        EXPECT_EQ (v, 0.25f);
}

TEST_F (WaveLfoOneShot, SwitchingToTheOtherOneShotTypeKeepsHolding)
{
    render (256);
    render (256);
    setSpeedType (WaveLfo::kHertzOneShot);
    render (16);
    EXPECT_TRUE (lfo.oneShotDone);
    EXPECT_EQ (model.lfoOutput.storage[0], 1.0f);
}

TEST_F (WaveLfoOneShot, NoteOnDuringTheGlidePlaysAgain)
{
    render (256);
    ASSERT_GT (lfo.rampRemaining, 0);
    lfo.noteOn (61, 100);

    const auto out = render (256);
    EXPECT_EQ (out[0], 0.25f);
    EXPECT_EQ (out[251], 0.25f);
    EXPECT_NE (out[252], 0.25f);
}

TEST_F (WaveLfoOneShot, RestValueIsReadAnewAfterTheRamp)
{
    render (256);
    render (256);
    setEnd (0, -0.5f);
    render (8);
    EXPECT_EQ (model.lfoOutput.storage[0], -0.5f);
}

TEST_F (WaveLfoFixture, OneShotRendererTakesOverFromTheSecondRender)
{
    fillWithIndices (0);
    setSampleRate (256.0);
    context.bpm = 60.0;
    setLoopLength (6);
    setEnd (0, 0.0f);
    lfo.noteOn (60, 100);
    render (128);   // looping

    setSpeedType (WaveLfo::kBeatOneShot);

    // First render after the change: still looping, at the new type's rate, through the end.
    const auto looping = render (256);
    EXPECT_FALSE (lfo.oneShotDone);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (looping[(size_t) i], entry (0, 0, ((128 + i) * 1024) % 262144)) << i;

    // Second render: the one-shot renderer, which stops at 63/64.
    lfo.noteOn (60, 100);
    const auto oneShot = render (256);
    EXPECT_TRUE (lfo.oneShotDone);
    EXPECT_EQ (oneShot[251], (float) (251 * 1024));
    EXPECT_LT (oneShot[253], oneShot[252]);
}
} // namespace

//==============================================================================
// "Phase": the looping types read the wave that far ahead; the one-shot types ignore it.
class WaveLfoPhase : public WaveLfoFixture
{
protected:
    void SetUp() override
    {
        WaveLfoFixture::SetUp();
        fillWithIndices (0);
        context.bpm = 120.0;
        setLoopLength (10);   // 1 Bar (4/4): a cycle is 4 quarter notes
    }

    void setPhase (float v) { *model.phase.target = v; }
};

TEST_F (WaveLfoPhase, ShiftsASyncedWaveAgainstTheSongPosition)
{
    setSpeedType (WaveLfo::kBeatSynced);

    // A quarter of the cycle ahead: what plays one quarter note later without it.
    context.ppqPosition = 6.0;
    setPhase (0.25f);
    const auto shifted = render (512);

    context.ppqPosition = 7.0;
    setPhase (0.0f);
    const auto later = render (512);

    EXPECT_EQ (shifted, later);
}

TEST_F (WaveLfoPhase, ARetriggerStartsAtTheOffset)
{
    setSpeedType (WaveLfo::kBeatRetrig);
    setPhase (0.25f);
    lfo.render (100);
    lfo.noteOn (60, 100);
    const auto fromNote = render (512);

    // The same cycle read from a quarter of it without an offset.
    setPhase (0.0f);
    lfo.phase = 0.25;
    const auto fromQuarter = render (512);

    EXPECT_EQ (fromNote, fromQuarter);
    EXPECT_EQ (fromNote[0], entry (0, 0, 262144 / 4));
    // The phase the song position or note set stays the oscillator's own.
    lfo.noteOn (60, 100);
    setPhase (0.25f);
    render (10);
    EXPECT_NEAR (lfo.phase, 10 * lfo.frequency / context.sampleRate, 1e-12);
    EXPECT_NEAR (lfo.readPhase(), 0.25 + 10 * lfo.frequency / context.sampleRate, 1e-12);
}

TEST_F (WaveLfoPhase, TheOneShotTypesIgnoreIt)
{
    for (int type : { (int) WaveLfo::kBeatOneShot, (int) WaveLfo::kHertzOneShot })
    {
        setSpeedType (type);
        lfo.render (0);   // the one-shot renderer from the next render on

        setPhase (0.0f);
        lfo.noteOn (60, 100);
        const auto plain = render (256);

        setPhase (0.5f);
        lfo.noteOn (60, 100);
        const auto withPhase = render (256);

        EXPECT_EQ (plain, withPhase) << type;
        EXPECT_EQ (lfo.readOffset(), 0.0) << type;
    }
}
