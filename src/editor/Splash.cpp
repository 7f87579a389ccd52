/*
 * An about screen drawn from the splash image, hidden again when the mouse is released over it.
 */
#include "Splash.h"

#include <WobblorImages.h>

namespace wobblor
{

Splash::Splash (EditorEventEndpoint* owner)
    : ImagePanel (owner, WobblorImages::splash_png, WobblorImages::splash_pngSize, false)
{
}

void Splash::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
}

}   // namespace wobblor
