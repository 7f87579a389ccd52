#include "support/ProcessorProbe.h"
#include "editor/AudioEditorBase.h"
#include "editor/ImagePanel.h"
#include "editor/wave/WaveControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace wobblor;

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

    // The last load wins over automation that was held behind it. Program 9 may hold
    // automated values itself, stored when the stress switched away from it: a fresh
    // instance given the same program shows what the engine must hold.
    p.setCurrentProgram (p.getCurrentProgram() == 9 ? 8 : 7);
    ProcessorProbe reference;
    reference.bank.presets[9] = p.bank.presets[9];
    reference.loadProgram (9, false);
    reference.drainParameterChanges();
    p.loadProgram (9, false);
    p.drainParameterChanges();

    for (int i = 0; i < kNumParameters; ++i)
        if (auto* e = p.getParameterEntry (i); e->kind != kParameterReserved)
            ASSERT_EQ (*e->target, *reference.getParameterEntry (i)->target) << i;
}
// A host saves its project on one thread while programs change on another: saving writes
// nothing shared, and the loads never store one program's values in another, so every
// stored program stays exactly as the factory made it.
TEST (ThreadStress, SavingWhileProgramsChangeLeavesEveryProgramItsOwn)
{
    ProcessorProbe p;
    juce::MemoryBlock factory;
    p.getStateInformation (factory);

    AudioThread audio (p, 128);
    std::atomic<bool> programsChanging { true };

    std::thread saver ([&]
    {
        juce::MemoryBlock state, preset;
        while (programsChanging)
        {
            p.getStateInformation (state);
            p.getCurrentProgramStateInformation (preset);
        }
    });

    std::thread names ([&]
    {
        while (programsChanging)
            p.changeProgramName (3, p.getProgramName (3));
    });

    for (int k = 0; k < 1500; ++k)
        p.setCurrentProgram ((k * 7) % 16);

    programsChanging = false;
    saver.join();
    names.join();
    audio.stop();

    juce::MemoryBlock after;
    p.getStateInformation (after);
    ASSERT_EQ (after.getSize(), factory.getSize());

    const auto& expected = *static_cast<const BankRecord*> (factory.getData());
    const auto& actual = *static_cast<const BankRecord*> (after.getData());
    int torn = 0;

    for (int program = 0; program < kNumPrograms; ++program)
        if (std::memcmp (&expected.presets[program], &actual.presets[program], sizeof (PresetRecord)) != 0)
            ADD_FAILURE() << "program " << program << " holds other values: " << ++torn;
}

