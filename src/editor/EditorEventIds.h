#pragma once

namespace wobblor
{

// What the editor's own widgets tell each other; nothing of the audio side hears these.
// They share the numbering of the processor's events (EventIds.h) and never reuse one.
enum EditorEventId : int
{
    kEventStepsDrawingOn = 55,
    kEventStepsDrawingOff = 56,
    kEventSnapOn = 57,
    kEventSnapOff = 58
};

}   // namespace wobblor
