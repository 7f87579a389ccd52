#pragma once

#include "AudioControl.h"
#include "Pointer.h"

namespace wobblor
{

// A value changed by dragging up and down with unlimited travel: the pointer is hidden
// and put back whenever it would reach a screen edge or the value an end of its range.
// SHIFT drags in fine steps, CTRL-click and double-click reset, the wheel steps. One host
// gesture spans a whole drag. A disabled one ignores the pointer and the wheel.
class MouseMovable : public AudioControl, public juce::Component
{
public:
    static constexpr float coarseStep = 0.005f;   // 200 px for the whole range
    static constexpr float fineStep = 0.00025f;   // 4000 px with SHIFT

    MouseMovable (AudioEditorBase* editor, int parameterIndex, float defaultValue);

    void valueChanged (float v) override;
    float getValue() const noexcept { return value; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    float defaultValue;
    float value = 0.0f;

private:
    void rebase (float v);

    juce::Point<int> mouseDownPosition;
    int bottomLimit = 0;
    float dragStartValue = 0.0f;
    bool fineMode = false;
    bool dragging = false;
    CursorKeeper cursorHider;
};

}   // namespace wobblor