// Programs switch on a host thread while the audio thread renders: every block plays one
// program whole, never the new loop length with the old wave.
TEST (ThreadStress, ABlockNeverPlaysHalfAProgram)
{
    std::vector<float> programValues[2];

    for (int k = 0; k < 2; ++k)
    {
        ProcessorProbe reference;
        reference.loadProgram (k == 0 ? 0 : 4, false);
        reference.drainParameterChanges();
        for (int i = 0; i < kNumParameters; ++i)
            programValues[k].push_back (*reference.getParameterEntry (i)->target);
    }

    struct Checking : public ProcessorProbe
    {
        void beginBlock (juce::AudioBuffer<float>&) override
        {
            bool matches[2] = { true, true };
            for (int i = 0; i < kNumParameters; ++i)
                for (int k = 0; k < 2; ++k)
                    matches[k] = matches[k] && *getParameterEntry (i)->target == (*programs)[k][(size_t) i];

            ++blocks;
            if (! matches[0] && ! matches[1])
                ++halfLoaded;
        }

        const std::vector<float> (*programs)[2] = nullptr;
        std::atomic<int> blocks { 0 }, halfLoaded { 0 };
    } p;

    p.programs = &programValues;
    {
        AudioThread audio (p, 64);

        // At least 300 switches and 600 blocks, however fast this machine renders.
        for (int k = 0; k < 300 || (p.blocks.load() < 600 && k < 100000); ++k)
        {
            p.setCurrentProgram (k % 2 == 0 ? 4 : 0);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    }

    EXPECT_GE (p.blocks.load(), 600);
    EXPECT_EQ (p.halfLoaded.load(), 0) << "of " << p.blocks.load() << " blocks";
}

// Lets a group of threads start and end each round together.
class RoundBarrier
{
public:
    explicit RoundBarrier (int parties) : parties (parties) {}

    void arriveAndWait()
    {
        const int generation = round.load();
        if (waiting.fetch_add (1) + 1 == parties)
        {
            waiting = 0;
            round.fetch_add (1);
            return;
        }
        while (round.load() == generation)
            std::this_thread::yield();
    }

private:
    const int parties;
    std::atomic<int> waiting { 0 }, round { 0 };
};

// Host automation from two threads, two editor threads, program loads and offline writes
// all write the same parameters in the same moment while the audio thread drains. After
// every round, once everything is applied, the value the engine applied, the value the
// host reads back and the value the state saves must be one: the newest write.
TEST (ThreadStress, TheNewestWriteWinsEverywhere)
{
    ProcessorProbe p;
    p.expireAllHolds();

    // Continuous and stepped parameters and wave points.
    const int shared[] = { ParameterTable::kMix,
                           ParameterTable::kSpeed,
                           ParameterTable::kLoopLength,
                           ParameterTable::kUsedWave,
                           25,
                           26,
                           28,
                           29 };
    constexpr int kRounds = 1500;
    constexpr int kWriters = 6;
    RoundBarrier start (kWriters + 1), end (kWriters + 1);

    auto writer = [&] (int seed, auto write)
    {
        return std::thread ([&, seed, write]
        {
            juce::Random random (seed);
            for (int round = 0; round < kRounds; ++round)
            {
                start.arriveAndWait();
                for (int i : shared)
                    write (i, random.nextFloat(), round);
                end.arriveAndWait();
            }
        });
    };

    std::vector<std::thread> threads;
    threads.push_back (writer (1, [&] (int i, float v, int) { p.setParameter (i, v); }));
    threads.push_back (writer (2, [&] (int i, float v, int) { p.setParameter (i, v); }));
    threads.push_back (writer (3, [&] (int i, float v, int) { p.changeParameter (i, v, true); }));
    threads.push_back (writer (4, [&] (int i, float v, int) { p.changeParameter (i, v, false); }));
    threads.push_back (writer (5, [&] (int i, float, int round)
    {
        if (round % 100 == 0 && i == shared[0])
            p.setCurrentProgram (round / 100 % 4);
    }));
    threads.push_back (writer (6, [&] (int i, float v, int round)
    {
        // A host rendering offline applies on its own thread, under the callback lock.
        p.setNonRealtime (round % 2 == 0);
        p.setParameter (i, v);
    }));

    AudioThread audio (p, 64);
    int inconsistent = 0;

    for (int round = 0; round < kRounds; ++round)
    {
        start.arriveAndWait();
        end.arriveAndWait();

        const juce::ScopedLock lock (p.getCallbackLock());
        p.setNonRealtime (false);
        p.expireAllHolds();
        p.drainParameterChanges();

        for (int i : shared)
        {
            const auto& entry = *p.getParameterEntry (i);
            const float host = p.getParameter (i);
            const bool same = entry.isStepped() ? entry.getStep() == stepOfValue (host, entry.numSteps)
                                                : entry.value == host;
            if (! same && ++inconsistent <= 5)
                ADD_FAILURE() << "round " << round << ", parameter " << i << ": engine and host differ";
        }
    }

    for (auto& t : threads)
        t.join();
    audio.stop();

    EXPECT_EQ (inconsistent, 0);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto& saved = static_cast<const BankRecord*> (state.getData())->presets[p.getCurrentProgram()];
    for (int i : shared)
        EXPECT_EQ (saved.values[i], p.getParameter (i)) << "parameter " << i;
}

// The product editor opens and closes again and again while audio runs and two host
// threads automate: the audio side never reaches an editor that is being built or torn
// down (ThreadSanitizer and AddressSanitizer watch this one).
TEST (ThreadStress, EditorOpensAndClosesWhileAudioAndAutomationRun)
{
    ProcessorProbe p;
    p.expireAllHolds();
    std::atomic<bool> running { true };

    auto automate = [&] (int seed)
    {
        return std::thread ([&, seed]
        {
            juce::Random random (seed);
            while (running)
                p.setParameter (random.nextInt (kNumParameters), random.nextFloat());
        });
    };

    AudioThread audio (p, 128);
    std::thread hostA = automate (1), hostB = automate (2);

    for (int k = 0; k < 60; ++k)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto* base = dynamic_cast<AudioEditorBase*> (editor.get());
        ASSERT_NE (base, nullptr);
        base->drainParameterMailbox();
        base->dispatcher.deliverQueued();
    }

    running = false;
    hostA.join();
    hostB.join();
    audio.stop();
    EXPECT_EQ (p.editorLink.peek(), nullptr);
}

