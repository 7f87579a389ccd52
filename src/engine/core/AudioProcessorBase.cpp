#include "AudioProcessorBase.h"
#include "EngineContext.h"
#include "EngineModel.h"
#include "engine/base/ParameterWord.h"
#include "engine/events/EventIds.h"

#include <cmath>

namespace wobblor
{

namespace
{
// Made when the library loads: posting them only copies a reference, so a restore on the
// audio thread never allocates for them.
const juce::String bankRefused ("Unable to load bank. It has been saved with a newer version of the software.");
const juce::String presetRefused ("Unable to load preset. It has been saved with a newer version of the software.");
const juce::String presetLoaded ("Loaded preset.");
}   // namespace

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using namespace ParameterWord;

juce::AudioProcessor::BusesProperties AudioProcessorBase::busesOf (WrapperType wrapper)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    // VST 2 hosts remember a plug-in's pins: it keeps exactly two in and two out. Elsewhere
    // an optional side-chain, which the Standalone takes from a second input pair.
    if (wrapper != wrapperType_VST)
        buses.addBus (true, "Side-chain", juce::AudioChannelSet::stereo(), wrapper == wrapperType_Standalone);

    return buses;
}

AudioProcessorBase::AudioProcessorBase (const std::vector<uint8_t>& factoryBank)
    : juce::AudioProcessor (busesOf (juce::PluginHostType::getPluginLoadedAs())),
      EventHandler (&dispatcher),
      programs (factoryBank, parameterStore, *this)
{
    model->output.varying = true;
}

AudioProcessorBase::~AudioProcessorBase()
{
    idleWorker.timer.stop();
    midiPortsProcessor.reset();
}

const juce::String AudioProcessorBase::getName() const
{
    return JucePlugin_Name;
}

bool AudioProcessorBase::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Hosts that are offered more instantiate us with 64 channels and get silence.
    if (layout.getMainInputChannelSet() != juce::AudioChannelSet::stereo()
        || layout.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    // The side-chain: off, mono or stereo.
    for (int bus = 1; bus < layout.inputBuses.size(); ++bus)
    {
        const auto& set = layout.inputBuses.getReference (bus);

        if (! set.isDisabled() && set != juce::AudioChannelSet::mono() && set != juce::AudioChannelSet::stereo())
            return false;
    }

    return layout.outputBuses.size() <= 1;
}

void AudioProcessorBase::prepareToPlay (double sampleRate, int)
{
    context->sampleRate = sampleRate;
    context->sampleRateF = (float) sampleRate;
    postAction (kEventAudioPrepared);
}

void AudioProcessorBase::releaseResources()
{
    postAction (kEventAudioReleased);
}

const juce::String AudioProcessorBase::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String AudioProcessorBase::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

void AudioProcessorBase::useWaves (WaveTableBuilder* tables, IdleWork* work) noexcept
{
    waveTables = tables;
    idleWorker.useWork (work);
}

void AudioProcessorBase::setMidiPortsProcessor (MidiInputPorts* p)
{
    midiPortsProcessor.reset (p);
}

//============================================================================== blocks
void AudioProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto now = parameterStore.now();
    idleWorker.blockStarted (now);
    programs.noteAudioThread();

    parameterStore.drainForBlock (now, ! isNonRealtime());
    readTransport();
    transport.resumeAfterBypass();

    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->processMidi (midi);

    processMidi (midi);

    if (waveTables != nullptr)
        waveTables->prepareBlock (buffer);

    beginBlock (buffer);

    const int n = buffer.getNumSamples();
    int offset = 0;

    for (; offset + kSubBlockSize <= n; offset += kSubBlockSize)
    {
        processSubBlock (buffer, midi, offset, kSubBlockSize);
        advanceTransport (kSubBlockSize);
    }

    if (offset < n)
    {
        processSubBlock (buffer, midi, offset, n - offset);
        advanceTransport (n - offset);
    }

    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->endBlock (buffer, midi);

    endBlock (buffer, midi);
}

void AudioProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host bypass (LV2's lv2:enabled off, JUCE's own VST3 bypass) lets the audio through
    // (as late as the latency says), but the song position is still followed and counted,
    // so that a synced wave is in time when the bypass ends.
    readTransport();
    advanceTransport (buffer.getNumSamples());
    transport.bypassed();
    passBypassed (buffer);
}

void AudioProcessorBase::readTransport()
{
    transport.read (getPlayHead(), wrapperType == wrapperType_LV2);
}

void AudioProcessorBase::updateLatency()
{
    // Wrappers tell the host later, from their own message loop: safe inside a host's call.
    if (const int latency = wantedLatency(); latency != getLatencySamples())
        setLatencySamples (latency);
}

void AudioProcessorBase::idleChores()
{
    updateLatency();

    if (newValuesToAnnounce.load())
        tellHostValuesChanged();

    programs.runDeferredRequestsIfFree();
}

//============================================================================== parameters
int AudioProcessorBase::getNumParameters()
{
    return kNumParameters;
}

const juce::String AudioProcessorBase::getParameterName (int index)
{
    if (auto* entry = getParameterEntry (index))
        return entry->name;

    return {};
}

juce::String AudioProcessorBase::getParameterID (int index)
{
    // Hosts key automation and state on this. It must start with a letter (LV2 turns a
    // leading digit into '_', which would make most IDs collide) and never change.
    return "p" + juce::String (index);
}

