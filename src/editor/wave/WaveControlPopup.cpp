/*
 * Builds the wave view's context menu from the facts it is given and shows it, either through the
 * installed opener or asynchronously on the desktop. ScopedOpener installs an opener for its
 * lifetime and puts back the earlier one when destroyed, so openers nest and must end in reverse
 * order.
 */
#include "WaveControlPopup.h"

namespace wobblor
{

namespace
{
WaveControlPopup::Opener& currentOpener()
{
    // One opener for the whole process, shared by every popup.
    static WaveControlPopup::Opener opener;
    return opener;
}
} // namespace

// The initialiser moves the current opener into previous before the body installs the new one.
WaveControlPopup::ScopedOpener::ScopedOpener (Opener o) : previous (std::move (currentOpener()))
{
    currentOpener() = std::move (o);
}

WaveControlPopup::ScopedOpener::~ScopedOpener()
{
    currentOpener() = std::move (previous);
}

juce::PopupMenu WaveControlPopup::build (const Facts& f) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&layout);
    menu.addSectionHeader ("Waveform");
    menu.addItem (selectAll, "Select all points", f.points > 1, false);
    menu.addItem (stepsDrawing, "Steps drawing", true, f.stepsDrawing);
    menu.addItem (flipChannels, "Flip channels", f.points > 0, false);
    menu.addItem (showTriplets, "Show triplets", ! f.fixedGrid, f.showTriplets);
    menu.addItem (copy, "Copy", true, false);
    menu.addItem (paste, "Paste", f.clipboardFilled, false);
    return menu;
}

void WaveControlPopup::show (const Facts& f, juce::Point<int> screenPosition, std::function<void (int)> chosen) const
{
    // An installed opener receives the built menu, this 80 by 1 target and the callback, and
    // nothing reaches the desktop.
    const auto target = juce::Rectangle<int> (screenPosition.x, screenPosition.y, 80, 1);

    if (currentOpener())
    {
        currentOpener() (build (f), target, std::move (chosen));
        return;
    }

    build (f).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (target),
                             [chosen = std::move (chosen)] (int id) { chosen (id); });
}

}   // namespace wobblor
