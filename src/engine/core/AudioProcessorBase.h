#pragma once

#include "AudioNode.h"
#include "DeferredRequests.h"
#include "EditorMailbox.h"
#include "engine/base/GuardedPointer.h"
#include "engine/base/LockFreeQueue.h"
#include "engine/base/OwnedTimer.h"
#include "ParameterEntry.h"
#include "ParameterTexts.h"
#include "PresetBank.h"
#include "ProgramHandover.h"
#include "engine/events/EventDispatcherAudio.h"
#include "engine/events/EventHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AudioProcessorMixin;

constexpr int kNumParameters = 1224;
constexpr int kChangeRingSize = 3449;
constexpr juce::int64 kHoldMs = 1200;
constexpr int kIdleTimerMs = 50;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Everything of the processor that is not product-specific: parameters and their change
// ring, the program bank, the audio-side dispatcher, the sub-processors, the block driver
// and the idle timer.
class AudioProcessorBase : public juce::AudioProcessor,
                           public EventHandler,
                           public AudioNode,
                           public ParameterTexts
{
public:
    // The factory bank is the product's: the bank of programs a new instance starts with.
    explicit AudioProcessorBase (const std::vector<uint8_t>& factoryBank);
    ~AudioProcessorBase() override;

    //==================================================================== juce::AudioProcessor
    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override   { return true; }
    bool isOutputChannelStereoPair (int) const override  { return true; }
    bool silenceInProducesSilenceOut() const override    { return false; }
    double getTailLengthSeconds() const override         { return 15.0; }
    bool acceptsMidi() const override                    { return true; }
    bool producesMidi() const override                   { return false; }
    bool hasEditor() const override                      { return true; }

    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float value) override;

    // Here a plain number with two decimals, read back as such; the product gives each
    // parameter the text its editor shows.
    juce::String textOfValue (int index, float value) const override;
    bool valueOfText (int index, const juce::String& text, float& value) const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    //==================================================================== own hooks
    // Makes a program current with its stored values; they reach the engine together,
    // in one block.
    virtual void loadProgram (int program, bool notifyHost);
    virtual void steppedParameterChanged (int index, int step);
    virtual void continuousParameterChanged (int, float) {}
    virtual void processMidi (juce::MidiBuffer&) {}
    virtual void beginBlock (juce::AudioBuffer<float>&) {}
    virtual void processSubBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int numSamples) = 0;
    virtual void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    // Stores the live values in the current program; the caller holds the bank.
    virtual void storeCurrentProgram();
    // Whether the saved state carries the current program after the bank (not in VST 2).
    bool stateCarriesProgram() const noexcept;

    //==================================================================== parameters
    // Returns the serial of the write (see parameterWords).
    juce::uint32 changeParameter (int index, float value, bool notifyHost);
    // The serial of the newest write so far; any later write gets a newer one.
    juce::uint32 getParameterSerial (int index) const noexcept;
    void applyParameter (int index, float value);
    // Applies what is waiting for the engine: at most `budget` changes, or all of them.
    // Returns true when nothing is left. A program is always applied whole by an
    // unbounded drain, whatever part a bounded one took before.
    bool drainParameterChanges (int budget = std::numeric_limits<int>::max());
    void registerParameter (ParameterEntry& entry, const juce::String& name, int kind);
    void registerReserved (int count);
    int getParameterCount() const noexcept { return parameterCount; }
    ParameterEntry* getParameterEntry (int index) const noexcept;

    //==================================================================== transport
    void readTransport();
    void advanceTransport (int numSamples) noexcept;

    //==================================================================== sub-processors
    AudioProcessorMixin* getWaveProcessor() const noexcept       { return waveProcessor.get(); }
    AudioProcessorMixin* getMidiPortsProcessor() const noexcept  { return midiPortsProcessor.get(); }
    void setWaveProcessor (AudioProcessorMixin* p);
    void setMidiPortsProcessor (AudioProcessorMixin* p);

    //==================================================================== editor link
    // The open editor, linked once it is built and unlinked before it goes; audio-side
    // users reach it only through this.
    GuardedPointer<EditorMailbox> editorLink;

    // The idle timer's work: drain and rebuild while the host sends no audio, holding the
    // callback lock only for short, bounded steps; and carry out what a host asked for on
    // its audio thread.
    void idleTick();
    // Every kIdleTimerMs on the message thread; the product starts it when built and stops
    // it first thing when destroyed, on whatever thread the host destroys it.
    OwnedTimer idleTimer { [this] { idleTick(); } };

    bool isConstructed() const noexcept { return constructed; }

    EventDispatcherAudio dispatcher;

