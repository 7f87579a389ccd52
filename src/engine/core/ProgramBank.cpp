// The bank's programs and state chunks; then how a host's audio thread reaches the bank
// without waiting for it (see DeferredRequests).
#include "ProgramBank.h"

#include <cstring>
#include <thread>
#include <utility>

namespace wobblor
{

namespace
{
// The VST3, LV2 and Standalone wrappers never restore the current program themselves, so
// their state carries its index after the bank: "WbPg" and the index, little-endian. The
// bank reader ignores bytes after the bank, so older readers still load such a state.
constexpr char kProgramTag[4] = { 'W', 'b', 'P', 'g' };
constexpr size_t kTrailerBytes = 8;
}   // namespace

ProgramBank::ProgramBank (const std::vector<uint8_t>& factoryBank, ParameterStore& s, Listener& l)
    : store (s), listener (l)
{
    bank.version = kCurrentBankVersion;
    const bool loaded = PresetBank::convertBank (factoryBank.data(), factoryBank.size(), bank);
    jassert (loaded);
    juce::ignoreUnused (loaded);

    for (int i = 0; i < kNumParameters; ++i)
        factoryDefaults[i] = juce::jlimit (0.0f, 1.0f, bank.presets[0].values[i]);
}

// -1 unless the chunk is a bank followed by exactly a well-formed trailer.
int ProgramBank::programInTrailer (const void* data, size_t size) noexcept
{
    const auto layout = PresetBank::bankLayoutSize (data, size);

    if (layout == 0 || size != layout + kTrailerBytes)
        return -1;

    const auto* trailer = static_cast<const uint8_t*> (data) + layout;

    if (std::memcmp (trailer, kProgramTag, sizeof (kProgramTag)) != 0)
        return -1;

    const int32_t program = (int32_t) ((uint32_t) trailer[4] | (uint32_t) trailer[5] << 8 | (uint32_t) trailer[6] << 16
                                       | (uint32_t) trailer[7] << 24);
    return juce::isPositiveAndBelow (program, kNumPrograms) ? program : -1;
}

template <typename Defer>
bool ProgramBank::lockBankOrDefer (Defer&& defer)
{
    // A host's audio thread never waits for the bank: while another thread holds it, the
    // request is kept (see DeferredRequests). Only if it cannot even be kept (the kept
    // requests are full, or another audio thread is adding one at this moment) does it wait.
    if (audioThreads.isCurrent())
    {
        if (bankLock.try_lock())
        {
            heldBankAlone();
            return true;
        }

        if (defer())
            return false;
    }

    lockBank();
    return true;
}

template <typename Read>
void ProgramBank::readBank (Read&& read)
{
    // Kept requests come first, and only a sole holder carries them out; a reader
    // otherwise shares the bank. A read that an audio thread's immediate change overlapped
    // is made again.
    for (;;)
    {
        juce::uint32 before = 0;

        if (deferred->pending())
        {
            lockBank();
            before = immediateChanges.load (std::memory_order_acquire);
            read();
            unlockBank();
        }
        else
        {
            const std::shared_lock<std::shared_mutex> shared (bankLock);
            before = immediateChanges.load (std::memory_order_acquire);
            read();
        }

        if ((before & 1u) == 0 && immediateChanges.load (std::memory_order_acquire) == before)
            return;

        std::this_thread::yield();
    }
}

juce::String ProgramBank::getName (int index)
{
    juce::String name;
    readBank ([&] { name = juce::String::fromUTF8 (PresetBank::getName (bank.presets[index]).c_str()); });
    return name;
}

void ProgramBank::rename (int index, const juce::String& newName)
{
    if (! lockBankOrDefer ([&] { return deferName (index, newName.toRawUTF8()); }))
        return;

    PresetBank::setName (bank.presets[index], newName.toRawUTF8());
    unlockBank();
}

void ProgramBank::storeLiveValues()
{
    auto& preset = bank.presets[currentProgram.load()];

    for (int i = 0; i < kNumParameters; ++i)
        preset.values[i] = store.getValue (i);
}

void ProgramBank::load (int program)
{
    if (! lockBankOrDefer ([&] { return deferProgram (program); }))
        return;

    loadHoldingBank (program);
    keptRequestsLoaded = false;   // this load tells of every value anyway
    unlockBank();
}

void ProgramBank::loadHoldingBank (int program)
{
    if (program != currentProgram.load())
        storeLiveValues();

    currentProgram.store (program);

    // Every value is readable (a host's read, a saved state) as soon as this returns; the
    // engine takes them all in one drain.
    store.loadProgram (bank.presets[program].values);
}

void ProgramBank::saveBank (juce::MemoryBlock& destData, bool withProgram)
{
    // Saving writes nothing shared: the chunk is a copy of the bank with the live values
    // laid over the current program, all read while no load or restore runs.
    int program = 0;

    readBank ([&] {
        program = currentProgram.load();
        destData.replaceAll (&bank, sizeof (bank));
        auto* copy = static_cast<BankRecord*> (destData.getData());

        for (int i = 0; i < kNumParameters; ++i)
            copy->presets[program].values[i] = store.getValue (i);
    });

    if (withProgram)
    {
        const auto index = (uint32_t) program;
        const uint8_t bytes[] = { (uint8_t) index, (uint8_t) (index >> 8), (uint8_t) (index >> 16),
                                  (uint8_t) (index >> 24) };
        destData.append (kProgramTag, sizeof (kProgramTag));
        destData.append (bytes, sizeof (bytes));
    }
}

void ProgramBank::savePreset (juce::MemoryBlock& destData)
{
    readBank ([&] {
        destData.replaceAll (&bank.presets[currentProgram.load()], sizeof (PresetRecord));
        auto* copy = static_cast<PresetRecord*> (destData.getData());

        for (int i = 0; i < kNumParameters; ++i)
            copy->values[i] = store.getValue (i);
    });
}

bool ProgramBank::restore (const void* data, int sizeInBytes, bool wholeBank)
{
    // Converting allocates nothing (the space for it is reserved), so a host's audio
    // thread may do it too, also when the bank is busy and the chunk is kept.
    auto deferral = Deferral::impossible;

    if (! lockBankOrDefer ([&] {
            deferral = deferRestore (data, sizeInBytes, wholeBank);
            return deferral != Deferral::impossible;
        }))
        return deferral == Deferral::done;

    const bool restored = restoreHoldingBank (data, sizeInBytes, wholeBank);

    if (restored)
        keptRequestsLoaded = false;   // the caller tells of every value

    unlockBank();
    return restored;
}

bool ProgramBank::restoreHoldingBank (const void* data, int sizeInBytes, bool wholeBank)
{
    if (wholeBank)
    {
        // Converted apart from the bank first: a refused chunk must leave the bank as it was.
        if (data == nullptr || sizeInBytes <= 0
            || ! PresetBank::convertBank (data, (size_t) sizeInBytes, *incomingBank, *conversionSpace))
            return false;

        std::memcpy (&bank, incomingBank.get(), sizeof (bank));

        // The saved program becomes current with its stored values, as if the host had
        // selected it; set first, so the live values of the old one are not stored over it.
        if (const int program = programInTrailer (data, (size_t) sizeInBytes); program >= 0)
            currentProgram.store (program);

        loadHoldingBank (currentProgram.load());
        return true;
    }

    PresetRecord converted;

    if (data == nullptr || sizeInBytes <= 0 || ! PresetBank::convertPreset (data, (size_t) sizeInBytes, converted))
        return false;

    std::memcpy (&bank.presets[currentProgram.load()], &converted, sizeof (PresetRecord));
    loadHoldingBank (currentProgram.load());
    return true;
}

//==============================================================================
void ProgramBank::lockBank()
{
    bankLock.lock();
    heldBankAlone();
}

void ProgramBank::heldBankAlone()
{
    // Whatever was kept meanwhile comes before this holder's own work.
    keptRequestsLoaded = runDeferredRequests() || keptRequestsLoaded;
}

void ProgramBank::unlockBank()
{
    const bool loaded = std::exchange (keptRequestsLoaded, false);
    bankLock.unlock();

    if (loaded)
        listener.keptRequestsLoaded();

    runDeferredRequestsIfFree();
}

void ProgramBank::runDeferredRequestsIfFree()
{
    // A request kept while another thread held the bank: either its maker then sees the
    // bank free and carries it out, or the holder sees it here once it has let go (the
    // fences order the two looks).
    std::atomic_thread_fence (std::memory_order_seq_cst);

    while (deferred->pending() && bankLock.try_lock())
    {
        const bool loaded = runDeferredRequests();
        bankLock.unlock();
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (loaded)
            listener.keptRequestsLoaded();
    }
}

bool ProgramBank::runDeferredRequests()
{
    bool loaded = false;

    deferred->run ([&] (const DeferredRequests::Request& r, const BankRecord* kept) {
        loaded = applyDeferred (r, kept) || loaded;
    });

    return loaded;
}

template <typename Fill>
ProgramBank::Deferral ProgramBank::defer (Fill&& fill)
{
    auto* r = deferred->reserve();

    if (r == nullptr)
        return Deferral::impossible;

    // With the bank held shared, only readers hold it and nothing writes it: the values
    // and the current program can change at once, from the bank and what is kept.
    // Otherwise another call is writing the bank right now, and this one comes after it.
    r->immediate = bankLock.try_lock_shared();

    if (r->immediate)
        immediateChanges.fetch_add (1, std::memory_order_acq_rel);

    const bool ok = fill (*r);

    if (r->immediate)
    {
        immediateChanges.fetch_add (1, std::memory_order_acq_rel);
        bankLock.unlock_shared();
    }

    if (! ok)
    {
        deferred->cancel();
        return Deferral::refused;
    }

    deferred->commit (*r);
    runDeferredRequestsIfFree();
    return Deferral::done;
}

void ProgramBank::captureWords (DeferredRequests::Request& r) noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        r.expected[i] = store.getWord (i);
}