float AudioProcessorBase::getParameter (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? parameterStore.getValue (index) : 0.0f;
}

float AudioProcessorBase::getParameterDefaultValue (int index)
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? programs.getFactoryDefault (index) : 0.0f;
}

juce::uint32 AudioProcessorBase::getParameterSerial (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumParameters) ? parameterStore.getSerial (index) : 0;
}

const juce::String AudioProcessorBase::getParameterText (int index)
{
    return textOfValue (index, getParameter (index));
}

juce::String AudioProcessorBase::textOfValue (int, float value) const
{
    return juce::String (value, 2);
}

bool AudioProcessorBase::valueOfText (int, const juce::String& text, float& value) const
{
    double number = 0.0;
    juce::String unit;

    if (! readNumber (text, number, unit) || unit.isNotEmpty())
        return false;

    value = (float) juce::jlimit (0.0, 1.0, number);
    return true;
}

void AudioProcessorBase::setParameter (int index, float v)
{
    // Hosts do send NaN and out-of-range values; neither may reach the store.
    if (! juce::isPositiveAndBelow (index, kNumParameters) || std::isnan (v))
        return;

    v = juce::jlimit (0.0f, 1.0f, v);
    juce::uint32 serial = 0;

    if (! parameterStore.store (index, v, kHostWrite, constructed, serial))
        return;

    // The usual case, on any thread, the audio thread included: mark it for the next drain.
    if (! isNonRealtime() && constructed)
    {
        parameterStore.markPending (index);
        return;
    }

    // Offline or during construction: apply now, on this thread, but never at the same
    // time as the audio thread's drain.
    const juce::ScopedLock lock (getCallbackLock());
    parameterStore.applyNewestWrite (index);
}

juce::uint32 AudioProcessorBase::changeParameter (int index, float v, bool notifyHost)
{
    if (! juce::isPositiveAndBelow (index, kNumParameters))
        return 0;

    const auto serial = parameterStore.changeFromInside (index, v);

    if (notifyHost)
        sendParamChangeMessageToListeners (index, v);

    return serial;
}

bool AudioProcessorBase::drainParameterChanges (int budget)
{
    // An offline render plays what the host set before it, from its first block: the
    // holds only keep automation from fighting an edit while the music plays.
    return parameterStore.drain (budget, parameterStore.now(), ! isNonRealtime());
}

void AudioProcessorBase::applyParameter (int index, float v)
{
    auto* entry = getParameterEntry (index);

    if (entry == nullptr || entry->kind == kParameterReserved)
        return;

    // The engine's side only when the value moves; the editor hears of every applied
    // write, equal or not, since it may still show an older edit the write overtook.
    int step = 0;
    bool changed = ! constructed;

    if (entry->isStepped())
    {
        step = stepOfValue (v, entry->numSteps);
        changed = changed || step != entry->getStep();

        if (changed)
        {
            *entry->target = valueOfStep (step, entry->numSteps);
            steppedParameterChanged (index, step);
        }
    }
    else
    {
        changed = changed || v != entry->value;

        if (changed)
        {
            entry->value = juce::jlimit (0.0f, 1.0f, v);
            *entry->target = entry->value + entry->offset;
            continuousParameterChanged (index, v);
        }
    }

    if (changed && entry->kind == kParameterWavePoint)
        waveTables->waveParameterChanged (index);

    // What the editor shows when it opens; it reads this on the message thread.
    const auto serial = parameterStore.getAppliedSerial (index);
    parameterStore.noteApplied (index, entry->isStepped() ? (juce::uint32) step : fromFloat (entry->value));
    editorLink.postApplied (index, *entry, step, serial);
}

void AudioProcessorBase::steppedParameterChanged (int index, int step)
{
    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->steppedParameterChanged (index, step);
}

void AudioProcessorBase::registerParameter (ParameterEntry& entry, const juce::String& name, int kind)
{
    parameterStore.registerParameter (entry, name, kind);
}

void AudioProcessorBase::registerReserved (int count)
{
    parameterStore.registerReserved (count);
}

//============================================================================== programs
int AudioProcessorBase::getNumPrograms()
{
    return kNumPrograms;
}

int AudioProcessorBase::getCurrentProgram()
{
    return programs.getCurrent();
}

void AudioProcessorBase::setCurrentProgram (int index)
{
    loadProgram (index, false);
}

const juce::String AudioProcessorBase::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, kNumPrograms) ? programs.getName (index) : juce::String();
}

void AudioProcessorBase::changeProgramName (int index, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (index, kNumPrograms))
        programs.rename (index, newName);
}

void AudioProcessorBase::loadProgram (int program, bool notifyHost)
{
    if (! juce::isPositiveAndBelow (program, kNumPrograms))
        return;

    programs.load (program);
    programLoaded (notifyHost);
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
    return wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2 || wrapperType == wrapperType_Standalone;
}

void AudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    programs.saveBank (destData, stateCarriesProgram());
}

void AudioProcessorBase::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    programs.savePreset (destData);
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
    if (! programs.restore (data, sizeInBytes, wholeBank))
    {
        postMessage (wholeBank ? bankRefused : presetRefused);
        return;
    }

    programLoaded (false);

    if (! wholeBank)
        postMessage (presetLoaded);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}   // namespace wobblor
