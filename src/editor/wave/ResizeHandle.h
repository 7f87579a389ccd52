#pragma once

#include "editor/Control.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

class CursorKeeper;

// One of the eight squares on a wave selection's frame: dragging it resizes the
// selection within its allowed area, with ALT about the selection's centre. The handle
// only reports the drag; its listener, the selection, resizes itself by the rule below.
class ResizeHandle : public Control, public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handlePressed (ResizeHandle&) = 0;
        // Dragged by offset from where it was pressed.
        virtual void handleDragged (ResizeHandle&, juce::Point<int> offset, bool aboutCentre) = 0;
        virtual void handleReleased (const juce::MouseEvent&) = 0;
    };

    // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
    ResizeHandle (EditorEventEndpoint* editor, Listener& listener, CursorKeeper* cursorHider, int markSize,
                  int handleSize, int position);

    // The selection's bounds after a drag by (dx, dy) from the start bounds; the handle's
    // own rule, kept apart from the mouse so it can be checked on its own.
    struct Limits
    {
        int minimumExtent;   // smallest width or height a drag may produce
        int halfLimit;
        int inset;
    };

    static juce::Rectangle<int> resize (int position, juce::Rectangle<int> start, juce::Rectangle<int> current,
                                        juce::Rectangle<int> area, int dx, int dy, bool aboutCentre,
                                        const Limits&) noexcept;

    int getPosition() const noexcept { return position; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    Listener& listener;
    CursorKeeper* cursorHider;
    int markSize;
    int handleSize;
    int position;
    bool hovered = false;
};

}   // namespace wobblor