bool ProgramBank::deferProgram (int program)
{
    const auto deferral = defer ([&] (DeferredRequests::Request& r) {
        const int previous = currentProgram.load();

        // The program left keeps its live values, as a load stores them.
        for (int i = 0; i < kNumParameters; ++i)
            r.preset.values[i] = store.getValue (i);

        if (! r.immediate)
        {
            captureWords (r);
            r.kind = DeferredRequests::Kind::load;
            r.program = program;
            r.previous = previous;
            return true;
        }

        const float* values = deferred->keptValues (program);
        store.storeProgramValues (values != nullptr ? values : bank.presets[program].values, nullptr);
        currentProgram.store (program);

        r.kind = DeferredRequests::Kind::values;
        r.program = program != previous ? previous : -1;
        return true;
    });

    return deferral == Deferral::done;
}

bool ProgramBank::deferName (int program, const char* utf8)
{
    const auto deferral = defer ([&] (DeferredRequests::Request& r) {
        r.kind = DeferredRequests::Kind::rename;
        r.program = program;
        std::memset (r.name, 0, sizeof (r.name));
        std::strncpy (r.name, utf8, sizeof (r.name) - 1);
        return true;
    });

    return deferral == Deferral::done;
}

ProgramBank::Deferral ProgramBank::deferRestore (const void* data, int sizeInBytes, bool wholeBank)
{
    if (data == nullptr || sizeInBytes <= 0)
        return Deferral::refused;

    return defer ([&] (DeferredRequests::Request& r) {
        const float* values = nullptr;

        if (wholeBank)
        {
            auto& kept = deferred->bankFor (r);

            if (! PresetBank::convertBank (data, (size_t) sizeInBytes, kept, *deferredConversionSpace))
                return false;

            // Without a program in the chunk, the one current when it is carried out.
            const int saved = programInTrailer (data, (size_t) sizeInBytes);
            r.kind = DeferredRequests::Kind::bank;
            r.program = saved >= 0 ? saved : (r.immediate ? currentProgram.load() : -1);

            if (r.immediate)
                values = kept.presets[r.program].values;
        }
        else
        {
            if (! PresetBank::convertPreset (data, (size_t) sizeInBytes, r.preset))
                return false;

            r.kind = DeferredRequests::Kind::preset;
            r.program = r.immediate ? currentProgram.load() : -1;
            values = r.preset.values;
        }

        if (! r.immediate)
        {
            captureWords (r);
            return true;
        }

        store.storeProgramValues (values, nullptr);
        currentProgram.store (r.program);
        return true;
    });
}

