#pragma once

#include "AudioNode.h"
#include "engine/events/EventHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

class AudioProcessorBase;
class Wave;
class WaveLfo;
class ScopeTraceSet;
struct NoteEvent;

// The one wide interface through which the processor calls its sub-processors. Every
// operation has a do-nothing default, so a sub-processor overrides only what it offers
// and a call it does not implement is harmless.
class AudioProcessorMixin : public EventHandler, public AudioNode
{
public:
    explicit AudioProcessorMixin (AudioProcessorBase& owner);
    ~AudioProcessorMixin() override = default;

    virtual void processMidi (juce::MidiBuffer&) {}
    virtual void beginSegment (juce::AudioBuffer<float>&, int /*offset*/, int /*numSamples*/) {}
    virtual void prepareBlock (juce::AudioBuffer<float>&) {}
    // Work the idle tick does while the host sends no audio, in three steps: claim it
    // under the callback lock (briefly), do it without the lock, and hand the result over
    // under the lock again (briefly; a block does that too). True when something was claimed.
    virtual bool claimIdleWork() { return false; }
    virtual void doIdleWork() {}
    virtual void publishIdleWork() {}
    virtual void endSegment (juce::AudioBuffer<float>&, juce::MidiBuffer&, int /*offset*/, int /*numSamples*/) {}
    virtual void endBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void steppedParameterChanged (int /*index*/, int /*step*/) {}
    virtual void continuousParameterChanged (int /*index*/, float /*value*/) {}
    virtual void waveParameterChanged (int /*index*/) {}
    virtual Wave* getWave (int /*index*/) { return nullptr; }
    virtual void setScopeSource (int /*index*/, WaveLfo* /*source*/) {}
    virtual ScopeTraceSet* getScopeSource (int /*index*/) { return nullptr; }
    virtual void noteStarted (const NoteEvent&) {}
    virtual juce::StringArray getMidiInputNames() { return {}; }
    virtual bool hasNoMidiInput() { return true; }

    // Reserved slots of the interface; nothing in this product calls them.
    virtual float getValue1 (int /*index*/) { return 0.0f; }
    virtual float getValue2 (int /*index*/) { return 0.0f; }
    virtual void notify1() {}
    virtual void notify2() {}
    virtual void notify3() {}
    virtual void notify4() {}
    virtual void notify5() {}

    AudioProcessorBase* processor;
};
