#pragma once

#include "NoteEvent.h"

namespace wobblor
{

// The note events of one host block, in arrival order. Fixed capacity so that the audio
// thread never allocates; events beyond it are dropped (counted, never a crash).
class NoteQueue
{
public:
    static constexpr int kCapacity = 4096;

    bool isEmpty() const noexcept          { return head == tail; }
    int size() const noexcept              { return tail - head; }
    NoteEvent& front() noexcept            { return events[head]; }
    void popFront() noexcept               { if (++head == tail) head = tail = 0; }
    int getNumDropped() const noexcept     { return dropped; }

    bool push (const NoteEvent& e) noexcept
    {
        if (tail == kCapacity)
        {
            ++dropped;
            return false;
        }

        events[tail++] = e;
        return true;
    }

    // Positions of the events left count from the start of the next slice.
    void shiftPositions (int numSamples) noexcept
    {
        for (int i = head; i < tail; ++i)
            events[i].samplePosition -= numSamples;
    }

private:
    NoteEvent events[kCapacity];
    int head = 0;
    int tail = 0;
    int dropped = 0;
};

}   // namespace wobblor
