#pragma once

#include "DeferredRequests.h"
#include "HostAudioThreads.h"
#include "ParameterStore.h"
#include "PresetBank.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace wobblor
{

// The sixteen programs, which one is current, and the state chunks made of them.
//
// Reads hold bankLock shared, writes alone; a host's audio thread never waits for it: a
// call that finds it busy is kept in DeferredRequests, in order, and carried out by the
// next holder of the bank before its own work (a holder also looks again once it has let
// go). While only readers hold it, the audio thread changes the current program and the
// values at once, so every read after its call answers the new state; a save that such a
// change overlapped reads again.
class ProgramBank
{
public:
    // Told, outside the bank, when kept requests loaded a program nobody told of yet.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void keptRequestsLoaded() = 0;
    };

    // The factory bank is the bank of programs a new instance starts with.
    ProgramBank (const std::vector<uint8_t>& factoryBank, ParameterStore& store, Listener& listener);

    // The first factory program's values, the defaults hosts offer.
    float getFactoryDefault (int index) const noexcept { return factoryDefaults[index]; }
    int getCurrent() const noexcept { return currentProgram.load(); }

    // The audio thread, at the start of every block.
    void noteAudioThread() noexcept { audioThreads.note(); }

    // Makes a valid program current with its stored values; the live values of the one
    // left are stored in it.
    void load (int program);
    juce::String getName (int program);
    void rename (int program, const juce::String& newName);
    // The bank with the live values laid over the current program, and the current
    // program's index after it if `withProgram`.
    void saveBank (juce::MemoryBlock& destData, bool withProgram);
    void savePreset (juce::MemoryBlock& destData);
    // False when the chunk is refused (the bank is then as it was).
    bool restore (const void* data, int sizeInBytes, bool wholeBank);

    // Carries out what was kept meanwhile, if the bank is free.
    void runDeferredRequestsIfFree();

    // Take the bank alone, carrying out the requests kept meanwhile first; letting go
    // tells of the programs they loaded.
    void lockBank();
    void unlockBank();
    std::shared_mutex& getLock() noexcept { return bankLock; }
    // The records themselves, for a holder of the bank (and tests).
    BankRecord& getRecords() noexcept { return bank; }

private:
    enum class Deferral
    {
        done,
        refused,
        impossible
    };

    void storeLiveValues();
    void loadHoldingBank (int program);
    bool restoreHoldingBank (const void* data, int sizeInBytes, bool wholeBank);
    // The program index a saved state carries after the bank, or -1.
    static int programInTrailer (const void* data, size_t size) noexcept;

    // Just took the bank alone (see lockBank).
    void heldBankAlone();
    // Carries out the kept requests; the caller holds the bank alone. True when one of
    // them changed the program or its values without telling anyone yet.
    bool runDeferredRequests();
    template <typename Defer>
    bool lockBankOrDefer (Defer&& defer);
    template <typename Fill>
    Deferral defer (Fill&& fill);
    bool deferProgram (int program);
    Deferral deferRestore (const void* data, int sizeInBytes, bool wholeBank);
    bool deferName (int program, const char* utf8);
    void captureWords (DeferredRequests::Request& r) noexcept;
    // Carries out a kept request's part in the bank; true when its values changed only now.
    bool applyDeferred (const DeferredRequests::Request& r, const BankRecord* kept);
    template <typename Read>
    void readBank (Read&& read);

    ParameterStore& store;
    Listener& listener;

    BankRecord bank {};
    std::shared_mutex bankLock;
    // Odd while an audio thread changes the current program and the values without
    // holding the bank alone; a save that saw it change reads again.
    std::atomic<juce::uint32> immediateChanges { 0 };
    std::atomic<int> currentProgram { 0 };
    // Set by kept requests carried out under the bank; unlockBank tells of them.
    bool keptRequestsLoaded = false;

    // A host call on one of these must not wait for the bank.
    HostAudioThreads audioThreads;
    std::unique_ptr<DeferredRequests> deferred { std::make_unique<DeferredRequests>() };
    float factoryDefaults[kNumParameters] {};
    // Where a state chunk is converted, sized once: a restore never allocates a bank.
    std::unique_ptr<BankRecord> incomingBank { std::make_unique<BankRecord>() };
    std::unique_ptr<PresetBank::ConversionSpace> conversionSpace { std::make_unique<PresetBank::ConversionSpace>() };
    // The same for an audio thread converting a chunk it keeps, without the bank.
    std::unique_ptr<PresetBank::ConversionSpace> deferredConversionSpace {
        std::make_unique<PresetBank::ConversionSpace>()
    };
};

}   // namespace wobblor
