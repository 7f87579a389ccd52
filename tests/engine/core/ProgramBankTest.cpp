/*
 * Tests ProgramBank against a built-in factory bank in which every stored value encodes its
 * program and index, so each expected number can be computed. Instance connects a ParameterStore
 * to an applier that ignores every value, and to a listener that counts notifications. The tests
 * check four things: loading a program keeps the edits of the one left, a saved bank comes back
 * with or without its current index, a refused chunk leaves the records untouched, and a load from
 * an audio thread that meets a locked bank is kept for the holder to carry out.
 */
#include "engine/core/ProgramBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace wobblor;

namespace
{
// Drops every applied value, so the tests read results from the store alone.
struct NoEngine : public ParameterStore::Applier
{
    void applyParameter (int, float) override {}
};

struct Listener : public ProgramBank::Listener
{
    void keptRequestsLoaded() override { ++told; }
    // Atomic because the kept load may be carried out on another thread than the one that reads
    // the count.
    std::atomic<int> told { 0 };
};

// Program p holds p / 16 + i / 100000 in value i.
std::vector<uint8_t> factoryBank()
{
    auto bank = std::make_unique<BankRecord>();
    // Zeroing first leaves the padding and the unused name bytes at zero.
    std::memset (bank.get(), 0, sizeof (BankRecord));
    bank->version = kCurrentBankVersion;

    for (int p = 0; p < kNumPrograms; ++p)
    {
        bank->presets[p].version = kCurrentBankVersion;
        PresetBank::setName (bank->presets[p], ("Program " + std::to_string (p)).c_str());

        for (int i = 0; i < kNumPresetValues; ++i)
            bank->presets[p].values[i] = (float) p / 16.0f + (float) i / 100000.0f;
    }

    const auto* bytes = reinterpret_cast<const uint8_t*> (bank.get());
    return { bytes, bytes + sizeof (BankRecord) };
}

struct Instance
{
    NoEngine engine;
    ParameterStore store { engine };
    Listener listener;
    // Members are built in declaration order, so the engine and store exist before the bank that
    // takes them.
    ProgramBank programs { factoryBank(), store, listener };
};

TEST (ProgramBank, LoadingAProgramKeepsTheLiveValuesOfTheOneLeft)
{
    Instance a;
    EXPECT_EQ (a.programs.getName (3), juce::String ("Program 3"));
    // Factory defaults come from program 0: value 10 is 0/16 + 10/100000.
    EXPECT_EQ (a.programs.getFactoryDefault (10), 10.0f / 100000.0f);

    juce::uint32 serial = 0;
    // Edits value 5 of program 0 while it is live, before switching away from it.
    a.store.store (5, 0.125f, 0, false, serial);
    a.programs.load (3);

    EXPECT_EQ (a.programs.getCurrent(), 3);
    EXPECT_EQ (a.store.getValue (5), 3.0f / 16.0f + 5.0f / 100000.0f);
    // The program left behind now holds the live edit, not its factory value.
    EXPECT_EQ (a.programs.getRecords().presets[0].values[5], 0.125f);
}

TEST (ProgramBank, ASavedBankComesBackWithItsCurrentProgram)
{
    Instance a;
    a.programs.load (2);
    a.programs.rename (2, "Kept");
    juce::uint32 serial = 0;
    a.store.store (7, 0.875f, 0, false, serial);

    juce::MemoryBlock withProgram, bare;
    a.programs.saveBank (withProgram, true);
    a.programs.saveBank (bare, false);
    // Saving with the program adds 8 bytes after the bank record.
    EXPECT_EQ (withProgram.getSize(), sizeof (BankRecord) + 8);
    EXPECT_EQ (bare.getSize(), sizeof (BankRecord));

    Instance b;
    ASSERT_TRUE (b.programs.restore (withProgram.getData(), (int) withProgram.getSize(), true));
    EXPECT_EQ (b.programs.getCurrent(), 2);
    EXPECT_EQ (b.programs.getName (2), juce::String ("Kept"));
    EXPECT_EQ (b.store.getValue (7), 0.875f);

    Instance c;
    c.programs.load (5);
    ASSERT_TRUE (c.programs.restore (bare.getData(), (int) bare.getSize(), true));
    // With no trailer the restore keeps index 5, and the restored bank's program 5 becomes live.
    EXPECT_EQ (c.programs.getCurrent(), 5) << "a bare bank keeps the current program";
    EXPECT_EQ (c.store.getValue (7), 5.0f / 16.0f + 7.0f / 100000.0f);
}

TEST (ProgramBank, ARefusedChunkLeavesTheBankAsItWas)
{
    Instance a;
    auto before = std::make_unique<BankRecord>();
    std::memcpy (before.get(), &a.programs.getRecords(), sizeof (BankRecord));

    // Seven bytes with 99 where the version starts, far shorter than a bank.
    const std::vector<uint8_t> future { 99, 0, 0, 0, 1, 2, 3 };
    EXPECT_FALSE (a.programs.restore (future.data(), (int) future.size(), true));
    EXPECT_FALSE (a.programs.restore (nullptr, 0, false));
    EXPECT_EQ (std::memcmp (before.get(), &a.programs.getRecords(), sizeof (BankRecord)), 0);
}

TEST (ProgramBank, AnAudioThreadNeverWaitsForTheBankItsRequestFollowsTheHolder)
{
    Instance a;
    // The test thread holds the bank, so a load from anywhere else cannot run now.
    a.programs.lockBank();

    std::atomic<bool> returned { false };
    std::thread audio ([&] {
        // Marks this thread as the audio thread, so load keeps its request instead of waiting for
        // the lock.
        a.programs.noteAudioThread();
        a.programs.load (4);
        returned = true;
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! returned && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();

    EXPECT_TRUE (returned.load()) << "kept, not waited for";
    EXPECT_EQ (a.programs.getCurrent(), 0) << "carried out by the holder";

    // Unlocking carries out the kept load: program 4 becomes current, the listener is told once,
    // and the store holds program 4's values.
    a.programs.unlockBank();
    audio.join();
    EXPECT_EQ (a.programs.getCurrent(), 4);
    EXPECT_EQ (a.listener.told.load(), 1);
    EXPECT_EQ (a.store.getValue (9), 4.0f / 16.0f + 9.0f / 100000.0f);
}
}   // namespace
