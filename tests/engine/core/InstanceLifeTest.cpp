#include "support/MessageLoop.h"
#include "support/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define WOBBLOR_WITH_LSAN 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define WOBBLOR_WITH_LSAN 1
#endif
#if WOBBLOR_WITH_LSAN
 #include <sanitizer/lsan_interface.h>
#endif

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Renders `blocks` blocks of a two-tone signal with a note now and then; returns the output.
std::vector<float> render (ProcessorProbe& p, int blocks, int blockSize)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    float phase = 0.0f;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, phase += 0.01f)
        {
            buffer.setSample (0, i, 0.5f * std::sin (phase));
            buffer.setSample (1, i, 0.5f * std::sin (1.3f * phase));
        }

        juce::MidiBuffer midi;
        if (b % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 100), blockSize / 3);
        if (b % 7 == 3)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b - 3) % 24), 0);

        {
            const juce::ScopedLock lock (p.getCallbackLock());
            p.processBlock (buffer, midi);
        }

        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    return out;
}

bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

// A host creates and destroys instances all the time: while scanning, on undo, when a
// project loads. Every way through an instance's life, several hundred times; under
// AddressSanitizer the leak check at the end proves nothing stays behind.
TEST (InstanceLife, CreateAndDestroyManyTimes)
{
    constexpr int kInstances = 300;

    for (int k = 0; k < kInstances; ++k)
    {
        auto p = std::make_unique<ProcessorProbe>();

        switch (k % 4)
        {
            case 0:   // scanned and thrown away
                break;

            case 1:   // played
                p->prepareToPlay (44100.0 + 4800.0 * (k % 3), 512);
                ASSERT_TRUE (allFinite (render (*p, 3, 512)));
                p->releaseResources();
                break;

            case 2:   // window opened and closed, nothing played
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                editor.reset();
                break;
            }

            default:  // played with the window open, window closed, then played on
            {
                p->prepareToPlay (48000.0, 256);
                std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
                ASSERT_TRUE (allFinite (render (*p, 2, 256)));
                editor.reset();
                p->setCurrentProgram (k % kNumPrograms);
                ASSERT_TRUE (allFinite (render (*p, 2, 256)));
                // Destroyed while prepared, as hosts do when a track is deleted.
                break;
            }
        }
    }

#if WOBBLOR_WITH_LSAN
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#endif
}

// Several instances at once, each on its own thread from birth to death, as a host that
// loads a project in parallel does. Instances share nothing: two that play the same
// program and input produce the same output, and each keeps its own programs and state.
// Run under ThreadSanitizer too.
TEST (InstanceLife, SeveralInstancesOnThreadsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    const int programOf[kThreads] = { 3, 3, 13, 13 };

    std::vector<std::vector<float>> outputs (kThreads);
    std::vector<juce::MemoryBlock> chunks (kThreads);
    std::vector<int> failures (kThreads, 0);
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                auto p = std::make_unique<ProcessorProbe>();
                FakePlayHead head;
                head.playing = true;
                p->setPlayHead (&head);
                p->prepareToPlay (44100.0, 300);
                p->setCurrentProgram (programOf[t]);
                p->changeProgramName (programOf[t], "Thread " + juce::String (t));

                auto out = render (*p, 60, 300);
                failures[(size_t) t] += allFinite (out) ? 0 : 1;

                // The chunk restores into a new instance on the same thread unchanged.
                juce::MemoryBlock chunk, again;
                p->getStateInformation (chunk);
                p.reset();

                auto q = std::make_unique<ProcessorProbe>();
                q->setCurrentProgram (programOf[t]);
                q->setStateInformation (chunk.getData(), (int) chunk.getSize());
                q->getStateInformation (again);
                failures[(size_t) t] += chunk == again ? 0 : 1;
                failures[(size_t) t] += q->getProgramName (programOf[t]) == "Thread " + juce::String (t) ? 0 : 1;

                if (round == kRounds - 1)
                {
                    outputs[(size_t) t] = std::move (out);
                    chunks[(size_t) t] = chunk;
                }
            }
        });

    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ (failures[(size_t) t], 0) << "thread " << t;

    EXPECT_TRUE (outputs[0] == outputs[1]) << "two instances of program 3 played differently";
    EXPECT_TRUE (outputs[2] == outputs[3]) << "two instances of program 13 played differently";
    EXPECT_FALSE (outputs[0] == outputs[2]) << "programs 3 and 13 should not sound the same";
    EXPECT_FALSE (chunks[0] == chunks[1]) << "the names written on each thread should differ";
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// A host may destroy an instance on any thread while the message thread runs the
// instance's timers (JUCE's LV2 host does, from the thread that frees the instance).
// Destruction waits for a running tick, and no tick reaches the instance afterwards. The
// host thread changes programs all the time, so every idle tick has a program's changes
// and wave tables to work through, and destroys each instance at another moment, while
// this thread dispatches the timers. Run under both sanitizers too.
TEST (InstanceLife, DestroyedOffTheMessageThreadWhileItsTimersRun)
{
    std::atomic<bool> done { false };
    std::thread host ([&done]
    {
        for (int round = 0; round < 40; ++round)
        {
            // The product class itself, as hosts delete it: a subclass's destructor
            // would run before the product's stops the timer.
            auto p = std::make_unique<AudioProcessor>();
            p->prepareToPlay (44100.0, 512);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (50 + (round * 7) % 30);

            for (int program = 1; std::chrono::steady_clock::now() < end; ++program)
            {
                p->setCurrentProgram (program % 16);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            p.reset();
        }

        done = true;
    });

    dispatchMessagesUntil ([&done] { return done.load(); });
    host.join();

    // The stopped timers are released by messages of their own.
    dispatchMessagesFor (std::chrono::milliseconds (20));
}
