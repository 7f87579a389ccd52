#include "AudioEditorBase.h"
#include "../core/AudioProcessorBase.h"

AudioEditorBase::AudioEditorBase (AudioProcessorBase& owner)
    : juce::AudioProcessorEditor (owner), processorBase (owner)
{
    guiDispatcher.setPeer (&processorBase.dispatcher);
    processorBase.dispatcher.setPeer (&guiDispatcher);
    processorBase.editorLink.set (this);
}

AudioEditorBase::~AudioEditorBase()
{
    // Both wait for any hand-over still running on another thread.
    processorBase.editorLink.set (nullptr);
    processorBase.dispatcher.setPeer (nullptr);
}
