#include "support/FakeMidiDevices.h"
#include "editor/EditorSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace wobblor;

// Processors start timers, which need a message manager on this thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // Editors read the user's own settings; the tests keep theirs apart.
    const juce::TemporaryFile settings ("wobblor-test-settings");
    EditorSettings::setFileForTests (settings.getFile());

    // Processors see no MIDI devices unless a test gives them some.
    NoMidiDevices noDevices;
    MidiDeviceLayer::setOverride (&noDevices);
    return RUN_ALL_TESTS();
}
