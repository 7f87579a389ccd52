// What real hosts do in a session, through JUCE's hosting of the built plug-ins: an export
// right after program and parameter changes, a validator's state restoration after other
// tests changed programs, and an LV2 host that reports its transport only when it changes.
#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{
class HostSession : public FormatFixture {};

// A producer loads a program through the host, sets "Mix" and a wave point, and exports at
// once: the export renders offline, much faster than real time, and must play the changes
// from its start. The reference makes the same changes once the program load's hold on host
// changes (1.2 s of wall-clock time) is over. (An LV2 host delivers the changes with the
// export's first block.)
TEST_P (HostSession, HostChangesRightAfterAProgramChangeReachAnOfflineRender)
{
    const auto kind = GetParam();
    constexpr int kBlocks = 120, kBlockSize = 512;

    auto exportRender = [&] (int millisecondsBeforeChanges)
    {
        auto plugin = load (kind, 48000.0, kBlockSize);
        if (plugin == nullptr)
            return std::vector<float>();

        plugin->setCurrentProgram (programIndex (*plugin, kProgramNames[6]));
        // Meanwhile the plug-in, which has no audio yet, builds the program's waves itself.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (millisecondsBeforeChanges);
        setFromHost (*plugin, kind, 16, 0.5f);     // "Mix"
        setFromHost (*plugin, kind, 25, 0.125f);   // "Wave1.1 Y"

        // VST 2 and LV2 hosts tell offline rendering with every block (process level,
        // free-wheeling port); a VST3 host sets the processing mode when it prepares.
        plugin->setNonRealtime (true);
        if (kind == PluginFormatKind::vst3)
            plugin->prepareToPlay (48000.0, kBlockSize);
        TestPlayHead head;
        return renderTestSignal (*plugin, head, kBlocks, kBlockSize);
    };

    const auto atOnce = exportRender (300);
    const auto afterTheHold = exportRender (1400);
    ASSERT_EQ (atOnce.size(), afterTheHold.size());
    ASSERT_FALSE (atOnce.empty());

    const auto mismatch = std::mismatch (atOnce.begin(), atOnce.end(), afterTheHold.begin());
    EXPECT_EQ (mismatch.first, atOnce.end()) << "first difference at sample " << (mismatch.first - atOnce.begin())
                                              << " (block " << (mismatch.first - atOnce.begin()) / (2 * kBlockSize) << ")";
}

// What pluginval's "Plugin state restoration" does, after earlier tests in random order
// changed programs through the host's "Program" parameter (VST3), restored states on a
// background thread and fuzzed values: on its own thread, read the state; then for each
// parameter set a random value, restore the state on the message thread (which keeps
// running meanwhile) and read the value back. A restored state must stand as restored
// when the call returns, whatever the plug-in still had to tell the host.
TEST_P (HostSession, ARestoredStateStandsAsRestored)
{
    const auto kind = GetParam();
    if (kind == PluginFormatKind::lv2)
        GTEST_SKIP() << "JUCE's LV2 host hears of values with the next block";

    auto plugin = load (kind);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (0x2414453);

    for (auto* p : plugin->getParameters())
        if (p->getName (100) == "Program")
            p->setValueNotifyingHost (6.0f / 15.0f);

    auto all = plugin->getParameters();
    for (int k = 0; k < 100; ++k)
        all[random.nextInt (all.size())]->setValue (random.nextFloat());

    TestPlayHead head;
    renderTestSignal (*plugin, head, 2, 512);

    const auto own = ownParameters (*plugin, kind);
    ASSERT_EQ ((int) own.size(), kParameters);
    std::atomic<bool> done { false };
    int notRestored = 0;

    std::thread validator ([&]
    {
        // pluginval makes the VST3 state calls on the message thread, the rest on its own.
        auto onMessageThread = [] (std::function<void()> call)
        {
            juce::WaitableEvent finished;
            juce::MessageManager::callAsync ([&] { call(); finished.signal(); });
            finished.wait();
        };

        // A restore on a background thread, as pluginval's "Background thread state" does.
        const auto earlier = stateOf (*plugin);
        plugin->setStateInformation (earlier.getData(), (int) earlier.getSize());

        juce::MemoryBlock state;
        onMessageThread ([&]
        {
            plugin->setCurrentProgram (3);
            state = stateOf (*plugin);
        });

        for (int i = 0; i < kParameters; ++i)
        {
            auto* p = own[(size_t) i];
            const float original = p->getValue();
            p->setValue (random.nextFloat());
            onMessageThread ([&] { plugin->setStateInformation (state.getData(), (int) state.getSize()); });

            if (std::abs (p->getValue() - original) > 0.1f && ++notRestored <= 5)
                ADD_FAILURE() << p->getName (100) << " not restored: " << p->getValue() << " instead of " << original;
        }

        done = true;
    });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    validator.join();
    EXPECT_EQ (notRestored, 0);
}

INSTANTIATE_TEST_SUITE_P (AllFormats, HostSession,
                          ::testing::Values (PluginFormatKind::vst2, PluginFormatKind::vst3, PluginFormatKind::lv2),
                          [] (const auto& info) { return std::string (PluginFormatHost::nameOf (info.param)); });

// An LV2 host's transport as Ardour sends it: a position when the transport starts,
// locates or stops, and nothing while it simply runs on.
struct SparsePlayHead : public TestPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! report)
            return {};

        return TestPlayHead::getPosition();
    }

    bool report = true;
};

// A beat-synced program follows the song position in the LV2 build exactly as in the VST 2
// build, whose host reports the position in every block: from the start, after locates
// forwards and backwards, and after a stop and a start.
TEST (HostTransport, Lv2FollowsTheSongPositionBetweenSparseReports)
{
    constexpr int kBlockSize = 512;
    PluginFormatHost host;
    juce::String error;
    auto reference = host.create (PluginFormatKind::vst2, 48000.0, kBlockSize, error);
    ASSERT_NE (reference, nullptr) << error;
    auto lv2 = host.create (PluginFormatKind::lv2, 48000.0, kBlockSize, error);
    ASSERT_NE (lv2, nullptr) << error;

    TestPlayHead everyBlock;
    SparsePlayHead sparse;
    everyBlock.bpm = sparse.bpm = 97.0;

    for (auto* plugin : { reference.get(), lv2.get() })
    {
        plugin->setCurrentProgram (programIndex (*plugin, "Ryhthm"));
        renderSettled (*plugin, plugin == lv2.get() ? sparse : everyBlock, 4, kBlockSize);
    }

    // Block number -> where the host jumps to (a sample position), or -1 to stop.
    const std::map<int, juce::int64> jumps = { { 0, 0 }, { 150, 48000 * 7 + 123 }, { 300, 20000 }, { 420, -1 }, { 440, 96000 } };
    std::vector<float> expected, actual;
    juce::int64 position = 0;
    bool playing = true;

    for (int block = 0; block < 600; ++block)
    {
        sparse.report = false;

        if (const auto jump = jumps.find (block); jump != jumps.end())
        {
            sparse.report = true;
            playing = jump->second >= 0;
            position = playing ? jump->second : position;
        }

        for (auto* head : { (TestPlayHead*) &everyBlock, (TestPlayHead*) &sparse })
        {
            head->samplePosition = position;
            head->playing = playing;
        }

        expected = renderTestSignal (*reference, everyBlock, 1, kBlockSize);
        actual = renderTestSignal (*lv2, sparse, 1, kBlockSize);
        ASSERT_EQ (actual, expected) << "block " << block << " at sample " << position;

        if (playing)
            position += kBlockSize;
    }
}
} // namespace
