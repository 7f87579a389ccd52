#include "ProcessorProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Host threads automate, an editor thread edits and the audio thread renders, all at
// once. Each writer owns its own parameters, so the last value each one set must be the
// value that finally sits in the entry. Run under ThreadSanitizer to prove the hand-overs.
TEST (ThreadStress, EveryFinalValueArrives)
{
    ProcessorProbe p;
    p.expireAllHolds();

    constexpr int kHostThreads = 3;
    constexpr int kRounds = 3000;

    auto finalValue = [] (int index) { return (float) ((index * 37) % 100) / 100.0f; };
    auto hostIndex = [] (int thread, int k) { return 24 + 3 * (thread * 40 + k % 40) + 1; };   // Y points
    auto editorIndex = [] (int k) { return 624 + 3 * (k % 40) + 1; };

    AudioThread audio (p, 256);

    std::vector<std::thread> hosts;
    for (int t = 0; t < kHostThreads; ++t)
        hosts.emplace_back ([&, t]
        {
            juce::Random random (t);
            for (int k = 0; k < kRounds; ++k)
                p.setParameter (hostIndex (t, k), random.nextFloat());
            for (int k = 0; k < 40; ++k)
                p.setParameter (hostIndex (t, k), finalValue (hostIndex (t, k)));
        });

    std::thread editor ([&]
    {
        juce::Random random (99);
        for (int k = 0; k < kRounds; ++k)
            p.changeParameter (editorIndex (k), random.nextFloat(), true);
        for (int k = 0; k < 40; ++k)
            p.changeParameter (editorIndex (k), finalValue (editorIndex (k)), true);
    });

    for (auto& t : hosts)
        t.join();
    editor.join();

    // Let the audio thread pick up everything that is still queued.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    audio.stop();

    p.processSilence (16);

    for (int t = 0; t < kHostThreads; ++t)
        for (int k = 0; k < 40; ++k)
        {
            const int i = hostIndex (t, k);
            EXPECT_EQ (p.getParameter (i), finalValue (i));
            EXPECT_EQ (*p.getParameterEntry (i)->target, finalValue (i)) << i;
        }

    for (int k = 0; k < 40; ++k)
    {
        const int i = editorIndex (k);
        EXPECT_EQ (*p.getParameterEntry (i)->target, finalValue (i)) << i;
    }
}

// Program switches and chunk restores on host threads while automation and audio run:
// after the last load has been drained, the live values are exactly that program's.
TEST (ThreadStress, ProgramLoadsWhileAudioRuns)
{
    ProcessorProbe p;
    juce::MemoryBlock bank;
    p.getStateInformation (bank);

    AudioThread audio (p, 300);

    std::thread automation ([&]
    {
        juce::Random random (5);
        for (int k = 0; k < 20000; ++k)
            p.setParameter (random.nextInt (1224), random.nextFloat());
    });

    std::thread programs ([&]
    {
        for (int k = 0; k < 60; ++k)
        {
            p.setCurrentProgram (k % 16);
            if (k % 10 == 0)
                p.setStateInformation (bank.getData(), (int) bank.getSize());
        }
    });

    automation.join();
    programs.join();
    audio.stop();

    // The last load wins over automation that was held behind it.
    p.loadProgram (9, false);
    p.drainParameterChanges();
    ProcessorProbe reference;
    reference.loadProgram (9, false);
    reference.drainParameterChanges();

    for (int i = 0; i < kNumParameters; ++i)
        if (auto* e = p.getParameterEntry (i); e->kind != kParameterReserved)
            ASSERT_EQ (*e->target, *reference.getParameterEntry (i)->target) << i;
}
} // namespace
