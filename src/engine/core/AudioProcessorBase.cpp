#include "AudioProcessorBase.h"
#include "EngineContext.h"
#include "EngineModel.h"
#include "HostTransportSpeed.h"
#include "engine/events/EventIds.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace
{
constexpr double kMaxBpm = 10000.0;   // host tempos are clamped to 0..kMaxBpm
constexpr double kMaxSpeed = 64.0;    // and transport speeds to -kMaxSpeed..kMaxSpeed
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

    for (int i = 0; i < kNumParameters; ++i)
        factoryDefaults[i] = juce::jlimit (0.0f, 1.0f, bank.presets[0].values[i]);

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

void AudioProcessorBase::useWaves (WaveTableBuilder* tables, IdleWork* work) noexcept
{
    waveTables = tables;
    idleWork = work;
}

void AudioProcessorBase::setMidiPortsProcessor (MidiInputPorts* p)
{
    midiPortsProcessor.reset (p);
}

//==============================================================================
void AudioProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto now = holdClock();
    lastBlockMs.store (now, std::memory_order_relaxed);
    noteAudioThread();

    // A whole edit that was open, or ran, while this drain took changes may have reached
    // it only in part.
    const auto editsBefore = wholeEdits.load (std::memory_order_acquire);
    drain (std::numeric_limits<int>::max(), now);
    const auto editsAfter = wholeEdits.load (std::memory_order_acquire);
    editsSettled = editsBefore == editsAfter && (juce::uint32) editsAfter == 0;
    readTransport();

    // The end of a host bypass: the pan position starts where the wave is now, as it does
    // after a locate, not from where it was before the bypass.
    if (std::exchange (bypassedLastBlock, false))
        context->transportJumped = true;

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

void AudioProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A host bypass (LV2's lv2:enabled off, JUCE's own VST3 bypass) lets the audio through,
    // but the song position is still followed and counted, so that a synced wave is in
    // time when the bypass ends.
    readTransport();
    advanceTransport (buffer.getNumSamples());
    bypassedLastBlock = true;
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

void AudioProcessorBase::readTransport()
{
    auto* head = getPlayHead();
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (head != nullptr)
        position = head->getPosition();

    if (! position.hasValue())
    {
        // JUCE's LV2 wrapper has a position only in the blocks where the host sent one:
        // LV2 hosts send it when the transport starts, stops, jumps or changes tempo. In
        // between it runs on from the last one at the host's speed, as it does in the host.
        if (wrapperType == wrapperType_LV2 && lastPosition.known)
        {
            if (context->isPlaying)
            {
                const double elapsed = transportRate * (double) lastPosition.samplesSince / context->sampleRate;
                context->ppqPosition = lastPosition.ppq + elapsed * context->bpm / 60.0;
                context->timeInSeconds = lastPosition.seconds + elapsed;
            }

            return;
        }

        context->bpm = 120.0;
        context->isPlaying = false;
        transportRate = 1.0;
        return;
    }

    // A host that sends no tempo, or a value that is not a number, gets the default. A
    // tempo beyond any musical use is clamped: it would drive the oscillator's and the
    // scope's positions past the ranges of their integer conversions.
    const bool wasPlaying = context->isPlaying;
    const double expectedPpq = context->ppqPosition;
    const double bpm = position->getBpm().orFallback (120.0);
    context->bpm = std::isfinite (bpm) ? juce::jlimit (0.0, kMaxBpm, bpm) : 120.0;
    context->isPlaying = position->getIsPlaying();

    // Only LV2 tells the speed (time:speed); the other formats give a position every
    // block. Stopped, the oscillators run on at 1, as they always did.
    double speed = 1.0;

    if (const auto* hostSpeed = dynamic_cast<const HostTransportSpeed*> (head))
    {
        const double s = hostSpeed->getHostTransportSpeed();
        speed = std::isfinite (s) ? juce::jlimit (-kMaxSpeed, kMaxSpeed, s) : 1.0;
    }

    transportRate = context->isPlaying ? speed : 1.0;

    if (context->isPlaying)
    {
        if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            context->ppqPosition = *ppq;

        if (auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite (*seconds))
            context->timeInSeconds = *seconds;
    }

    // A start, or a position other than where the last block ended (by more than two
    // samples' worth, for hosts' rounding).
    const double tolerance = 2.0 * std::abs (transportRate) * context->bpm / (60.0 * context->sampleRate);
    context->transportJumped = context->isPlaying
                            && (! wasPlaying || ! (std::abs (context->ppqPosition - expectedPpq) <= tolerance));

    lastPosition = { true, context->ppqPosition, context->timeInSeconds, 0 };
}

void AudioProcessorBase::advanceTransport (int numSamples) noexcept
{
    // A varispeed transport moves speed * n samples of the song in n samples.
    const double moved = numSamples * transportRate;
    context->ppqPosition += moved * context->bpm / (context->sampleRate * 60.0);
    context->timeInSeconds += moved / context->sampleRate;
    context->transportJumped = false;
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

    runDeferredRequestsIfFree();

    // Offline or not: a host may leave the offline flag set long after its export, and
    // while no blocks come the edits must still reach the engine.
    if (audioRunning (holdClock()))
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

            if (drained && idleWork != nullptr)
            {
                idleWork->publishIdleWork();
                claimed = idleWork->claimIdleWork();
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
    idleWork->doIdleWork();

    const juce::ScopedTryLock lock (getCallbackLock());

    if (lock.isLocked() && ! audioRunning (holdClock()))
        idleWork->publishIdleWork();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
