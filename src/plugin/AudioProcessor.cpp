#include "AudioProcessor.h"
#include "FactoryBank.h"
#include "ParameterTable.h"
#include "ToneWobblor.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EngineModel.h"
#include "engine/dsp/ControlSmoother.h"
#include "engine/dsp/OscilloscopeProcessor.h"
#include "engine/dsp/Lookahead.h"
#include "engine/dsp/PanSmoother.h"
#include "engine/dsp/WaveCubicProcessor.h"
#include "engine/events/Event.h"
#include "engine/events/EventIds.h"
#include "engine/midi/MidiPortsProcessor.h"

namespace wobblor
{

AudioProcessor::AudioProcessor() : AudioProcessorNotesBase (FactoryBank::build())
{
    setWaveProcessor (new WaveCubicProcessor (*this));
    setOscilloscope (new OscilloscopeProcessor (*this));
    setMidiPortsProcessor (new MidiPortsProcessor (*this));

    registerParameters();

    valueTexts = std::make_unique<ValueTexts> (midiPortsProcessor->getMidiInputNames());

    // The editor's view of the waves: their display tables and their point parameters.
    for (int w = 0; w < kNumWaves; ++w)
    {
        waveEditorState.displayTables[w] = waveProcessor->getWave (w)->displayTable;
        waveEditorState.displayUpdated[w] = &waveProcessor->getWave (w)->displayUpdated;
    }

    waveEditorState.firstPointParameter = ParameterTable::kFirstWavePoint;
    subscribe (kEventProgramLoaded);

    smoother = std::make_unique<ControlSmoother> (*this, model->mixSignal);
    smoother->state = 1;

    tone = std::make_unique<ToneWobblor> (*this);
    addTone (*tone);
    oscilloscope->setScopeSource (0, tone->lfo.get());

    model->input.varying = true;

    loadProgram (0, false);
    drainParameterChanges();
    constructed = true;
    idleWorker.timer.start (kIdleTimerMs);
}

AudioProcessor::~AudioProcessor()
{
    // Before anything goes: an idle tick may be running on the message thread right now.
    idleWorker.timer.stop();
    tone.reset();
    smoother.reset();
}

void AudioProcessor::registerParameters()
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& row = ParameterTable::rowAt (index);
        auto* entry = ParameterTable::entryOf (*model, index);

        if (entry == nullptr)
        {
            registerReserved (1);
            continue;
        }

        if (row.steps != ParameterTable::kStepsOfThePorts)
            entry->numSteps = row.steps;

        const bool isPoint = index >= ParameterTable::kFirstWavePoint;
        registerParameter (*entry, ParameterTable::nameOf (index), isPoint ? kParameterWavePoint : kParameterPlain);
    }

    jassert (getParameterCount() == kNumParameters);
}

void AudioProcessor::respond (const Event& event)
{
    // A new program replaces every wave, so older edits can no longer be undone. This may
    // run on any thread: the message thread does the reset.
    if (event.id == kEventProgramLoaded)
        waveEditorState.requestHistoryReset();
}

void AudioProcessor::steppedParameterChanged (int index, int step)
{
    AudioProcessorNotesBase::steppedParameterChanged (index, step);

    if (index == ParameterTable::kUsedWave && tone != nullptr)
        tone->lfo->useWave (step);
}

void AudioProcessor::processTone (ToneBase& t, juce::AudioBuffer<float>& buffer, int offset, int n)
{
    auto& m = *model;
    m.useAudio (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset));

    // From a transport start or locate, "Mix" and the pan position start where they are.
    if (context->transportJumped)
    {
        smoother->restart();
        tone->panSmoother->restart();
        context->transportJumped = false;
    }

    m.mixSignal.setConstant (*m.mix.target);
    smoother->process (n);

    t.render (n);
    m.useOwnAudio();

    const GuardedPointer<EditorMailbox>::Use editor (editorLink);

    if (editor)
        editor->setPlayPosition ((float) tone->lfo->readPhase(), (float) tone->lfo->frequency);
}

