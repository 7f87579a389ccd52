#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace wobblor
{

// The user's own settings of the editor window, kept outside the plug-in's state (so
// the bank format never changes) in a properties file under the user's config folder.
namespace EditorSettings
{
    // 1.0, 1.5 or 2.0; 1.0 when nothing valid was stored.
    float loadScale();
    void saveScale (float scale);

    // The sizes the user can choose from.
    const float* scaleChoices (int& count);

    // Where the file lives; tests point it elsewhere.
    juce::File file();
    void setFileForTests (const juce::File& f);
}

}   // namespace wobblor
