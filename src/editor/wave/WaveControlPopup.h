#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wobblor
{

// The wave view's context menu: the wave commands without a toolbar button. It only
// builds and shows the menu; the view performs the chosen item. Shown asynchronously: a
// plug-in must not run a modal loop inside the host.
class WaveControlPopup
{
public:
    enum Item { selectAll = 1, stepsDrawing = 2, flipChannels = 4, showTriplets = 5, copy = 7, paste = 8 };

    // What the menu's states depend on, gathered by the view.
    struct Facts
    {
        int points = 0;
        bool stepsDrawing = false;
        bool showTriplets = false;
        bool clipboardFilled = false;
        bool fixedGrid = false;
    };

    explicit WaveControlPopup (juce::LookAndFeel& look) : layout (look) {}
    virtual ~WaveControlPopup() = default;

    juce::PopupMenu build (const Facts&) const;

    // Calls chosen with the item's id, 0 when the menu is dismissed.
    void show (const Facts&, juce::Point<int> screenPosition, std::function<void (int)> chosen) const;

    // Where menus open: on the desktop, or wherever a stand-in put in place for as long
    // as it lives says (a test without a screen, a picture of the editor).
    using Opener = std::function<void (juce::PopupMenu&&, juce::Rectangle<int> target, std::function<void (int)> chosen)>;

    struct ScopedOpener
    {
        explicit ScopedOpener (Opener);
        ~ScopedOpener();
        Opener previous;
    };

private:
    juce::LookAndFeel& layout;
};

}   // namespace wobblor
