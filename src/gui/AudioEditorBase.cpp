#include "AudioEditorBase.h"
#include "../core/AudioProcessorBase.h"

AudioEditorBase::AudioEditorBase (AudioProcessorBase& owner)
    : juce::AudioProcessorEditor (owner), processorBase (owner)
{
    processorBase.editorLink.set (this);
}

AudioEditorBase::~AudioEditorBase()
{
    // Waits for any hand-over still running on another thread.
    processorBase.editorLink.set (nullptr);
}
