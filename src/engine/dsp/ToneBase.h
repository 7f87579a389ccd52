#pragma once

#include "engine/core/AudioNode.h"

namespace wobblor
{

// A voice that the note tracking renders for every segment between note events.
class ToneBase : public AudioNode
{
public:
    explicit ToneBase (AudioNode& shared) noexcept : AudioNode (shared) {}
    virtual ~ToneBase() = default;

    virtual void noteOn (int newNote, int /*velocity*/, bool /*retrigger*/, int /*previousNote*/) { note = newNote; }
    virtual void noteOff (int /*note*/, int /*velocity*/) {}
    // A hit in the sound: restarts as a note-on does, but keeps the note.
    virtual void retrigger() {}
    virtual bool isFinished() = 0;
    virtual void render (int numSamples) = 0;

    int note = 0;
};

}   // namespace wobblor
