/*
 * Runs the audio side of the processor. The constructor loads the factory bank. processBlock takes
 * each host block through the parameter drain, the transport, MIDI and fixed-size sub-blocks.
 * idleTick does the drain and the wave rebuild while the host sends no audio. processBlock stamps
 * lastBlockMs, which audioRunning compares with the clock to decide whether the idle tick may act.
 * readTransport sets the transport in context once per block, and advanceTransport moves it on
 * after each sub-block.
 */
#include "AudioProcessorBase.h"
#include "AudioProcessorMixin.h"
#include "EngineContext.h"
#include "EngineModel.h"
#include "../events/EventIds.h"
#include "../gui/AudioEditorBase.h"
#include "../plugin/FactoryBank.h"

#include <cmath>

namespace
{
constexpr double kMaxBpm = 10000.0;   // host tempos are clamped to 0..kMaxBpm
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

AudioProcessorBase::AudioProcessorBase()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      EventHandler (&dispatcher)
{
    // The bank's version is set before the factory data is converted into it; a failed conversion
    // trips the assertion only in debug builds, and release builds go on with whatever bank
    // resulted.
    bank.version = kCurrentBankVersion;
    const auto factory = FactoryBank::build();
    const bool loaded = PresetBank::convertBank (factory.data(), factory.size(), bank);
    jassert (loaded);
    juce::ignoreUnused (loaded);

    // Every per-parameter word starts at zero, which is serial 0 with value bits 0, and every hold
    // starts at 0.
    for (auto& w : parameterWords)
        w.store (0, std::memory_order_relaxed);

    for (auto& w : appliedWords)
        w.store (0, std::memory_order_relaxed);

    for (auto& b : pendingBits)
        b.store (0, std::memory_order_relaxed);

    for (auto& h : holdUntilMs)
        h.store (0, std::memory_order_relaxed);

    model->output.varying = true;
}

AudioProcessorBase::~AudioProcessorBase()
{
    // The timer stops before the sub-processors are released, because idleTick reaches
    // waveProcessor.
    idleTimer.stop();
    reservedEntries.clear();
    midiPortsProcessor.reset();
    waveProcessor.reset();
}

const juce::String AudioProcessorBase::getName() const
{
    return "Wobblor2";
}

bool AudioProcessorBase::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Hosts that are offered more instantiate us with 64 channels and get silence.
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void AudioProcessorBase::prepareToPlay (double sampleRate, int)
{
    // A single-precision copy is kept beside the double-precision rate.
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

void AudioProcessorBase::setWaveProcessor (AudioProcessorMixin* p)
{
    waveProcessor.reset (p);
}

void AudioProcessorBase::setMidiPortsProcessor (AudioProcessorMixin* p)
{
    midiPortsProcessor.reset (p);
}

//==============================================================================
void AudioProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Stamped first, so the idle timer's audioRunning sees this block and leaves the parameter
    // work to it.
    lastBlockMs.store (juce::Time::getApproximateMillisecondCounter(), std::memory_order_relaxed);
    drainParameterChanges();
    readTransport();

    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->processMidi (midi);

    processMidi (midi);

    if (waveProcessor != nullptr)
        waveProcessor->prepareBlock (buffer);

    // Whole sub-blocks come first, then one shorter remainder; the transport advances after each,
    // so every sub-block starts at the position of its first sample.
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

void AudioProcessorBase::readTransport()
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    // Without a play head or a position, the tempo falls back to 120 BPM and the transport counts
    // as stopped.
    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (! position.hasValue())
    {
        context->bpm = 120.0;
        context->isPlaying = false;
        return;
    }

    // A host that sends no tempo, or a value that is not a number, gets the default. A
    // tempo beyond any musical use is clamped: it would drive the oscillator's and the
    // scope's positions past the ranges of their integer conversions.
    const double bpm = position->getBpm().orFallback (120.0);
    context->bpm = std::isfinite (bpm) ? juce::jlimit (0.0, kMaxBpm, bpm) : 120.0;
    context->isPlaying = position->getIsPlaying();

    // While stopped, and whenever the host's value is missing or not finite, ppq and seconds keep
    // their previous values.
    if (! context->isPlaying)
        return;

    if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        context->ppqPosition = *ppq;

    if (auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite (*seconds))
        context->timeInSeconds = *seconds;
}

void AudioProcessorBase::advanceTransport (int numSamples) noexcept
{
    // At 120 BPM and 48000 Hz, 480 samples add 480 * 120 / (48000 * 60) = 0.02 quarter notes and
    // 480 / 48000 = 0.01 seconds.
    context->ppqPosition += numSamples * context->bpm / (context->sampleRate * 60.0);
    context->timeInSeconds += numSamples / context->sampleRate;
}

//==============================================================================
// True when a block arrived within the hold time before now (or after it).
bool AudioProcessorBase::audioRunning (juce::uint32 now) const noexcept
{
    // The unsigned difference read as signed survives the counter's wrap: with the last block at
    // 1000, now 2000 gives -1000 > -1200, so running; now 2300 gives -1300, so not.
    return (juce::int32) (lastBlockMs.load (std::memory_order_relaxed) - now) > -(juce::int32) kHoldMs;
}

void AudioProcessorBase::idleTick()
{
    // Announcements queued by program loads go out on every tick, whether or not audio runs.
    if (newValuesToAnnounce.load())
        tellHostValuesChanged();

    const auto now = juce::Time::getApproximateMillisecondCounter();

    if (audioRunning (now))
        return;

    // Offline rendering is left to its blocks.
    if (isNonRealtime())
        return;

    const juce::ScopedTryLock lock (getCallbackLock());

    // Audio may have resumed since: then the blocks do this work, and the lock must go
    // back to them at once.
    if (! lock.isLocked() || audioRunning (now))
        return;

    drainParameterChanges();

    // A one-sample buffer over a local float lets the wave processor run its per-block preparation
    // without host audio.
    if (waveProcessor != nullptr && ! audioRunning (now))
    {
        float sample = 0.0f;
        float* channels[] = { &sample };
        juce::AudioBuffer<float> tiny (channels, 1, 1);
        waveProcessor->prepareBlock (tiny);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
