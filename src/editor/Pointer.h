#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

// The operating system's mouse pointer, as the drag widgets use it: its live position,
// buttons and modifier keys, moving it, and hiding it over a component. Widgets reach it
// only through here, so tests put a recording fake in its place and need no display.
class Pointer
{
public:
    virtual ~Pointer() = default;

    virtual juce::Point<int> getScreenPosition() = 0;
    virtual void setScreenPosition (juce::Point<int>) = 0;
    virtual juce::ModifierKeys getLiveModifiers() = 0;
    // Height of the whole area of the display that holds the point.
    virtual int getDisplayHeightAt (juce::Point<int>) = 0;
    virtual void hideCursor (juce::Component&) = 0;
    virtual void restoreCursor (juce::Component&, const juce::MouseCursor&) = 0;

    // The one in use: the desktop's, unless a test installed another.
    static Pointer& get();

    struct ScopedOverride
    {
        explicit ScopedOverride (Pointer& replacement);
        ~ScopedOverride();
        Pointer* previous;
    };
};

// Hides the pointer over a component for the length of a drag and gives back the cursor
// the component had before.
class CursorKeeper
{
public:
    void hide (juce::Component& c);
    void restore();
    bool isHiding() const noexcept { return component != nullptr; }

private:
    juce::Component::SafePointer<juce::Component> component;
    juce::MouseCursor saved;
};

}   // namespace wobblor
