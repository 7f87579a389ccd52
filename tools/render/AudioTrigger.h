#pragma once

#include "HitFinder.h"
#include "ParameterResolver.h"

// Wobblor2's audio trigger as a render sets it: what restarts the wave ("Trigger") and
// how hits are found ("Detect", "Threshold", "Hold").
struct AudioTrigger
{
    enum Source
    {
        kNotes = 0,
        kInput,
        kSideChain
    };

    int source = kNotes;
    HitFinder::Setting setting;

    // The values the plug-in runs on: from its bank chunk when it holds the current
    // program's values, else as the host shows them.
    static AudioTrigger of (const ParameterResolver& parameters, const juce::MemoryBlock& chunk, int currentProgram);
};
