#pragma once

#include "../events/EventDispatcherGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

class AudioProcessorBase;

// Base of the plug-in's editor windows. It links itself to the processor for its whole
// life, so that the audio side can hand it parameter values and play positions without
// ever touching a window that is being destroyed.
class AudioEditorBase : public juce::AudioProcessorEditor
{
public:
    explicit AudioEditorBase (AudioProcessorBase& owner);
    ~AudioEditorBase() override;

    // Called from the audio thread or a host thread: must not block or allocate. The
    // serial orders the posts of one parameter: an older one never replaces a newer one.
    virtual void postParameterStep (int, int, juce::uint32) {}
    virtual void postParameterValue (int, float, juce::uint32) {}
    virtual void setPlayPosition (float /*phase*/, float /*frequency*/) {}

protected:
    AudioProcessorBase& processorBase;

    // The editor side of the event link; as a base member it outlives every control.
    EventDispatcherGui guiDispatcher;
};
