// Programs and state chunks of AudioProcessorBase.
#include "AudioProcessorBase.h"
#include "../events/EventIds.h"

#include <cstring>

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
}

void AudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    storeCurrentProgram();
    destData.replaceAll (&bank, sizeof (bank));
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
