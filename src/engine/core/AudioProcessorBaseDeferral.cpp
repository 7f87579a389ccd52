// How a host's audio thread reaches the bank without waiting for it (see DeferredRequests).
#include "AudioProcessorBase.h"
#include "engine/base/ParameterWord.h"

#include <cstring>
#include <utility>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using namespace ParameterWord;

void AudioProcessorBase::noteAudioThread() noexcept
{
    const auto self = std::this_thread::get_id();

    for (auto& t : audioThreads)
        if (t.load (std::memory_order_relaxed) == self)
            return;

    audioThreads[nextAudioThread.fetch_add (1, std::memory_order_relaxed) % kAudioThreads].store (self, std::memory_order_relaxed);
}

bool AudioProcessorBase::onHostAudioThread() const noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    const auto self = std::this_thread::get_id();

    for (auto& t : audioThreads)
        if (t.load (std::memory_order_relaxed) == self)
            return true;

    return false;
}

void AudioProcessorBase::lockBank()
{
    bankLock.lock();
    heldBankAlone();
}

void AudioProcessorBase::heldBankAlone()
{
    // Whatever was kept meanwhile comes before this holder's own work.
    keptRequestsLoaded = runDeferredRequests() || keptRequestsLoaded;
}

void AudioProcessorBase::unlockBank()
{
    const bool loaded = std::exchange (keptRequestsLoaded, false);
    bankLock.unlock();

    if (loaded)
        programLoaded (false);

    runDeferredRequestsIfFree();
}

void AudioProcessorBase::runDeferredRequestsIfFree()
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
            programLoaded (false);
    }
}

bool AudioProcessorBase::runDeferredRequests()
{
    bool loaded = false;

    deferred->run ([&] (const DeferredRequests::Request& r, const BankRecord* kept)
    {
        loaded = applyDeferred (r, kept) || loaded;
    });

    return loaded;
}

template <typename Fill>
AudioProcessorBase::Deferral AudioProcessorBase::defer (Fill&& fill)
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

void AudioProcessorBase::captureWords (DeferredRequests::Request& r) noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        r.expected[i] = parameterWords[i].load (std::memory_order_acquire);
}

void AudioProcessorBase::storeProgramValues (const float* values, const uint64_t* expected) noexcept
{
    // As a program load does, but through the marks, which the next block's drain takes
    // all together. With `expected`, a value changes only if nothing wrote it since.
    programLoadsInFlight.fetch_add (1);

    for (int i = 0; i < kNumParameters; ++i)
    {
        const float v = programValue (values[i]);

        if (expected != nullptr)
        {
            juce::uint64 old = expected[i];
            const auto serial = nextSerial (old, kInsideWrite);

            if (! parameterWords[i].compare_exchange_strong (old, pack (serial, fromFloat (v)),
                                                             std::memory_order_acq_rel, std::memory_order_relaxed))
                continue;
        }
        else
        {
            juce::uint32 serial = 0;
            storeParameter (i, v, kInsideWrite, false, serial);
        }

        holdUntilMs[i].store (0, std::memory_order_relaxed);
        overflowBits[i / 64].fetch_or ((juce::uint64) 1 << (i % 64), std::memory_order_release);
    }

    programLoadsInFlight.fetch_sub (1);
}

bool AudioProcessorBase::deferProgram (int program)
{
    return defer ([&] (DeferredRequests::Request& r)
    {
        const int previous = currentProgram.load();

        // The program left keeps its live values, as a load stores them.
        for (int i = 0; i < kNumParameters; ++i)
            r.preset.values[i] = getParameter (i);

        if (! r.immediate)
        {
            captureWords (r);
            r.kind = DeferredRequests::Kind::load;
            r.program = program;
            r.previous = previous;
            return true;
        }

        const float* values = deferred->keptValues (program);
        storeProgramValues (values != nullptr ? values : bank.presets[program].values, nullptr);
        currentProgram.store (program);

        r.kind = DeferredRequests::Kind::values;
        r.program = program != previous ? previous : -1;
        return true;
    }) == Deferral::done;
}

bool AudioProcessorBase::deferName (int program, const char* utf8)
{
    return defer ([&] (DeferredRequests::Request& r)
    {
        r.kind = DeferredRequests::Kind::rename;
        r.program = program;
        std::memset (r.name, 0, sizeof (r.name));
        std::strncpy (r.name, utf8, sizeof (r.name) - 1);
        return true;
    }) == Deferral::done;
}

AudioProcessorBase::Deferral AudioProcessorBase::deferRestore (const void* data, int sizeInBytes, bool wholeBank)
{
    if (data == nullptr || sizeInBytes <= 0)
        return Deferral::refused;

    return defer ([&] (DeferredRequests::Request& r)
    {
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

        storeProgramValues (values, nullptr);
        currentProgram.store (r.program);
        return true;
    });
}

bool AudioProcessorBase::applyDeferred (const DeferredRequests::Request& r, const BankRecord* kept)
{
    using Kind = DeferredRequests::Kind;

    // The part that needs the bank; what a host reads without it changed already if the
    // request was immediate, else it changes now where nothing wrote it since.
    const auto settle = [&] (int program)
    {
        if (r.immediate)
            return false;

        currentProgram.store (program);
        storeProgramValues (bank.presets[program].values, r.expected);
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

        case Kind::rename:
            PresetBank::setName (bank.presets[r.program], r.name);
            return false;
    }

    return false;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
