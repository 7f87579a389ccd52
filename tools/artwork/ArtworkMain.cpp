#include "Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: wobblor-artwork <output-folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    const auto result = writeAllArtwork (folder);

    // The font list and glyph cache are JUCE singletons; no message loop runs to free them.
    juce::DeletedAtShutdown::deleteAll();

    if (result.failed())
    {
        std::cerr << "wobblor-artwork: " << result.getErrorMessage() << "\n";
        return 1;
    }
    return 0;
}
