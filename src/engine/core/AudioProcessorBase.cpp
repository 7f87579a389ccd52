#include "AudioProcessorBase.h"
#include "AudioProcessorMixin.h"
#include "EngineContext.h"
#include "EngineModel.h"
#include "engine/events/EventIds.h"

#include <chrono>
#include <cmath>

namespace
{
constexpr double kMaxBpm = 10000.0;   // host tempos are clamped to 0..kMaxBpm
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

AudioProcessorBase::AudioProcessorBase (const std::vector<uint8_t>& factoryBank)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      EventHandler (&dispatcher)
{
    bank.version = kCurrentBankVersion;
    const bool loaded = PresetBank::convertBank (factoryBank.data(), factoryBank.size(), bank);
    jassert (loaded);
    juce::ignoreUnused (loaded);

    for (auto& w : parameterWords)
        w.store (0, std::memory_order_relaxed);

    for (auto& w : appliedWords)
        w.store (0, std::memory_order_relaxed);

    for (auto& b : pendingBits)
        b.store (0, std::memory_order_relaxed);

    for (auto& b : overflowBits)
        b.store (0, std::memory_order_relaxed);

    for (auto& h : holdUntilMs)
        h.store (0, std::memory_order_relaxed);

    model->output.varying = true;
}

AudioProcessorBase::~AudioProcessorBase()
{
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
    const auto now = holdClock();
    lastBlockMs.store (now, std::memory_order_relaxed);
    audioThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    drain (std::numeric_limits<int>::max(), now);
    readTransport();

    if (midiPortsProcessor != nullptr)
        midiPortsProcessor->processMidi (midi);

    processMidi (midi);

    if (waveProcessor != nullptr)
        waveProcessor->prepareBlock (buffer);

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

    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (! position.hasValue())
    {
        // JUCE's LV2 wrapper has a position only in the blocks where the host sent one:
        // LV2 hosts send it when the transport starts, stops, jumps or changes tempo. In
        // between it runs on from the last one, as it does in the host.
        if (wrapperType == wrapperType_LV2 && lastPosition.known)
        {
            if (context->isPlaying)
            {
                const double elapsed = (double) lastPosition.samplesSince / context->sampleRate;
                context->ppqPosition = lastPosition.ppq + elapsed * context->bpm / 60.0;
                context->timeInSeconds = lastPosition.seconds + elapsed;
            }

            return;
        }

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

    if (context->isPlaying)
    {
        if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            context->ppqPosition = *ppq;

        if (auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite (*seconds))
            context->timeInSeconds = *seconds;
    }

    lastPosition = { true, context->ppqPosition, context->timeInSeconds, 0 };
}

void AudioProcessorBase::advanceTransport (int numSamples) noexcept
{
    context->ppqPosition += numSamples * context->bpm / (context->sampleRate * 60.0);
    context->timeInSeconds += numSamples / context->sampleRate;
    lastPosition.samplesSince += numSamples;
}

//==============================================================================
// True when a block began within the hold time before now (or after it).
bool AudioProcessorBase::audioRunning (juce::int64 now) const noexcept
{
    return now - lastBlockMs.load (std::memory_order_relaxed) < kHoldMs;
}

namespace
{
// Changes applied per hold of the callback lock by the idle tick: a few microseconds.
constexpr int kIdleChunk = 32;
// Between two holds the lock stays free long enough for a block that waits for it to
// wake up and take it.
constexpr int kIdlePauseMicroseconds = 200;
// The most holds of one tick; what is left waits for the next tick.
constexpr int kIdleHoldsPerTick = 64;

void pauseForAudio()
{
    std::this_thread::sleep_for (std::chrono::microseconds (kIdlePauseMicroseconds));
}
} // namespace

void AudioProcessorBase::idleTick()
{
    if (newValuesToAnnounce.load())
        tellHostValuesChanged();

    runDeferredRequests();

    if (audioRunning (holdClock()) || isNonRealtime())
        return;

    // Drain in small steps, then claim the waves that wait for a rebuild. Each step holds
    // the lock briefly and re-checks for audio, which then takes over the rest.
    bool claimed = false;

    for (int hold = 0; hold < kIdleHoldsPerTick; ++hold)
    {
        bool drained = false;

        {
            const juce::ScopedTryLock lock (getCallbackLock());

            if (! lock.isLocked() || audioRunning (holdClock()))
                return;

            drained = drainParameterChanges (kIdleChunk);

            if (drained && waveProcessor != nullptr)
            {
                waveProcessor->publishIdleWork();
                claimed = waveProcessor->claimIdleWork();
            }
        }

        if (drained)
            break;

        pauseForAudio();
    }

    if (! claimed)
        return;

    // The rebuild itself runs without the lock; a short hold then swaps the tables in
    // (or the next block does).
    waveProcessor->doIdleWork();

    const juce::ScopedTryLock lock (getCallbackLock());

    if (lock.isLocked() && ! audioRunning (holdClock()))
        waveProcessor->publishIdleWork();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
