#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "plugin/AudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <shared_mutex>
#include <thread>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// The product processor with its protected state opened up for inspection.
struct ProcessorProbe : public AudioProcessor
{
    ParameterStore::ChangeRing& changeRing { parameterStore.getChangeRing() };
    BankRecord& bank { programs.getRecords() };
    std::atomic<juce::int64>& lastBlockMs { idleWorker.lastBlockMs };

    std::shared_mutex& bankLockForTest() { return programs.getLock(); }
    // Holds the bank alone, as a host call that writes it does; letting go carries out
    // what was kept meanwhile.
    void holdBankForTest() { programs.lockBank(); }
    void releaseBankForTest() { programs.unlockBank(); }

    // Pretends the hold of an inside change has run out.
    void expireHold (int index) { parameterStore.releaseHold (index); }

    // Loading a program holds every parameter like an edit does.
    void expireAllHolds()
    {
        for (int i = 0; i < kNumParameters; ++i)
            expireHold (i);
    }

    // Queued edits and marked host changes.
    void replaceEntry (int index, ParameterEntry* entry) { parameterStore.replaceEntry (index, entry); }
    void postAllParametersForTest (EditorMailbox& editor) { postAllParameters (editor); }

    size_t pendingChanges() const { return parameterStore.pendingChanges(); }

    void fillRing()
    {
        while (changeRing.push ({ 3, 0.0f, 0 })) {}
    }

    // The holds' clock, set and moved by the test.
    static inline std::atomic<juce::int64> fakeNow { 0 };
    void useFakeClock (juce::int64 now)
    {
        fakeNow = now;
        parameterStore.setClock ([]() noexcept { return fakeNow.load(); });
    }
    void advanceClock (juce::int64 ms) { fakeNow += ms; }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    void processSilence (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        process (buffer);
    }
};

// A host's audio thread: renders blocks under the callback lock, as a wrapper does,
// until it is stopped (or destroyed).
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processor, int blockSize)
        : thread ([&processor, blockSize, this]
          {
              juce::AudioBuffer<float> buffer (2, blockSize);
              juce::MidiBuffer midi;
              while (running)
              {
                  buffer.clear();
                  const juce::ScopedLock lock (processor.getCallbackLock());
                  processor.processBlock (buffer, midi);
              }
          })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// A host transport the test controls.
struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answers)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setTimeInSeconds (seconds);
        return info;
    }

    bool answers = true;
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
    double seconds = 0.0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
