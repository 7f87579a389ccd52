#pragma once

#include "editor/Control.h"
#include "editor/Pointer.h"
#include "ResizeHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class WaveControl;

// The rectangle over several selected points of the wave view. Dragging it moves the
// points, its eight handles scale their positions; the view hears both through the
// component listener it attaches and places the points from the offsets it stored.
class Selection : public Control, public juce::Component
{
public:
    static constexpr int kMarkSize = 7;
    static constexpr int kHandleSize = 9;
    static constexpr int kInset = 8;
    static constexpr int kFrame = 4;              // the frame's distance from the bounds
    static constexpr int kBorder = kFrame + kInset; // the points' distance from the bounds

    Selection (ControlEditor* editor, WaveControl* view, juce::Rectangle<int> allowedArea);
    ~Selection() override;

    // The geometry the points' offsets are measured against from now on.
    void setReference();

    juce::Point<int> getInnerOrigin() const noexcept { return innerOrigin; }
    juce::Point<float> getScale() const noexcept     { return scale; }
    juce::Rectangle<int> getAllowedArea() const noexcept { return allowedArea; }

    void setHandlesVisible (bool);
    ResizeHandle* getHandle (int position) const noexcept { return handles[(size_t) position].get(); }

    std::vector<int> slots;

    // Owned: detached and deleted with the selection.
    void setComponentListener (std::unique_ptr<juce::ComponentListener>);
    void detachComponentListener();
    void attachComponentListener();
    void setAnimationListener (std::unique_ptr<juce::ChangeListener>);
    juce::ChangeListener* getAnimationListener() const noexcept { return animationListener.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;

private:
    WaveControl* view;
    juce::Rectangle<int> allowedArea;
    juce::Rectangle<int> startBounds, referenceBounds;
    juce::Point<int> innerOrigin, innerSize, referenceInnerSize, frameOrigin, frameSize;
    juce::Point<float> scale { 1.0f, 1.0f };
    std::unique_ptr<ResizeHandle> handles[8];
    std::unique_ptr<juce::ComponentListener> componentListener;
    std::unique_ptr<juce::ChangeListener> animationListener;
    CursorKeeper cursorKeeper;
};
