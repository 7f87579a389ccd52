// Programs and state chunks of AudioProcessorBase.
#include "AudioProcessorBase.h"
#include "engine/base/ParameterWord.h"
#include "engine/events/EventIds.h"

#include <cstring>

namespace
{
// The VST3, LV2 and Standalone wrappers never restore the current program themselves, so
// their state carries its index after the bank: "WbPg" and the index, little-endian. The
// bank reader ignores bytes after the bank, so older readers still load such a state.
constexpr char kProgramTag[4] = { 'W', 'b', 'P', 'g' };
constexpr size_t kTrailerBytes = 8;

// Made when the library loads: posting them only copies a reference, so a restore on the
// audio thread never allocates for them.
const juce::String bankRefused ("Unable to load bank. It has been saved with a newer version of the software.");
const juce::String presetRefused ("Unable to load preset. It has been saved with a newer version of the software.");
const juce::String presetLoaded ("Loaded preset.");
} // namespace

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// -1 unless the chunk is a bank followed by exactly a well-formed trailer.
int AudioProcessorBase::programInTrailer (const void* data, size_t size) noexcept
{
    const auto layout = PresetBank::bankLayoutSize (data, size);

    if (layout == 0 || size != layout + kTrailerBytes)
        return -1;

    const auto* trailer = static_cast<const uint8_t*> (data) + layout;

    if (std::memcmp (trailer, kProgramTag, sizeof (kProgramTag)) != 0)
        return -1;

    const int32_t program = (int32_t) ((uint32_t) trailer[4] | (uint32_t) trailer[5] << 8
                                       | (uint32_t) trailer[6] << 16 | (uint32_t) trailer[7] << 24);
    return juce::isPositiveAndBelow (program, kNumPrograms) ? program : -1;
}

int AudioProcessorBase::getNumPrograms()
{
    return kNumPrograms;
}

int AudioProcessorBase::getCurrentProgram()
{
    return currentProgram.load();
}

void AudioProcessorBase::setCurrentProgram (int index)
{
    loadProgram (index, false);
}

template <typename Defer>
bool AudioProcessorBase::lockBankOrDefer (Defer&& defer)
{
    // A host's audio thread never waits for the bank: while another thread holds it, the
    // request is kept (see DeferredRequests). Only if it cannot even be kept (the kept
    // requests are full, or another audio thread is adding one at this moment) does it wait.
    if (onHostAudioThread())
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
void AudioProcessorBase::readBank (Read&& read)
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

const juce::String AudioProcessorBase::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, kNumPrograms))
        return {};

    juce::String name;
    readBank ([&] { name = juce::String::fromUTF8 (PresetBank::getName (bank.presets[index]).c_str()); });
    return name;
}

void AudioProcessorBase::changeProgramName (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, kNumPrograms))
        return;

    if (! lockBankOrDefer ([&] { return deferName (index, newName.toRawUTF8()); }))
        return;

    PresetBank::setName (bank.presets[index], newName.toRawUTF8());
    unlockBank();
}

void AudioProcessorBase::storeCurrentProgram()
{
    auto& preset = bank.presets[currentProgram.load()];

    for (int i = 0; i < kNumParameters; ++i)
        preset.values[i] = getParameter (i);
}

void AudioProcessorBase::loadProgram (int program, bool notifyHost)
{
    if (! juce::isPositiveAndBelow (program, kNumPrograms))
        return;

    if (! lockBankOrDefer ([&] { return deferProgram (program); }))
    {
        programLoaded (notifyHost);
        return;
    }

    loadProgramHoldingBank (program);
    keptRequestsLoaded = false;   // this load tells of every value anyway
    unlockBank();
    programLoaded (notifyHost);
}

void AudioProcessorBase::loadProgramHoldingBank (int program)
{
    if (program != currentProgram.load())
        storeCurrentProgram();

    currentProgram.store (program);

    const auto& preset = bank.presets[program];

    // Every value is readable (getParameter, a saved state) as soon as this returns; the
    // engine takes them all in one drain. Programs come from the host, so nothing is held:
    // a host change made after the load is newer and wins at once, also in an export
    // that starts right away (hosts need not say that they render offline).
    programLoadsInFlight.fetch_add (1);
    auto& values = programHandover.slotToFill();

    for (int i = 0; i < kNumParameters; ++i)
    {
        const float clamped = programValue (preset.values[i]);
        juce::uint32 serial = 0;

        holdUntilMs[i].store (0, std::memory_order_relaxed);
        storeParameter (i, clamped, ParameterWord::kInsideWrite, false, serial);
        values.values[i] = clamped;
        values.serials[i] = serial;
    }

    programHandover.publish();
    programLoadsInFlight.fetch_sub (1);
}

