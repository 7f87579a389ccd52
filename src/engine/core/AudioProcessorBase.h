#pragma once

#include "AudioNode.h"
#include "DeferredRequests.h"
#include "EditorMailbox.h"
#include "IdleWork.h"
#include "MidiInputPorts.h"
#include "WaveTableBuilder.h"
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
#include <shared_mutex>
#include <thread>
#include <vector>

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
    // Host bypass: the audio passes, the transport is still followed.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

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
    // The parameter's value in the first program of the factory bank.
    float getParameterDefaultValue (int index) override;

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
    // Brackets changes of many parameters that only make sense together (a whole wave
    // edited at once): while one is open, or if one ran during a block's drain, that
    // block starts no wave rebuild, so no rebuild reads half of the edit.
    void beginWholeEdit() noexcept;
    void endWholeEdit() noexcept;
    // Audio thread: whether this block's drain saw no whole edit in progress.
    bool wholeEditsSettled() const noexcept { return editsSettled; }
    void registerParameter (ParameterEntry& entry, const juce::String& name, int kind);
    void registerReserved (int count);
    int getParameterCount() const noexcept { return parameterCount; }
    ParameterEntry* getParameterEntry (int index) const noexcept;

    //==================================================================== transport
    void readTransport();
    void advanceTransport (int numSamples) noexcept;

    //==================================================================== sub-processors
    MidiInputPorts* getMidiPortsProcessor() const noexcept { return midiPortsProcessor.get(); }
    void setMidiPortsProcessor (MidiInputPorts* p);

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
    // The waves, owned by the derived processor: their rebuilds and their idle work.
    void useWaves (WaveTableBuilder* tables, IdleWork* work) noexcept;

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

    // The bank: reads hold bankLock shared, writes alone; a host's audio thread never
    // waits for it (see DeferredRequests). Writers take it through lockBank / unlockBank,
    // which carry out the requests kept meanwhile.
    BankRecord bank {};
    std::shared_mutex bankLock;
    // Odd while an audio thread changes the current program and the values without
    // holding the bank alone; a save that saw it change reads again.
    std::atomic<juce::uint32> immediateChanges { 0 };

    // Take the bank alone, carrying out the requests kept meanwhile first; letting go
    // tells of the programs they loaded.
    void lockBank();
    void unlockBank();
    // Carries out the kept requests; the caller holds the bank alone. True when one of
    // them changed the program or its values without telling anyone yet.
    bool runDeferredRequests();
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
    WaveTableBuilder* waveTables = nullptr;
    IdleWork* idleWork = nullptr;
    std::unique_ptr<MidiInputPorts> midiPortsProcessor;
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

    // Whole edits: (how many ended << 32) | how many are open.
    std::atomic<juce::uint64> wholeEdits { 0 };
    bool editsSettled = true;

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
    // A stored program value as a parameter takes it: within 0..1 (a NaN as 1).
    static float programValue (float v) noexcept { return v < 0.0f ? 0.0f : juce::jmin (1.0f, v); }
    // The program index a saved state carries after the bank, or -1.
    static int programInTrailer (const void* data, size_t size) noexcept;
    bool restoreHoldingBank (const void* data, int sizeInBytes, bool wholeBank);

    // Requests a host makes on one of its audio threads while the bank is busy.
    bool onHostAudioThread() const noexcept;
    void noteAudioThread() noexcept;
    // Just took the bank alone (see lockBank).
    void heldBankAlone();
    // Set by kept requests carried out under the bank; unlockBank tells of them.
    bool keptRequestsLoaded = false;
    template <typename Defer>
    bool lockBankOrDefer (Defer&& defer);
    enum class Deferral { done, refused, impossible };
    template <typename Fill>
    Deferral defer (Fill&& fill);
    bool deferProgram (int program);
    Deferral deferRestore (const void* data, int sizeInBytes, bool wholeBank);
    void storeProgramValues (const float* values, const uint64_t* expected) noexcept;
    bool deferName (int program, const char* utf8);
    void captureWords (DeferredRequests::Request& r) noexcept;
    // Carries out a kept request's part in the bank; true when its values changed only now.
    bool applyDeferred (const DeferredRequests::Request& r, const BankRecord* kept);
    // After the bank was let go: carries out what was kept meanwhile, if the bank is free.
    void runDeferredRequestsIfFree();
    template <typename Read>
    void readBank (Read&& read);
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
    // Song time per sample: the host's speed at its last report while playing, else 1.
    double transportRate = 1.0;
    bool bypassedLastBlock = false;

    // The threads that ran blocks lately (a host may use a pool); a host call on one of
    // them must not wait for the bank.
    static constexpr int kAudioThreads = 4;
    std::atomic<std::thread::id> audioThreads[kAudioThreads] {};
    std::atomic<int> nextAudioThread { 0 };

    std::unique_ptr<DeferredRequests> deferred { std::make_unique<DeferredRequests>() };
    // The first factory program's values, the defaults hosts offer.
    float factoryDefaults[kNumParameters] {};
    // Where a state chunk is converted, sized once: a restore never allocates a bank.
    std::unique_ptr<BankRecord> incomingBank { std::make_unique<BankRecord>() };
    std::unique_ptr<PresetBank::ConversionSpace> conversionSpace { std::make_unique<PresetBank::ConversionSpace>() };
    // The same for an audio thread converting a chunk it keeps, without the bank.
    std::unique_ptr<PresetBank::ConversionSpace> deferredConversionSpace { std::make_unique<PresetBank::ConversionSpace>() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBase)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
