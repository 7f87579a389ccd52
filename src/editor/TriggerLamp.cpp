/*
 * A round lamp that `tick` keeps lit for `kLitTicks` ticks after each hit. Repaints happen only
 * when it turns on or off.
 */
#include "TriggerLamp.h"
#include "Palette.h"

namespace wobblor
{

TriggerLamp::TriggerLamp (EditorEventEndpoint* owner) : Control (owner)
{
    setSize (kSize, kSize);
}

void TriggerLamp::tick (bool hit)
{
    const bool wasLit = isLit();
    // A hit resets the count to `kLitTicks`; otherwise it counts down and stops at zero. With 2: a
    // hit tick gives 2 (lit), the next gives 1 (lit), and the one after gives 0 (dark).
    ticksLeft = hit ? kLitTicks : juce::jmax (0, ticksLeft - 1);

    // Ticks that leave the lamp on or off cost no repaint.
    if (isLit() != wasLit)
        repaint();
}

void TriggerLamp::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff141518));
    g.fillEllipse (area);

    if (isLit())
    {
        g.setColour (Palette::colourAccent);
        g.fillEllipse (area.reduced (1.0f));
        g.setColour (juce::Colour (0xffffc08a));
        g.fillEllipse (area.reduced (2.5f));
    }
    else
    {
        g.setColour (juce::Colour (0xff2e2f34));
        g.fillEllipse (area.reduced (1.5f));
    }
}

}   // namespace wobblor
