#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace wobblor;

// Timers and dispatchers need a message manager on this thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // Nothing here opens MIDI devices; nothing scans the machine's ports either.
    NoMidiDevices noDevices;
    MidiDeviceLayer::setOverride (&noDevices);
    return RUN_ALL_TESTS();
}