protected:
    // Hands the editor every parameter's current value, for its first paint.
    void postAllParameters (EditorMailbox& editor);

    // An edit from inside the plug-in (editor, program load) on its way to the engine.
    struct ChangeRecord
    {
        int32_t index = 0;
        float value = 0.0f;
        juce::uint32 serial = 0;   // stale once something newer has been applied
    };

    static constexpr int kPendingWords = (kNumParameters + 63) / 64;
    static constexpr juce::int64 kNeverMs = std::numeric_limits<juce::int64>::min() / 2;
    static juce::int64 monotonicMs() noexcept;

    // The bank: every read and write holds bankLock, which the audio thread never waits for.
    BankRecord bank {};
    std::mutex bankLock;
    std::atomic<int> currentProgram { 0 };
    // When the last block began, in holdClock milliseconds.
    std::atomic<juce::int64> lastBlockMs { kNeverMs };
    // The clock of the holds, in milliseconds; tests replace it.
    juce::int64 (*holdClock)() noexcept = monotonicMs;
    bool constructed = false;
    // Set by a program load off the message thread; the idle tick tells the host.
    std::atomic<bool> newValuesToAnnounce { false };
    // Per parameter, (serial << 32 | value bits) of the newest write from any thread;
    // getParameter reads its value. The serial's low bit tells host from inside writes.
    std::atomic<juce::uint64> parameterWords[kNumParameters];
    // The serial of the write last applied to the engine: under the callback lock only.
    juce::uint32 appliedSerial[kNumParameters] {};
    // (serial << 32 | step or value bits) as last applied, for an editor that opens.
    std::atomic<juce::uint64> appliedWords[kNumParameters];
    int parameterCount = 0;
    std::unique_ptr<AudioProcessorMixin> waveProcessor;
    std::unique_ptr<AudioProcessorMixin> midiPortsProcessor;
    ParameterEntry* parameters[kNumParameters] {};
    std::vector<std::unique_ptr<ParameterEntry>> reservedEntries;

    // A ring of 3449 slots holds at most 3448 pending changes.
    LockFreeQueue<ChangeRecord, kChangeRingSize - 1> changeRing;
    // Host writes (and edits that found the ring full) mark their parameter here; the
    // drain applies the newest write of each marked parameter.
    std::atomic<juce::uint64> pendingBits[kPendingWords];
    // Edits that found the ring full mark their parameter here instead.
    std::atomic<juce::uint64> overflowBits[kPendingWords];
    // Until when host automation waits behind an inside edit, in holdClock milliseconds.
    std::atomic<juce::int64> holdUntilMs[kNumParameters];

    // Program loads hand their values to the engine here, whole.
    ProgramHandover programHandover;
    std::atomic<int> programLoadsInFlight { 0 };

private:
    enum class Marked { applied, keep };

    bool isHeld (int index, juce::int64 now) const noexcept;
    bool audioRunning (juce::int64 now) const noexcept;
    bool storeParameter (int index, float v, juce::uint32 writer, bool skipSameValue, juce::uint32& serial) noexcept;
    void markPending (int index) noexcept;
    void applyNewestWrite (int index);
    Marked applyMarkedHostWrite (int index, juce::int64 now, bool honourHold);
    Marked applyMarkedOverflow (int index);
    template <typename Apply>
    bool drainMarks (std::atomic<juce::uint64>* words, int& budget, Apply&& apply);
    bool drain (int budget, juce::int64 now);
    bool applyProgramValues (int& budget);
    void loadProgramHoldingBank (int program);
    void programLoaded (bool notifyHost);
    void restore (const void* data, int sizeInBytes, bool wholeBank);
    bool restoreHoldingBank (const void* data, int sizeInBytes, bool wholeBank);

    // Requests a host made on its audio thread, carried out by the idle tick.
    bool onHostAudioThread() const noexcept;
    template <typename Defer>
    bool lockBankOrDefer (std::unique_lock<std::mutex>& lock, Defer&& defer);
    void runDeferredRequests();
    // Tells the host that every value changed, at once on the message thread, else from
    // the next idle tick (never from the audio thread or a host thread that holds locks).
    void announceNewValues();
    void tellHostValuesChanged();

    // The engine's side of the program hand-over: the program being applied and how far.
    const ProgramHandover::Program* applyingProgram = nullptr;
    int programCursor = 0;

    // The host's last reported transport and the samples played since, for hosts that
    // report it only when it changes (audio thread).
    struct
    {
        bool known = false;
        double ppq = 0.0;
        double seconds = 0.0;
        juce::int64 samplesSince = 0;
    } lastPosition;

    // The thread of the last block; a host call on it must not wait for the bank.
    std::atomic<std::thread::id> audioThread {};

    std::unique_ptr<DeferredRequests> deferred { std::make_unique<DeferredRequests>() };
    // Where a state chunk is converted, sized once: a restore never allocates a bank.
    std::unique_ptr<BankRecord> incomingBank { std::make_unique<BankRecord>() };
    std::unique_ptr<PresetBank::ConversionSpace> conversionSpace { std::make_unique<PresetBank::ConversionSpace>() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBase)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