juce::String AudioProcessor::textOfValue (int index, float value) const
{
    if (valueTexts != nullptr && valueTexts->hasText (index))
        return valueTexts->text (index, value);

    return AudioProcessorNotesBase::textOfValue (index, value);
}

bool AudioProcessor::valueOfText (int index, const juce::String& text, float& value) const
{
    if (valueTexts != nullptr && valueTexts->hasText (index))
        return valueTexts->read (index, text, value);

    return AudioProcessorNotesBase::valueOfText (index, text, value);
}

float AudioProcessor::getParameterDefaultValue (int index)
{
    float value = 0.0f;
    return ParameterTable::editorDefault (index, value) ? value
                                                        : AudioProcessorNotesBase::getParameterDefaultValue (index);
}

void AudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    AudioProcessorNotesBase::prepareToPlay (sampleRate, maximumBlockSize);
    detector.prepare (sampleRate);
    tone->lookahead->prepare (sampleRate, wantedLatency() != 0);
    tone->lowKeep->prepare (sampleRate);

    const auto* sideChain = getBusCount (true) > 1 ? getBus (true, 1) : nullptr;
    const bool used = sideChain != nullptr && sideChain->isEnabled() && sideChain->getNumberOfChannels() > 0;
    sideChainFirst = used ? sideChain->getChannelIndexInProcessBlockBuffer (0) : -1;
    sideChainChannels = used ? sideChain->getNumberOfChannels() : 0;

    // Hosts read the latency as prepareToPlay returns.
    updateLatency();
}

void AudioProcessor::passBypassed (juce::AudioBuffer<float>& buffer)
{
    // The lookahead's audio is late by the latency the host compensates: bypassed, it stays
    // as late, or the host would play it early. The pan position holds where it was.
    auto& lookahead = *tone->lookahead;
    const bool wanted = model->soundTriggers();

    if (! wanted && ! lookahead.isActive())
        return;

    auto& m = *model;
    const int n = buffer.getNumSamples();

    for (int offset = 0; offset < n; offset += kSubBlockSize)
    {
        const int count = std::min (kSubBlockSize, n - offset);
        m.useAudio (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset));
        m.lfoOutput.setConstant (lookahead.positionPlaying());
        lookahead.process (count, wanted);
        m.useOwnAudio();
    }
}

int AudioProcessor::wantedLatency()
{
    // From the stored value, not the engine's, so a host reads it right after setting it.
    const int source = stepOfValue (getParameter (ParameterTable::kTrigger), kNumTriggerSources);
    return source != kTriggerNotes ? Lookahead::lengthAt (context->sampleRate) : 0;
}

int AudioProcessor::findHits (juce::AudioBuffer<float>& buffer, int offset, int n, int* positions, int maxHits)
{
    auto& m = *model;
    const int source = m.trigger.getStep();

    if (source == kTriggerNotes || n <= 0)
        return 0;

    detector.setBand (m.detect.getStep());
    detector.setThreshold (m.threshold.value);
    detector.setHold (m.hold.value);

    // "Side-chain" listens to the side-chain where one reaches us (a mono one on both
    // sides); without one (VST 2, or a host that keeps it off) to the input.
    int left = 0;
    int right = 1;

    if (source == kTriggerSideChain && sideChainChannels > 0
        && sideChainFirst + sideChainChannels <= buffer.getNumChannels())
    {
        left = sideChainFirst;
        right = sideChainFirst + sideChainChannels - 1;
    }

    const int found = detector.process (buffer.getReadPointer (left, offset), buffer.getReadPointer (right, offset), n,
                                        positions, maxHits);

    const GuardedPointer<EditorMailbox>::Use editor (editorLink);

    if (editor)
        editor->setTriggerLevel (detector.takePeak(), found > 0);

    return found;
}

int AudioProcessor::namedStepCount (int index) const
{
    return valueTexts != nullptr ? valueTexts->namedStepCount (index) : 0;
}

}   // namespace wobblor

// The factory the plug-in wrappers call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new wobblor::AudioProcessor();
}
