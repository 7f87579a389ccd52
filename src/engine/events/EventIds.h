#pragma once

namespace wobblor
{

// What an event says happened. Values are fixed: both sides of the plug-in agree on them.
enum EventId : int
{
    kEventTip = 1,              // string: text for the tip area
    kEventMessageScreen = 2,    // string: text for the message screen
    kEventProgramLoaded = 4,    // string, empty: a program became current
    kEventAudioReleased = 18,   // action: releaseResources
    kEventAudioPrepared = 19    // action: prepareToPlay
};

}   // namespace wobblor