// 200 editors open and close on the message thread while a host renders with automation
// and program changes: the editor must not change a single sample of the output.
TEST (ThreadStress, EditorsOpeningAndClosingLeaveTheSoundAlone)
{
    auto render = [] (bool withEditors)
    {
        ProcessorProbe p;
        p.useFakeClock (0);   // holds follow the blocks, not the wall clock
        p.prepareToPlay (48000.0, 256);
        std::vector<float> output;
        std::atomic<bool> rendering { true };

        std::thread host ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (11);
            for (int block = 0; block < 1500; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, std::sin ((float) (block * 256 + i) * (c == 0 ? 0.031f : 0.047f)));

                p.setParameter (ParameterTable::kMix, random.nextFloat());
                p.setParameter (ParameterTable::kFirstWavePoint + 1 + 3 * random.nextInt (4), random.nextFloat());
                if (block % 100 == 0)
                    p.setCurrentProgram (block / 100 % 16);

                {
                    const juce::ScopedLock lock (p.getCallbackLock());
                    p.processBlock (buffer, midi);
                }
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
                output.insert (output.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 256);
                p.advanceClock (5);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            rendering = false;
        });

        int opened = 0;
        while (withEditors && (opened < 200 || rendering))
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
            auto* base = dynamic_cast<AudioEditorBase*> (editor.get());
            base->drainParameterMailbox();
            base->dispatcher.deliverQueued();
            ++opened;
        }

        host.join();
        EXPECT_TRUE (! withEditors || opened >= 200);
        return output;
    };

    const auto alone = render (false);
    const auto watched = render (true);
    ASSERT_EQ (alone.size(), watched.size());
    EXPECT_TRUE (std::memcmp (alone.data(), watched.data(), alone.size() * sizeof (float)) == 0)
        << "the output differs when editors open and close";
}

// Programs become current on a host thread while the message thread edits waves and
// walks their histories, first with no editor open, then through the wave view: the
// load only asks for the reset and the message thread does it, so the histories are
// never touched by two threads (ThreadSanitizer watches this one).
TEST (ThreadStress, ProgramChangesDuringWaveEditsLeaveTheHistoriesToTheMessageThread)
{
    ProcessorProbe p;
    p.expireAllHolds();
    auto& state = p.getWaveEditorState();
    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 };

    std::thread host ([&]
    {
        for (int k = 0; running; ++k)
        {
            p.setCurrentProgram (k % 16);
            ++loads;
        }
    });

    // No editor: the histories kept in the processor's state.
    WavePoints row {};
    row.type[0] = 1;
    for (int k = 0; k < 3000; ++k)
    {
        row.x[0] = k % 8192;
        auto& history = state.history (k % kNumWaves);
        history.commit (row);
        if (k % 3 == 0)
            history.undo (row);
        if (k % 5 == 0)
            history.redo();
    }

    // An editor: the view commits, undoes and redoes around every modifier.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto* base = dynamic_cast<AudioEditorBase*> (editor.get());
    ASSERT_NE (base, nullptr);
    WaveControl* view = nullptr;
    for (auto* child : base->getBackground()->getChildren())
        if (auto* v = dynamic_cast<WaveControl*> (child))
            view = v;
    ASSERT_NE (view, nullptr);

    const WaveGestures::Modifier edits[] = { WaveGestures::ShapeSine, WaveGestures::TimeLater, WaveGestures::Undo,
                                             WaveGestures::Redo,      WaveGestures::Randomize, WaveGestures::Undo };
    for (int k = 0; k < 600; ++k)
    {
        view->getGestures().applyModifier (edits[k % 6]);
        base->drainParameterMailbox();
        base->dispatcher.deliverQueued();
    }

    while (loads < 10)
        std::this_thread::yield();
    running = false;
    host.join();

    // The last load is honoured by the next use on the message thread.
    p.setCurrentProgram (3);
    EXPECT_EQ (state.history (0).size(), 0);
    EXPECT_EQ (state.history (9).getPosition(), -1);
}

} // namespace
