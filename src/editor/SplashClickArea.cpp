/*
 * A logo-sized area that draws its image only while the pointer is over it. Clicking it shows the
 * splash screen in front of the editor, and its tip invites that click.
 */
#include "SplashClickArea.h"
#include "Splash.h"

namespace wobblor
{

SplashClickArea::SplashClickArea (EditorEventEndpoint* owner, const void* pngData, int pngSize, Splash* s)
    : Control (owner), splash (s)
{
    image = ArtworkImage (pngData, pngSize);
    setSize (image.getWidth(), image.getHeight());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTip ("Click for additional information.");
}

void SplashClickArea::paint (juce::Graphics& g)
{
    // Nothing is drawn while not hovered, so the background shows through.
    if (hovered)
        image.drawAt (g, 0, 0);
}

void SplashClickArea::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SplashClickArea::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SplashClickArea::mouseUp (const juce::MouseEvent&)
{
    // With no splash given, a click does nothing. toFront(false) brings the splash forward without
    // taking the keyboard focus.
    if (splash != nullptr)
    {
        splash->setVisible (true);
        splash->toFront (false);
    }
}

}   // namespace wobblor
