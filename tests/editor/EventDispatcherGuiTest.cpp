/*
 * These tests link an EventDispatcherAudio and an EventDispatcherGui as each other's peers and
 * drive delivery by hand with deliverQueued. The fixture stops the editor timer, so deliveries
 * happen only at the test's explicit ticks. LoggingListener records each delivery as "side:id" or
 * "side:id=text". The last test uses no fixture: it links and unlinks fresh editor dispatchers
 * while two threads keep posting on the audio side.
 */
#include "editor/EventDispatcherGui.h"
#include "engine/events/LoggingListener.h"
#include "engine/events/EventDispatcherAudio.h"
#include "engine/events/EventIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace wobblor;

// The editor's dispatcher linked to the processor's: what crosses, when, and in what order.
namespace
{
struct Linked : public ::testing::Test
{
    EventDispatcherAudio audio;
    EventDispatcherGui gui;
    std::vector<std::string> log;

    void SetUp() override
    {
        // Stopping the timer before linking keeps timer ticks from delivering between the test's
        // own steps.
        gui.stopTimer();   // the test drives delivery
        gui.setPeer (&audio);
        audio.setPeer (&gui);
    }

    // Members are destroyed in reverse order, so gui goes before audio. Unlinking first keeps
    // audio from holding a pointer to the destroyed gui.
    void TearDown() override { audio.setPeer (nullptr); }
};

TEST_F (Linked, AudioPostReachesEditorSideAtTheNextTick)
{
    LoggingListener audioSide (audio, "audio", log), editorSide (gui, "editor", log);
    audioSide.subscribe (1);
    editorSide.subscribe (1);

    {
        // The event dies at the end of this block, before the tick, so the text that arrives must
        // come from the queue's own copy. The audio-side listener hears it at once.
        StringEvent e (1, "kept alive by the queue");
        audioSide.post (e);
    }

    EXPECT_EQ (log, (std::vector<std::string> { "audio:1=kept alive by the queue" }));
    gui.deliverQueued();
    EXPECT_EQ (log.back(), "editor:1=kept alive by the queue");
    // Only one entry after the tick: the editor side does not post the event back to the audio
    // side.
    EXPECT_EQ (log.size(), 2u) << "never bounces back";
}

TEST_F (Linked, EditorPostReachesAudioSideFirstInTheSameTick)
{
    LoggingListener audioSide (audio, "audio", log), editorSide (gui, "editor", log);
    audioSide.subscribe (55);
    editorSide.subscribe (55);

    // Nothing is delivered at post time. At the tick the audio side hears the event before the
    // editor side.
    editorSide.postAction (55);
    EXPECT_TRUE (log.empty());
    gui.deliverQueued();
    EXPECT_EQ (log, (std::vector<std::string> { "audio:55", "editor:55" }));
}

TEST_F (Linked, ClassByClassWithinOneTick)
{
    LoggingListener editorSide (gui, "editor", log);
    for (int id : { 1, 18, 19 })
        editorSide.subscribe (id);

    editorSide.postMessage ("first");
    editorSide.postAction (18);
    editorSide.postMessage ("second");
    editorSide.postAction (19);
    gui.deliverQueued();

    // Actions and messages were posted interleaved, but the tick delivers both actions before both
    // messages. Within each kind, posting order is kept.
    EXPECT_EQ (log, (std::vector<std::string> { "editor:18", "editor:19", "editor:1=first", "editor:1=second" }));
}

TEST_F (Linked, FullQueueDropsTheNewest)
{
    LoggingListener editorSide (gui, "editor", log);
    editorSide.subscribe (1);

    // 501 posts into a queue that holds 500 here. The last one, "500", is dropped and the older
    // ones survive.
    for (int i = 0; i < 501; ++i)
        gui.post (StringEvent (1, juce::String (i)), false);

    gui.deliverQueued();
    ASSERT_EQ (log.size(), 500u);
    EXPECT_EQ (log.front(), "editor:1=0");
    EXPECT_EQ (log.back(), "editor:1=499");
}

TEST_F (Linked, HandlerPostingDuringDeliveryIsPickedUpInTheSameTick)
{
    struct Chain : public LoggingListener
    {
        using LoggingListener::LoggingListener;
        void respond (const Event& e) override
        {
            LoggingListener::respond (e);
            if (e.id == 18)
                postMessage ("from 18");
        }
    } editorSide (gui, "editor", log);

    editorSide.subscribe (18);
    editorSide.subscribe (1);
    // The message posted from inside respond for id 18 is delivered in the same tick, after 18.
    editorSide.postAction (18);
    gui.deliverQueued();
    EXPECT_EQ (log, (std::vector<std::string> { "editor:18", "editor:1=from 18" }));
}

// A handler that posts again on every delivery must not keep a tick going forever: a
// tick delivers at most what a full queue holds.
TEST_F (Linked, ATickEndsWhileHandlersKeepPosting)
{
    struct Echo : public LoggingListener
    {
        using LoggingListener::LoggingListener;
        void respond (const Event& e) override
        {
            LoggingListener::respond (e);
            postAction (18);
        }
    } editorSide (gui, "editor", log);

    editorSide.subscribe (18);
    editorSide.postAction (18);
    gui.deliverQueued();
    // The tick stops after one queue's worth of deliveries, though the echo has just posted again.
    EXPECT_EQ (log.size(), EventDispatcher::kQueueSlots);

    log.clear();
    gui.deliverQueued();
    EXPECT_EQ (log.size(), EventDispatcher::kQueueSlots) << "the echo goes on at the next tick";
}

TEST (EventDispatcherGui, UnlinkWhilePostsAreInFlight)
{
    // Audio-side posts from two threads while the editor side is created and destroyed.
    EventDispatcherAudio audio;
    std::atomic<bool> stop { false };
    std::vector<std::thread> posters;

    for (int t = 0; t < 2; ++t)
        posters.emplace_back ([&] {
            // Each thread posts through its own poster into the shared audio dispatcher.
            EventPoster poster (&audio);
            while (! stop)
            {
                poster.postMessage ("tick");
                poster.postAction (19);
            }
        });

    for (int round = 0; round < 200; ++round)
    {
        auto gui = std::make_unique<EventDispatcherGui>();
        gui->stopTimer();
        gui->setPeer (&audio);
        audio.setPeer (gui.get());
        // The yield gives the posters a chance to post while the link is up.
        std::this_thread::yield();
        gui->deliverQueued();
        // The audio side is unlinked before the editor dispatcher is destroyed, in the same order
        // as the fixture's TearDown.
        audio.setPeer (nullptr);
        gui.reset();
    }

    stop = true;
    for (auto& t : posters)
        t.join();
}
}   // namespace
