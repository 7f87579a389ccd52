#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's hosting needs a message manager on this thread. HOME points to an empty folder
// so that no installed copy in ~/.lv2 stands in for the bundle under test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("wobblor-format-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
