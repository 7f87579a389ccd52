#pragma once

#include <juce_core/juce_core.h>

namespace wobblor
{

// What the engine tells an open editor, which implements it: the values and steps it
// applied, and where the oscillator plays. The engine reaches an editor only through this
// (AudioProcessorBase::editorLink). Calls come from any thread, the audio thread among
// them, and must never block, allocate or lose a post.
class EditorMailbox
{
public:
    virtual ~EditorMailbox() = default;

    // The serial orders the posts of one parameter: an older one never replaces a newer.
    virtual void postParameterStep (int index, int step, juce::uint32 serial) = 0;
    virtual void postParameterValue (int index, float value, juce::uint32 serial) = 0;

    // The oscillator's phase (cycles) and rate (cycles a second) after a slice.
    virtual void setPlayPosition (float phase, float frequency) = 0;

    // The hit detector after a slice, while the sound triggers: its highest level (linear)
    // and whether it found a hit. An editor without a meter ignores it.
    virtual void setTriggerLevel (float /*level*/, bool /*hit*/) {}
};

}   // namespace wobblor
