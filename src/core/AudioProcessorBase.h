#pragma once

#include "AudioNode.h"
#include "GuardedPointer.h"
#include "LockFreeQueue.h"
#include "OwnedTimer.h"
#include "ParameterEntry.h"
#include "PresetBank.h"
#include "../events/EventDispatcherAudio.h"
#include "../events/EventHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class AudioProcessorMixin;
class AudioEditorBase;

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
                           public AudioNode
{
public:
    AudioProcessorBase();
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
    virtual void loadProgram (int program, bool notifyHost);
    virtual void steppedParameterChanged (int index, int step);
    virtual void continuousParameterChanged (int, float) {}
    virtual void processMidi (juce::MidiBuffer&) {}
    virtual void beginBlock (juce::AudioBuffer<float>&) {}
    virtual void processSubBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int offset, int numSamples) = 0;
    virtual void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void storeCurrentProgram();
    // Whether the saved state carries the current program after the bank (not in VST 2).
    bool stateCarriesProgram() const noexcept;

    //==================================================================== parameters
    // Returns the serial of the write (see parameterWords).
    juce::uint32 changeParameter (int index, float value, bool notifyHost);
    // The serial of the newest write so far; any later write gets a newer one.
    juce::uint32 getParameterSerial (int index) const noexcept;
    void applyParameter (int index, float value);
    void drainParameterChanges();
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
    // The open editor registers itself here; audio-side users reach it only through this.
    GuardedPointer<AudioEditorBase> editorLink;

    // The idle timer's work: drain and rebuild while the host sends no audio.
    void idleTick();
    // Every kIdleTimerMs on the message thread; the product starts it when built and stops
    // it first thing when destroyed, on whatever thread the host destroys it.
    OwnedTimer idleTimer { [this] { idleTick(); } };

    bool isConstructed() const noexcept { return constructed; }

    EventDispatcherAudio dispatcher;

protected:
    // Hands the editor every parameter's current value, for its first paint.
    void postAllParameters (AudioEditorBase& editor);

    // An edit from inside the plug-in (editor, program load) on its way to the engine.
    struct ChangeRecord
    {
        int32_t index = 0;
        float value = 0.0f;
        juce::uint32 serial = 0;   // stale once something newer has been applied
    };

    static constexpr int kPendingWords = (kNumParameters + 63) / 64;
    static juce::int64 monotonicMs() noexcept;

    BankRecord bank {};
    std::atomic<int> currentProgram { 0 };
    std::atomic<juce::uint32> lastBlockMs { 0 };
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
    // Until when host automation waits behind an inside edit, in holdClock milliseconds.
    std::atomic<juce::int64> holdUntilMs[kNumParameters];

private:
    bool isHeld (int index, juce::int64 now) const noexcept;
    bool audioRunning (juce::uint32 now) const noexcept;
    bool storeParameter (int index, float v, juce::uint32 writer, bool skipSameValue, juce::uint32& serial) noexcept;
    void markPending (int index) noexcept;
    bool applyNewestWrite (int index, juce::int64 now, bool honourHold);
    void discardPendingChanges() noexcept;
    // Tells the host that every value changed, at once on the message thread, else from
    // the next idle tick (never from the audio thread or a host thread that holds locks).
    void announceNewValues();
    void tellHostValuesChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBase)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
