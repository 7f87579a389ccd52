/*
 * Tests how the transport tracker turns a host's position reports into the shared engine context.
 * A fake host answers `getPosition` only while `answers` is set, and it gives a speed. The fixture
 * runs at 48 kHz and advances the tracker in 8000-sample blocks. Each test calls `read` with the
 * host and then `advance`, and checks the context's play state, song position, time and jump flag,
 * as well as the tracker's rate.
 */
#include "engine/core/EngineContext.h"
#include "engine/core/HostTransportSpeed.h"
#include "engine/core/TransportTracker.h"

#include <gtest/gtest.h>

using namespace wobblor;

namespace
{
// A host transport that answers only while `answers` (as JUCE's LV2 wrapper does in the
// blocks where the host sent a position), at the speed it is given.
struct Host : public juce::AudioPlayHead, public HostTransportSpeed
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty Optional means no position for this read, so the tracker must fall back on what
        // it counted itself.
        if (! answers)
            return {};

        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setTimeInSeconds (seconds);
        return info;
    }

    double getHostTransportSpeed() const noexcept override { return speed; }

    bool answers = true;
    bool playing = true;
    double ppq = 8.0;
    double seconds = 4.0;
    double speed = 1.0;
};

class TransportTrackerFixture : public ::testing::Test
{
protected:
    void SetUp() override { context.sampleRate = 48000.0; }

    // Half a second at 48 kHz, in blocks: one quarter at 120 bpm.
    void playHalfASecond()
    {
        // Three blocks of 8000 samples make 24000 samples, half a second at 48 kHz; at 120 bpm
        // that moves ppq from 8 to 9 and time from 4 s to 4.5 s.
        for (int block = 0; block < 3; ++block)
            tracker.advance (8000);
    }

    EngineContext context;
    TransportTracker tracker { context };
    Host host;
};

TEST_F (TransportTrackerFixture, AHostThatReportsOnlyChangesRunsOnFromItsLastReport)
{
    tracker.read (&host, true);
    playHalfASecond();

    host.answers = false;
    tracker.read (&host, true);
    EXPECT_TRUE (context.isPlaying);
    // With no answer and the second argument true, the position runs on from the last report: 8 +
    // 1 = 9.
    EXPECT_DOUBLE_EQ (context.ppqPosition, 9.0);
    EXPECT_DOUBLE_EQ (context.timeInSeconds, 4.5);
    EXPECT_FALSE (context.transportJumped);

    playHalfASecond();
    tracker.read (&host, true);
    // Two half-seconds after the report at ppq 8 give 8 + 2 = 10.
    EXPECT_DOUBLE_EQ (context.ppqPosition, 10.0) << "counted from the report, not from the last read";
}

TEST_F (TransportTrackerFixture, WithoutAPositionOtherHostsHaveNoTransport)
{
    tracker.read (&host, false);
    host.answers = false;
    tracker.read (&host, false);
    EXPECT_FALSE (context.isPlaying);
    EXPECT_EQ (context.bpm, 120.0);
    EXPECT_EQ (tracker.getRate(), 1.0);
}

TEST_F (TransportTrackerFixture, TheHostsSpeedScalesTheSongTime)
{
    host.speed = 2.0;
    tracker.read (&host, true);
    EXPECT_EQ (tracker.getRate(), 2.0);
    playHalfASecond();
    // Speed 2 doubles the count: half a second moves two quarters, so 8 becomes 10.
    EXPECT_DOUBLE_EQ (context.ppqPosition, 10.0);

    host.answers = false;
    tracker.read (&host, true);
    EXPECT_DOUBLE_EQ (context.ppqPosition, 10.0);
    // Time is scaled as well: 4 + 0.5 × 2 = 5.
    EXPECT_DOUBLE_EQ (context.timeInSeconds, 5.0);

    host.answers = true;
    host.playing = false;
    tracker.read (&host, true);
    EXPECT_EQ (tracker.getRate(), 1.0) << "stopped, the oscillators run at 1";
}

TEST_F (TransportTrackerFixture, AStartOrAPositionElsewhereIsAJump)
{
    tracker.read (&host, false);
    EXPECT_TRUE (context.transportJumped) << "a start";

    playHalfASecond();
    EXPECT_FALSE (context.transportJumped);
    host.ppq = 9.0;
    tracker.read (&host, false);
    // The host's 9 matches the 8 + 1 the tracker counted, so this read is not a jump.
    EXPECT_FALSE (context.transportJumped) << "where the last block ended";

    playHalfASecond();
    host.ppq = 3.0;
    tracker.read (&host, false);
    // The tracker had counted to 10, so a report of 3 is a jump.
    EXPECT_TRUE (context.transportJumped) << "a locate";
}

TEST_F (TransportTrackerFixture, TheBlockAfterABypassStartsAsAfterAJump)
{
    tracker.read (&host, false);
    tracker.advance (64);
    tracker.bypassed();
    tracker.resumeAfterBypass();
    EXPECT_TRUE (context.transportJumped);

    tracker.advance (64);
    tracker.resumeAfterBypass();
    EXPECT_FALSE (context.transportJumped) << "once";
}
}   // namespace
