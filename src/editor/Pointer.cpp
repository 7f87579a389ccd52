/*
 * The desktop pointer forwards each call to JUCE's desktop and mouse functions. Pointer::get
 * returns whichever pointer is current, and ScopedOverride swaps another one in for its lifetime.
 * CursorKeeper remembers a component's cursor on the first hide and gives it back on restore, both
 * through the current pointer.
 */
#include "Pointer.h"

namespace wobblor
{

namespace
{
class DesktopPointer : public Pointer
{
public:
    juce::Point<int> getScreenPosition() override
    {
        return juce::Desktop::getMousePosition();
    }

    void setScreenPosition (juce::Point<int> p) override
    {
        juce::Desktop::setMousePosition (p);
    }

    juce::ModifierKeys getLiveModifiers() override
    {
        return juce::ModifierKeys::getCurrentModifiersRealtime();
    }

    int getDisplayHeightAt (juce::Point<int> p) override
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (p))
            return display->totalArea.getHeight();

        // When no display contains the point, a height of 768 px is assumed.
        return 768;
    }

    void hideCursor (juce::Component& c) override
    {
        c.setMouseCursor (juce::MouseCursor::NoCursor);
        c.updateMouseCursor();
    }

    void restoreCursor (juce::Component& c, const juce::MouseCursor& cursor) override
    {
        c.setMouseCursor (cursor);
        c.updateMouseCursor();
        // Forcing an update shows the restored cursor at once, without waiting for the pointer to
        // move.
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
    }
};

DesktopPointer desktopPointer;
// Starts as the desktop pointer; only ScopedOverride changes it.
Pointer* current = &desktopPointer;
} // namespace

Pointer& Pointer::get()
{
    return *current;
}

// Overrides nest: each restores the pointer that was current when it was made, so they must end in
// reverse order.
Pointer::ScopedOverride::ScopedOverride (Pointer& replacement) : previous (current)
{
    current = &replacement;
}

Pointer::ScopedOverride::~ScopedOverride()
{
    current = previous;
}

void CursorKeeper::hide (juce::Component& c)
{
    // Only the first hide of a drag saves the cursor; a later hide would otherwise save NoCursor.
    if (component == nullptr)
    {
        component = &c;
        saved = c.getMouseCursor();
    }

    Pointer::get().hideCursor (c);
}

void CursorKeeper::restore()
{
    // The SafePointer is null if the component was deleted in the meantime, and then nothing is
    // restored. Clearing it lets the next hide save the cursor afresh.
    if (component != nullptr)
        Pointer::get().restoreCursor (*component, saved);

    component = nullptr;
}

}   // namespace wobblor
