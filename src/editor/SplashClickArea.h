#pragma once

#include "Artwork.h"
#include "Control.h"

namespace wobblor
{

class Splash;

// A logo on the background that lights up under the pointer and opens the about screen.
class SplashClickArea : public Control, public juce::Component
{
public:
    SplashClickArea (EditorEventEndpoint* owner, const void* pngData, int pngSize, Splash* splash);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    Splash* splash;
    ArtworkImage image;
    bool hovered = false;
};

}   // namespace wobblor
