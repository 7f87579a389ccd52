#pragma once

#include "AudioNode.h"
#include "GuardedPointer.h"
#include "LockFreeQueue.h"
#include "ParameterEntry.h"
#include "PresetBank.h"
#include "../events/EventDispatcherAudio.h"
#include "../events/EventHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

class AudioProcessorMixin;
class AudioEditorBase;

constexpr int kNumParameters = 1224;
constexpr int kChangeRingSize = 3449;
constexpr juce::uint32 kHoldMs = 1200;
constexpr int kIdleTimerMs = 50;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Everything of the processor that is not product-specific: parameters and their change
// ring, the program bank, the audio-side dispatcher, the sub-processors, the block driver
// and the idle timer.
class AudioProcessorBase : public juce::AudioProcessor,
                           public EventHandler,
                           public juce::Timer,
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

    //==================================================================== parameters
    void changeParameter (int index, float value, bool notifyHost);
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

    bool isConstructed() const noexcept { return constructed; }

    EventDispatcherAudio dispatcher;

protected:
    // Hands the editor every parameter's current value, for its first paint.
    void postAllParameters (AudioEditorBase& editor);

    struct ChangeRecord
    {
        int32_t index = 0;
        int32_t source = 0;   // 0 host (value in parameterValues), 1 inside the plug-in
        float value = 0.0f;
        juce::uint32 serial = 0;   // inside changes: newest wins, older ones are stale
    };

    BankRecord bank {};
    std::atomic<int> currentProgram { 0 };
    std::atomic<juce::uint32> lastBlockMs { 0 };
    bool constructed = false;
    std::atomic<float> parameterValues[kNumParameters];
    int parameterCount = 0;
    std::unique_ptr<AudioProcessorMixin> waveProcessor;
    std::unique_ptr<AudioProcessorMixin> midiPortsProcessor;
    ParameterEntry* parameters[kNumParameters] {};
    std::vector<std::unique_ptr<ParameterEntry>> reservedEntries;

    // A ring of 3449 slots holds at most 3448 pending changes.
    LockFreeQueue<ChangeRecord, kChangeRingSize - 1> changeRing;
    std::atomic<juce::uint32> holdUntilMs[kNumParameters];
    std::atomic<juce::uint32> insideSerial[kNumParameters];
    std::bitset<kNumParameters> deferred;

private:
    void timerCallback() override { idleTick(); }
    bool isHeld (int index, juce::uint32 now) const noexcept;
    void discardPendingChanges() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBase)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
