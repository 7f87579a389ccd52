/*
 * Tests TriggerDetector on generated 48 kHz signals. The helpers turn a threshold in dB and a hold
 * in milliseconds into the 0-to-1 values the detector takes. hitsOf feeds a signal through in
 * 512-sample slices, as the engine does, and collects every hit at its absolute sample position.
 * The cases check timing on a drum loop, signals that must fire few or no times, the effect of
 * hold, band selection, the right channel alone, and that the filters settle without denormals.
 */
#include "engine/dsp/TriggerDetector.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace wobblor;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

float thresholdValueOf (float db)
{
    // Maps -60 dB to 0 and 0 dB to 1; -24 dB gives 0.6.
    return (db + 60.0f) / 60.0f;
}
float holdValueOf (float ms)
{
    // Log base 100 of ms/10: 10 ms gives 0, 100 ms gives 0.5, 1000 ms gives 1, and 50 ms gives
    // about 0.35.
    return std::log (ms / 10.0f) / std::log (100.0f);
}

struct Settings
{
    // These defaults apply wherever a test passes {} for the settings.
    int band = TriggerDetector::kFullRange;
    float thresholdDb = -24.0f;
    float holdMs = 50.0f;
};

// Every hit in the signal, fed through in slices of 512 as the engine does; `right` is
// the left channel unless given.
std::vector<int> hitsOf (const std::vector<float>& left, const Settings& s, const std::vector<float>* right = nullptr)
{
    TriggerDetector detector;
    detector.prepare (kRate);
    detector.setBand (s.band);
    detector.setThreshold (thresholdValueOf (s.thresholdDb));
    detector.setHold (holdValueOf (s.holdMs));

    std::vector<int> hits;
    // process writes at most 64 hit offsets per call, counted from the start of the slice; the
    // slice start is added to make them absolute.
    int found[64];

    for (size_t at = 0; at < left.size(); at += 512)
    {
        // The last slice is shorter when the length isn't a multiple of 512.
        const int n = (int) std::min<size_t> (512, left.size() - at);
        const float* r = right != nullptr ? right->data() + at : left.data() + at;
        const int count = detector.process (left.data() + at, r, n, found, 64);

        for (int i = 0; i < count; ++i)
            hits.push_back ((int) at + found[i]);
    }

    return hits;
}

std::vector<float> signal (double seconds, const std::function<double (double)>& f)
{
    // The sample count is seconds times the rate, truncated.
    std::vector<float> x ((size_t) (seconds * kRate));

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) f ((double) i / kRate);

    return x;
}
}   // namespace

TEST (TriggerDetector, FiresOnceOnEveryHitOfADrumLoopWithinAMillisecondOfItsOnset)
{
    const auto loop = makeDrumLoop (kRate, 3.0);

    for (const float holdMs : { 10.0f, 50.0f, 200.0f })
    {
        SCOPED_TRACE (holdMs);
        const auto hits = hitsOf (loop.samples, { TriggerDetector::kFullRange, -24.0f, holdMs });
        // One hit for each onset, no more and no less, at every hold setting.
        ASSERT_EQ (hits.size(), loop.onsets.size());

        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_GE (hits[i], loop.onsets[i]) << "hit " << i;
            // 48 samples at 48 kHz is 1 ms.
            EXPECT_LE (hits[i] - loop.onsets[i], 48) << "hit " << i;
        }
    }
}

