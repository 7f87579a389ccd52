// Programs and state chunks of AudioProcessorBase.
#include "AudioProcessorBase.h"
#include "../events/EventIds.h"

#include <cstring>

namespace
{
// The VST3, LV2 and Standalone wrappers never restore the current program themselves, so
// their state carries its index after the bank: "WbPg" and the index, little-endian. The
// bank reader ignores bytes after the bank, so older readers still load such a state.
constexpr char kProgramTag[4] = { 'W', 'b', 'P', 'g' };
constexpr size_t kTrailerBytes = 8;

// -1 unless the chunk is a bank followed by exactly a well-formed trailer.
int programInTrailer (const void* data, size_t size)
{
    const auto bank = PresetBank::bankLayoutSize (data, size);

    if (bank == 0 || size != bank + kTrailerBytes)
        return -1;

    const auto* trailer = static_cast<const uint8_t*> (data) + bank;

    if (std::memcmp (trailer, kProgramTag, sizeof (kProgramTag)) != 0)
        return -1;

    const int32_t program = (int32_t) ((uint32_t) trailer[4] | (uint32_t) trailer[5] << 8
                                       | (uint32_t) trailer[6] << 16 | (uint32_t) trailer[7] << 24);
    return juce::isPositiveAndBelow (program, kNumPrograms) ? program : -1;
}
} // namespace

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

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

const juce::String AudioProcessorBase::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, kNumPrograms))
        return {};

    return juce::String::fromUTF8 (PresetBank::getName (bank.presets[index]).c_str());
}

void AudioProcessorBase::changeProgramName (int index, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (index, kNumPrograms))
        PresetBank::setName (bank.presets[index], newName.toRawUTF8());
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

    if (program != currentProgram.load())
        storeCurrentProgram();

    discardPendingChanges();
    currentProgram.store (program);

    const auto& preset = bank.presets[program];

    for (int i = 0; i < kNumParameters; ++i)
    {
        const float v = preset.values[i];
        changeParameter (i, v < 0.0f ? 0.0f : juce::jmin (1.0f, v), notifyHost);
    }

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
    storeCurrentProgram();
    destData.replaceAll (&bank, sizeof (bank));

    if (stateCarriesProgram())
    {
        const auto program = (uint32_t) currentProgram.load();
        const uint8_t index[] = { (uint8_t) program, (uint8_t) (program >> 8), (uint8_t) (program >> 16),
                                  (uint8_t) (program >> 24) };
        destData.append (kProgramTag, sizeof (kProgramTag));
        destData.append (index, sizeof (index));
    }
}

void AudioProcessorBase::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    storeCurrentProgram();
    destData.replaceAll (&bank.presets[currentProgram.load()], sizeof (PresetRecord));
}

void AudioProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    // Convert into a temporary first: a refused chunk must leave the bank as it was.
    auto converted = std::make_unique<BankRecord>();

    if (data == nullptr || sizeInBytes <= 0
        || ! PresetBank::convertBank (data, (size_t) sizeInBytes, *converted))
    {
        postMessage ("Unable to load bank. It has been saved with a newer version of the software.");
        return;
    }

    std::memcpy (&bank, converted.get(), sizeof (bank));

    // The saved program becomes current with its stored values, as if the host had
    // selected it; set first, so the live values of the old one are not stored over it.
    if (const int program = programInTrailer (data, (size_t) sizeInBytes); program >= 0)
        currentProgram.store (program);

    loadProgram (currentProgram.load(), false);
}

void AudioProcessorBase::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    PresetRecord converted;

    if (data == nullptr || sizeInBytes <= 0
        || ! PresetBank::convertPreset (data, (size_t) sizeInBytes, converted))
    {
        postMessage ("Unable to load preset. It has been saved with a newer version of the software.");
        return;
    }

    std::memcpy (&bank.presets[currentProgram.load()], &converted, sizeof (PresetRecord));
    loadProgram (currentProgram.load(), false);
    postMessage ("Loaded preset.");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
