#pragma once

#include <cstdint>

namespace wobblor
{

enum NoteKind : int32_t
{
    kNoteOn = 0,
    kNoteOff = 1,
    kAllNotesOff = 2
};

struct NoteEvent
{
    int32_t samplePosition = 0;   // from the start of the current slice
    int32_t note = 0;
    int32_t noteKind = kNoteOn;
    int32_t velocity = 0;
};

}   // namespace wobblor
