/*
 * Turns pointer positions into one of `frameCount` steps and draws the matching frame. The
 * constructor sizes the switch to one frame of the picture and splits its height into equal bands
 * whose lower edges go into `boundaries`. Drag and mouse-up both go through `select`, which finds
 * the band under the pointer and writes the step to the parameter. `stepChanged` is where the
 * shown step actually changes and repaints.
 */
#include "Switch.h"

#include <WobblorImages.h>

namespace wobblor
{

Switch::Switch (AudioEditorBase* e, int index)
    : AudioControl (e, index)
{
    picture = ArtworkImage (WobblorImages::switch_png, WobblorImages::switch_pngSize);
    setSize (picture.getWidth() / frameCount, picture.getHeight());

    // With a picture 200 pixels high, `s` is 20 and the boundaries are 20, 40, …, 200.
    const int s = picture.getHeight() / frameCount;
    for (int k = 1; k <= frameCount; ++k)
        boundaries.push_back (k * s);
}

void Switch::select (juce::Point<int> p)
{
    // The pointer is ignored when the switch is disabled or outside its bounds, so a drag that
    // leaves the switch keeps the last step.
    if (! isEnabled() || p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return;

    // The step is the number of boundaries at or above the pointer. With boundaries 20, 40, … and
    // y = 45, the loop counts 20 and 40, giving step 2.
    int k = 0;
    while (k < (int) boundaries.size() && boundaries[(size_t) k] <= p.y)
        ++k;

    // The clamp keeps the result a valid frame even if the pointer reaches the last boundary.
    k = juce::jmin (k, frameCount - 1);

    // Only a change is written, so a drag within one band sends no repeated parameter writes.
    if (k != step)
        setParameterStep (k);
}

void Switch::mouseDrag (const juce::MouseEvent& e) { select (e.getPosition()); }
void Switch::mouseUp (const juce::MouseEvent& e)   { select (e.getPosition()); }

// `step` is set only here, so the picture follows the parameter and not the pointer. The call
// always reaches the base class, even when the step is unchanged.
void Switch::stepChanged (int k)
{
    if (k != step)
    {
        step = k;
        repaint();
    }

    AudioControl::stepChanged (k);
}

void Switch::paint (juce::Graphics& g)
{
    // Frame `step` of the side-by-side frames.
    const int frameWidth = picture.getWidth() / frameCount;
    picture.draw (g, getLocalBounds(), { frameWidth * step, 0, frameWidth, picture.getHeight() });
}

}   // namespace wobblor
