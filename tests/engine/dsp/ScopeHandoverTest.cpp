// The traces' hand-over from the audio thread to the view. Built with ThreadSanitizer
// this also shows that the buffers cross between the threads without a race.
#include "engine/dsp/ScopeHandover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace wobblor;

namespace
{
constexpr int kFloats = ScopeSnapshot::kNumTraces * ScopeTrace::kMaxColumns;

void fillWith (ScopeSnapshot& s, float value)
{
    std::fill (&s.minimum[0][0], &s.minimum[0][0] + kFloats, value);
    std::fill (&s.maximum[0][0], &s.maximum[0][0] + kFloats, value);
}

// The value every float of the snapshot holds; NaN when they differ, as in a copy the
// writer was still filling or one mixed from two publications.
float uniformValue (const ScopeSnapshot& s)
{
    const float v = s.minimum[0][0];
    const auto differs = [v] (float x) { return x != v; };

    if (std::any_of (&s.minimum[0][0], &s.minimum[0][0] + kFloats, differs)
        || std::any_of (&s.maximum[0][0], &s.maximum[0][0] + kFloats, differs))
        return std::numeric_limits<float>::quiet_NaN();

    return v;
}

// A writer fills every snapshot with its number; the reader, taking as fast as it can,
// must only ever see whole snapshots, never an older one after a newer, and the last.
TEST (ScopeHandover, TheReaderSeesOnlyWholeSnapshotsInOrder)
{
    constexpr int kLast = 2000;
    const struct { bool onRequest; const char* what; } cases[] = {
        { false, "published every round" },
        { true, "published only when asked" },
    };

    for (const auto& c : cases)
    {
        auto handover = std::make_unique<ScopeHandover>();
        std::atomic<bool> stop { false };

        std::thread writer ([&handover, &stop, onRequest = c.onRequest]
        {
            for (int n = 1; n <= kLast && ! stop.load();)
            {
                if (onRequest && ! handover->claimRequest())
                {
                    std::this_thread::yield();
                    continue;
                }

                fillWith (handover->back(), (float) n++);
                handover->publish();
            }
        });

        float previous = 0.0f;
        long takes = 0, torn = 0, backwards = 0;

        while (previous != (float) kLast)
        {
            const float v = uniformValue (handover->take());
            ++takes;

            if (std::isnan (v))
            {
                ++torn;
                break;
            }

            backwards += v < previous ? 1 : 0;
            previous = std::max (previous, v);
        }

        stop = true;
        writer.join();

        EXPECT_EQ (torn, 0) << c.what;
        EXPECT_EQ (backwards, 0) << c.what;
        EXPECT_EQ (previous, (float) kLast) << c.what;
        EXPECT_EQ (handover->publications(), (unsigned) kLast) << c.what;

        if (c.onRequest)
        {
            EXPECT_LE ((long) handover->publications(), takes) << "at most one copy per request";
        }
    }
}
} // namespace