TEST (TriggerDetector, SignalsThatMustNotFire)
{
    struct Case
    {
        const char* what;
        std::vector<float> x;
        size_t hits;
    };

    // The fading tone and the shallow tremolo fire once, at their start. The deep tremolo swells
    // twice a second for 3 s, giving six hits.
    const Case cases[] = {
        { "silence", signal (2.0, [] (double) { return 0.0; }), 0 },
        { "a tone under the threshold", signal (2.0, [] (double t) { return 0.05 * std::sin (2 * kPi * 220 * t); }), 0 },
        { "a 40 Hz tone that fades out", signal (2.0, [] (double t) { return 0.9 * std::sin (2 * kPi * 40 * t) * std::exp (-t / 0.4); }), 1 },
        // A slow tremolo between -10 and -3 dB, well above the threshold all along.
        { "a sustained tone with tremolo",
          signal (3.0, [] (double t) { return 0.5 * (1.0 + 0.4 * std::sin (2 * kPi * 2 * t)) * std::sin (2 * kPi * 200 * t); }), 1 },
        // From -34 dB, 10 dB under the threshold, six swells: each is a hit.
        { "a tremolo deep enough to cross the threshold",
          signal (3.0, [] (double t) { return (0.02 + 0.4 * (0.5 - 0.5 * std::cos (2 * kPi * 2 * t))) * std::sin (2 * kPi * 200 * t); }), 6 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hitsOf (c.x, {}).size(), c.hits) << c.what;
}

TEST (TriggerDetector, HoldSetsTheShortestTimeBetweenHits)
{
    // Two short clicks 60 ms apart; the first has died away well before the second.
    auto x = signal (1.0, [] (double) { return 0.0; });
    // 4800 samples is 100 ms and 2880 is 60 ms; each click is 96 samples, two cycles of 1 kHz.
    for (const int at : { 4800, 4800 + 2880 })
        for (int k = 0; k < 96; ++k)
            x[(size_t) (at + k)] = 0.8f * (float) std::sin (2 * kPi * 1000.0 * k / kRate);

    // A 10 ms hold is shorter than the 60 ms gap, so both clicks fire; 100 ms covers the gap, so
    // only the first does.
    EXPECT_EQ (hitsOf (x, { TriggerDetector::kFullRange, -24.0f, 10.0f }).size(), 2u);
    EXPECT_EQ (hitsOf (x, { TriggerDetector::kFullRange, -24.0f, 100.0f }).size(), 1u);
}

TEST (TriggerDetector, EitherChannelCountsAndTheBandsPickKickOrHat)
{
    const auto kick = signal (1.0, [] (double t) {
        return t > 0.1 ? 0.8 * std::sin (2 * kPi * 60 * t) * std::exp (-(t - 0.1) / 0.1) : 0.0;
    });
    const auto hat = signal (1.0, [] (double t) {
        return t > 0.1 ? 0.5 * std::sin (2 * kPi * 9000 * t) * std::exp (-(t - 0.1) / 0.03) : 0.0;
    });
    const std::vector<float> silence (kick.size(), 0.0f);

    // The left channel is silent and the kick is on the right.
    EXPECT_EQ (hitsOf (silence, {}, &kick).size(), 1u) << "the right channel alone";
    EXPECT_EQ (hitsOf (kick, { TriggerDetector::kLows, -24.0f, 50.0f }).size(), 1u);
    EXPECT_EQ (hitsOf (hat, { TriggerDetector::kLows, -24.0f, 50.0f }).size(), 0u);
    EXPECT_EQ (hitsOf (hat, { TriggerDetector::kHighs, -24.0f, 50.0f }).size(), 1u);
    EXPECT_EQ (hitsOf (kick, { TriggerDetector::kHighs, -24.0f, 50.0f }).size(), 0u);
}

TEST (TriggerDetector, SilenceAfterALoudPassageLeavesNoDenormals)
{
    TriggerDetector detector;
    detector.prepare (kRate);
    detector.setBand (TriggerDetector::kLows);
    auto x = signal (0.5, [] (double t) { return t < 0.1 ? std::sin (2 * kPi * 80 * t) : 0.0; });
    int found[64];
    // 0.1 s of full-scale 80 Hz, which lies in the low band.
    detector.process (x.data(), x.data(), (int) x.size(), found, 64);
    EXPECT_GT (detector.takePeak(), 0.5f);

    // The filters' memory settles on a tiny normal number rather than decaying through
    // denormals, which would make every sample of the silence slow.
    std::vector<float> silence (48000, 0.0f);
    detector.process (silence.data(), silence.data(), (int) silence.size(), found, 64);
    detector.process (silence.data(), silence.data(), 512, found, 64);
    const float settled = detector.takePeak();
    EXPECT_LT (settled, 1.0e-12f);
    // The settled value may be zero, but it must not be subnormal.
    EXPECT_NE (std::fpclassify (settled), FP_SUBNORMAL);
}