bool ProgramBank::applyDeferred (const DeferredRequests::Request& r, const BankRecord* kept)
{
    using Kind = DeferredRequests::Kind;

    // The part that needs the bank; what a host reads without it changed already if the
    // request was immediate, else it changes now where nothing wrote it since.
    const auto settle = [&] (int program) {
        if (r.immediate)
            return false;

        currentProgram.store (program);
        store.storeProgramValues (bank.presets[program].values, r.expected);
        return true;
    };

    switch (r.kind)
    {
        case Kind::bank:
            std::memcpy (&bank, kept, sizeof (bank));
            return settle (r.program >= 0 ? r.program : currentProgram.load());

        case Kind::preset:
        {
            const int program = r.program >= 0 ? r.program : currentProgram.load();
            std::memcpy (&bank.presets[program], &r.preset, sizeof (PresetRecord));
            return settle (program);
        }

        case Kind::values:
            if (r.program >= 0)
                std::memcpy (bank.presets[r.program].values, r.preset.values, sizeof (r.preset.values));
            return false;

        case Kind::load:
            if (r.previous != r.program)
                std::memcpy (bank.presets[r.previous].values, r.preset.values, sizeof (r.preset.values));
            return settle (r.program);

        case Kind::rename: PresetBank::setName (bank.presets[r.program], r.name); return false;
    }

    return false;
}

}   // namespace wobblor