void AudioProcessorBase::programLoaded (bool notifyHost)
{
    // Outside the bank lock: hosts may call back into the plug-in from these.
    if (notifyHost)
        for (int i = 0; i < kNumParameters; ++i)
            sendParamChangeMessageToListeners (i, getParameter (i));

    postString (kEventProgramLoaded, {});

    if (constructed)
        announceNewValues();
}

void AudioProcessorBase::announceNewValues()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        tellHostValuesChanged();
    else
        newValuesToAnnounce.store (true);
}

void AudioProcessorBase::tellHostValuesChanged()
{
    newValuesToAnnounce.store (false);

    // JUCE's LV2 wrapper hears of values only one by one (as patch messages, without
    // gestures); the other wrappers take one notice and read every value again.
    if (wrapperType == wrapperType_LV2)
        for (int i = 0; i < kNumParameters; ++i)
            sendParamChangeMessageToListeners (i, getParameter (i));

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

bool AudioProcessorBase::stateCarriesProgram() const noexcept
{
    // VST 2 hosts keep the program number themselves and expect the bare bank.
    return wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2
        || wrapperType == wrapperType_Standalone;
}

void AudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    // Saving writes nothing shared: the chunk is a copy of the bank with the live values
    // laid over the current program, all read while no load or restore runs.
    int program = 0;

    readBank ([&]
    {
        program = currentProgram.load();
        destData.replaceAll (&bank, sizeof (bank));
        auto* copy = static_cast<BankRecord*> (destData.getData());

        for (int i = 0; i < kNumParameters; ++i)
            copy->presets[program].values[i] = getParameter (i);
    });

    if (stateCarriesProgram())
    {
        const auto index = (uint32_t) program;
        const uint8_t bytes[] = { (uint8_t) index, (uint8_t) (index >> 8), (uint8_t) (index >> 16),
                                  (uint8_t) (index >> 24) };
        destData.append (kProgramTag, sizeof (kProgramTag));
        destData.append (bytes, sizeof (bytes));
    }
}

void AudioProcessorBase::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    readBank ([&]
    {
        destData.replaceAll (&bank.presets[currentProgram.load()], sizeof (PresetRecord));
        auto* copy = static_cast<PresetRecord*> (destData.getData());

        for (int i = 0; i < kNumParameters; ++i)
            copy->values[i] = getParameter (i);
    });
}

void AudioProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    restore (data, sizeInBytes, true);
}

void AudioProcessorBase::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    restore (data, sizeInBytes, false);
}

void AudioProcessorBase::restore (const void* data, int sizeInBytes, bool wholeBank)
{
    // Converting allocates nothing (the space for it is reserved), so a host's audio
    // thread may do it too, also when the bank is busy and the chunk is kept.
    auto deferral = Deferral::impossible;

    bool restored = false;

    if (lockBankOrDefer ([&] { deferral = deferRestore (data, sizeInBytes, wholeBank); return deferral != Deferral::impossible; }))
    {
        restored = restoreHoldingBank (data, sizeInBytes, wholeBank);

        if (restored)
            keptRequestsLoaded = false;   // told of below with every value

        unlockBank();
    }
    else
    {
        restored = deferral == Deferral::done;
    }

    if (! restored)
    {
        postMessage (wholeBank ? bankRefused : presetRefused);
        return;
    }

    programLoaded (false);

    if (! wholeBank)
        postMessage (presetLoaded);
}

bool AudioProcessorBase::restoreHoldingBank (const void* data, int sizeInBytes, bool wholeBank)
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

        loadProgramHoldingBank (currentProgram.load());
        return true;
    }

    PresetRecord converted;

    if (data == nullptr || sizeInBytes <= 0
        || ! PresetBank::convertPreset (data, (size_t) sizeInBytes, converted))
        return false;

    std::memcpy (&bank.presets[currentProgram.load()], &converted, sizeof (PresetRecord));
    loadProgramHoldingBank (currentProgram.load());
    return true;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
