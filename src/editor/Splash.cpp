#include "Splash.h"

#include <WobblorImages.h>

Splash::Splash (EditorEventEndpoint* owner)
    : ImagePanel (owner, WobblorImages::splash_png, WobblorImages::splash_pngSize, false)
{
}

void Splash::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
}
