#pragma once

#include "AudioNode.h"
#include "EditorLink.h"
#include "IdleWorker.h"
#include "MidiInputPorts.h"
#include "ParameterEntry.h"
#include "ParameterStore.h"
#include "ParameterTexts.h"
#include "ProgramBank.h"
#include "TransportTracker.h"
#include "WaveTableBuilder.h"
#include "engine/events/EventDispatcherAudio.h"
#include "engine/events/EventHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace wobblor
{

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// What JUCE asks of the processor, answered by its parts: the parameter store, the program
// bank, the transport tracker, the idle worker and the editor link. Here are what joins
// them: the block driver, applying a value to the engine, and telling the host.
class AudioProcessorBase : public juce::AudioProcessor,
                           public EventHandler,
                           public AudioNode,
                           public ParameterTexts,
                           private ParameterStore::Applier,
                           private ProgramBank::Listener,
                           private IdleWorker::Client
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
    // The audio of a bypassed block, which passes unchanged unless the processor has latency.
    virtual void passBypassed (juce::AudioBuffer<float>&) {}
    // The latency the host should compensate for the current settings, in samples.
    virtual int wantedLatency() { return 0; }
    // Whether the saved state carries the current program after the bank (not in VST 2).
    bool stateCarriesProgram() const noexcept;

    //==================================================================== parameters
    // Returns the serial of the write (see ParameterStore).
    juce::uint32 changeParameter (int index, float value, bool notifyHost);
    // The serial of the newest write so far; any later write gets a newer one.
    juce::uint32 getParameterSerial (int index) const noexcept;
    void applyParameter (int index, float value) override;
    // Applies what is waiting for the engine: at most `budget` changes, or all of them.
    // Returns true when nothing is left.
    bool drainParameterChanges (int budget = std::numeric_limits<int>::max());
    // Brackets changes of many parameters that only make sense together (a whole wave
    // edited at once): while one is open, or if one ran during a block's drain, that
    // block starts no wave rebuild, so no rebuild reads half of the edit.
    void beginWholeEdit() noexcept { parameterStore.beginWholeEdit(); }
    void endWholeEdit() noexcept { parameterStore.endWholeEdit(); }
    // Audio thread: whether this block's drain saw no whole edit in progress.
    bool wholeEditsSettled() const noexcept { return parameterStore.wholeEditsSettled(); }
    void registerParameter (ParameterEntry& entry, const juce::String& name, int kind);
    void registerReserved (int count);
    int getParameterCount() const noexcept { return parameterStore.getCount(); }
    ParameterEntry* getParameterEntry (int index) const noexcept { return parameterStore.getEntry (index); }

    //==================================================================== transport
    void readTransport();
    void advanceTransport (int numSamples) noexcept { transport.advance (numSamples); }

    //==================================================================== sub-processors
    MidiInputPorts* getMidiPortsProcessor() const noexcept { return midiPortsProcessor.get(); }
    void setMidiPortsProcessor (MidiInputPorts* p);

    //==================================================================== editor link
    // The open editor; audio-side users reach it only through this.
    EditorLink editorLink { parameterStore };

    // One idle tick (see IdleWorker).
    void idleTick() { idleWorker.tick(); }

    bool isConstructed() const noexcept { return constructed; }

    EventDispatcherAudio dispatcher;

protected:
    // The waves, owned by the derived processor: their rebuilds and their idle work.
    void useWaves (WaveTableBuilder* tables, IdleWork* work) noexcept;

    // Reports wantedLatency() to the host if it changed. Message thread only: called when
    // audio is prepared and from every idle tick.
    void updateLatency();

    // Hands the editor every parameter's current value, for its first paint.
    void postAllParameters (EditorMailbox& editor) { editorLink.postAll (editor); }

    bool constructed = false;
    ParameterStore parameterStore { *this };
    ProgramBank programs;
    TransportTracker transport { *context };
    IdleWorker idleWorker { *this, getCallbackLock() };
    WaveTableBuilder* waveTables = nullptr;
    std::unique_ptr<MidiInputPorts> midiPortsProcessor;

private:
    static BusesProperties busesOf (WrapperType wrapper);
    void restore (const void* data, int sizeInBytes, bool wholeBank);
    void programLoaded (bool notifyHost);
    // Tells the host that every value changed, at once on the message thread, else from
    // the next idle tick (never from the audio thread or a host thread that holds locks).
    void announceNewValues();
    void tellHostValuesChanged();

    void keptRequestsLoaded() override { programLoaded (false); }
    juce::int64 idleClock() const noexcept override { return parameterStore.now(); }
    void idleChores() override;
    bool idleDrain (int budget) override { return drainParameterChanges (budget); }

    // Set by a program load off the message thread; the idle tick tells the host.
    std::atomic<bool> newValuesToAnnounce { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBase)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}   // namespace wobblor
