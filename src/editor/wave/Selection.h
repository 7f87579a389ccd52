#pragma once

#include "editor/Control.h"
#include "editor/Pointer.h"
#include "ResizeHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace wobblor
{

// The rectangle over several selected points of the wave view. Dragging it moves the
// points, its eight handles scale their positions; its listener hears both and places
// the points from the offsets it stored.
class Selection : public Control,
                  public juce::Component,
                  private ResizeHandle::Listener,
                  private juce::ComponentListener,
                  private juce::ChangeListener
{
public:
    // What the selection reports. It only reports: whoever owns it decides what follows.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Moved or resized, once it reports moves.
        virtual void selectionMoved() = 0;
        // A rubber band has shrunk onto its points and is now a selection.
        virtual void selectionSettled() = 0;
        // The mouse let go of it or of a handle; dismissed by a still SHIFT, ALT or
        // double click. Called from the selection's own handler: it must outlive the call.
        virtual void selectionReleased (bool dismissed) = 0;
    };

    static constexpr int kMarkSize = 7;
    static constexpr int kHandleSize = 9;
    static constexpr int kInset = 8;
    static constexpr int kFrame = 4;              // the frame's distance from the bounds
    static constexpr int kBorder = kFrame + kInset; // the points' distance from the bounds
    static constexpr ResizeHandle::Limits kHandleLimits { (kHandleSize - 1) + 2 * kInset, 2 * (kHandleSize - 1),
                                                          kInset };

    Selection (EditorEventEndpoint* editor, Listener& listener, juce::Rectangle<int> allowedArea);
    ~Selection() override;

    // Placed without reporting the move; its geometry is what the points' offsets are
    // measured against from now on.
    void placeQuietly (juce::Rectangle<int> bounds);
    void startReportingMoves() noexcept { reportingMoves = true; }
    // Animates a rubber band onto the points' box, then reports it settled.
    void shrinkOnto (juce::Rectangle<int> bounds);
    // Stops every report and the animation: its owner is letting it go.
    void quieten();

    juce::Point<int> getInnerOrigin() const noexcept { return innerOrigin; }
    juce::Point<float> getScale() const noexcept     { return scale; }

    void setHandlesVisible (bool);
    ResizeHandle* getHandle (int position) const noexcept { return handles[(size_t) position].get(); }

    std::vector<int> slots;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;

private:
    void setReference();
    void handlePressed (ResizeHandle&) override;
    void handleDragged (ResizeHandle&, juce::Point<int> offset, bool aboutCentre) override;
    void handleReleased (const juce::MouseEvent&) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Listener& listener;
    bool reportingMoves = false;
    juce::Rectangle<int> allowedArea;
    juce::Rectangle<int> startBounds, referenceBounds;
    juce::Point<int> innerOrigin, innerSize, referenceInnerSize, frameOrigin, frameSize;
    juce::Point<float> scale { 1.0f, 1.0f };
    std::unique_ptr<ResizeHandle> handles[8];
    CursorKeeper cursorKeeper;
};

}   // namespace wobblor
