#include "engine/dsp/Lookahead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace wobblor;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

struct Line
{
    Lookahead::Pair audio;
    Lookahead::Signal position;
    std::unique_ptr<Lookahead> lookahead;

    Line()
    {
        audio.second = audio.storage + kSubBlockSize;
        lookahead = std::make_unique<Lookahead> (audio, position);
        lookahead->prepare (kRate, false);
    }

    // Runs x (both channels, and the position) through in slices; `wanted` per slice.
    std::vector<float> run (const std::vector<float>& x, const std::function<bool (int)>& wanted, int slice = 100)
    {
        std::vector<float> y (x.size());

        for (int at = 0, s = 0; at < (int) x.size(); at += slice, ++s)
        {
            const int n = std::min (slice, (int) x.size() - at);
            for (int i = 0; i < n; ++i)
                audio.storage[i] = audio.second[i] = position.storage[i] = x[(size_t) (at + i)];
            position.varying = true;

            lookahead->process (n, wanted (s));

            for (int i = 0; i < n; ++i)
            {
                EXPECT_EQ (audio.second[i], audio.storage[i]);
                y[(size_t) (at + i)] = audio.storage[i];
                positions.push_back (position.target[i]);
            }
        }

        return y;
    }

    std::vector<float> positions;   // every position that came out, in order
};

std::vector<float> sine (int n, double hz)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (0.8 * std::sin (2 * kPi * hz * i / kRate));
    return x;
}

float largestStep (const std::vector<float>& x)
{
    float m = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        m = std::max (m, std::abs (x[i] - x[i - 1]));
    return m;
}
}   // namespace

TEST (Lookahead, OffItLeavesEverySampleAsItIs)
{
    Line line;
    const auto x = sine (4000, 440.0);
    EXPECT_EQ (line.run (x, [] (int) { return false; }), x);
    EXPECT_EQ (line.positions, x);
}

TEST (Lookahead, OnItDelaysByFiveMillisecondsAfterAFade)
{
    Line line;
    const int length = Lookahead::lengthAt (kRate);
    ASSERT_EQ (length, 240);

    const auto x = sine (9000, 440.0);
    const auto y = line.run (
        x, [] (int) { return true; }, 512);

    // Filling, then fading, then exactly the signal `length` samples before.
    for (int i = 3 * length; i < (int) x.size(); ++i)
        ASSERT_EQ (y[(size_t) i], x[(size_t) (i - length)]) << i;

    // Prepared while wanted, it is late from the first sample, as the latency reported says.
    Line started;
    started.lookahead->prepare (kRate, true);
    const auto z = started.run (
        x, [] (int) { return true; }, 512);

    for (int i = 0; i < (int) x.size(); ++i)
        ASSERT_EQ (z[(size_t) i], i < length ? 0.0f : x[(size_t) (i - length)]) << i;
}

TEST (Lookahead, SwitchingOnAndOffWhilePlayingCrossFades)
{
    Line line;
    const int length = Lookahead::lengthAt (kRate);
    const auto x = sine (20000, 300.0);
    // On from slice 10, off from 60, on again from 63 (half-way through the fade out).
    const auto y = line.run (x, [] (int s) { return (s >= 10 && s < 60) || s >= 63; });

    // A crossfade between the signal and itself 5 ms earlier moves at most by the
    // signal's own largest step plus the two's distance spread over the fade.
    EXPECT_LE (largestStep (y), largestStep (x) + 2.0f * 0.8f / (float) length + 1.0e-6f);
}

TEST (Lookahead, AnEmptySegmentWithAConstantPositionTouchesNothing)
{
    // A note or hit at a slice's first sample renders an empty segment first; with a wave
    // that holds still the position is a constant, not a run of values.
    Line line;
    line.lookahead->prepare (kRate, true);
    line.position.setConstant (0.25f);
    line.lookahead->process (0, true);
    EXPECT_FALSE (line.position.varying);

    line.lookahead->restartAhead();
    line.lookahead->process (0, true);
    line.lookahead->process (4, true);
    EXPECT_EQ (line.position.target[0], 0.0f) << "the delay's first, empty sample";
    EXPECT_TRUE (line.position.varying);
}

TEST (Lookahead, ARestartTurnsThePositionsStillQueuedIntoAGlide)
{
    Line line;
    const int length = Lookahead::lengthAt (kRate);
    // A slow rise, then (the restart) a jump to -1 and the rise again.
    std::vector<float> x (4000);
    for (int i = 0; i < 4000; ++i)
        x[(size_t) i] = i < 2000 ? 0.5f + 0.0001f * (float) i : -1.0f + 0.0001f * (float) (i - 2000);

    line.run (std::vector<float> (x.begin(), x.begin() + 2000), [] (int) { return true; });
    line.lookahead->restartAhead();
    line.run (std::vector<float> (x.begin() + 2000, x.end()), [] (int) { return true; });
    const std::vector<float> after (line.positions.begin() + 2000, line.positions.end());

    // The glide reaches the restarted wave exactly when its first value comes out, and
    // moves no faster than a straight line from where it was.
    EXPECT_EQ (after[(size_t) length], -1.0f);
    EXPECT_LE (largestStep (after), (0.7f + 1.0f) / (float) length + 1.0e-5f);
    EXPECT_GT (largestStep (x), 1.0f);
}
