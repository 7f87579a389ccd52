#pragma once

#include "editor/Control.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CursorKeeper;
class Selection;

// One of the eight squares on a wave selection's frame: dragging it resizes the
// selection within its allowed area, with ALT about the selection's centre.
class ResizeHandle : public Control, public juce::Component
{
public:
    // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
    ResizeHandle (ControlEditor* editor, Selection* selection, CursorKeeper* cursorHider, int markSize, int handleSize,
                  int position);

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
    Selection* selection;
    CursorKeeper* cursorHider;
    int markSize;
    int handleSize;
    int position;
    Limits limits;
    juce::Rectangle<int> start;
    bool hovered = false;
};
