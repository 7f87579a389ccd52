/*
 * Checks that action and string events report their own class and text, and that the audio
 * dispatcher hands each post to subscribers at once, in subscription order.
 */
#include "LoggingListener.h"
#include "engine/events/EventDispatcherAudio.h"
#include "engine/events/EventIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wobblor;

namespace
{
TEST (Event, ClassesAndText)
{
    ActionEvent a (18);
    EXPECT_EQ (a.eventClass, kActionEventClass);
    EXPECT_TRUE (a.getString().isEmpty());

    StringEvent s (1, "hello");
    EXPECT_EQ (s.eventClass, kStringEventClass);
    const Event& base = s;
    EXPECT_EQ (base.getString(), juce::String ("hello"));
}

TEST (EventDispatcherAudio, DeliversAtOnceInSubscriptionOrder)
{
    EventDispatcherAudio audio;
    std::vector<std::string> log;
    LoggingListener a (audio, "a", log), b (audio, "b", log);
    a.subscribe (4);
    b.subscribe (4);
    b.subscribe (18);

    // For the expected log, kEventProgramLoaded must be id 4 and kEventAudioReleased id 18. The
    // empty string adds no "=" part, and the poster hears its own events.
    a.postString (kEventProgramLoaded, {});
    a.postAction (kEventAudioReleased);
    a.postAction (99);   // nobody listens

    EXPECT_EQ (log, (std::vector<std::string> { "a:4", "b:4", "b:18" }));
}
}   // namespace
