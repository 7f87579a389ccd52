#include "MouseMovable.h"

namespace wobblor
{

MouseMovable::MouseMovable (AudioEditorBase* e, int index, float defaultV)
    : AudioControl (e, index), defaultValue (defaultV)
{
}

void MouseMovable::valueChanged (float v)
{
    value = v;
    AudioControl::valueChanged (v);
}

void MouseMovable::mouseDown (const juce::MouseEvent& e)
{
    // JUCE delivers the pointer to disabled components as well; a disabled control keeps
    // showing what the host sets but does not move.
    if (! isEnabled())
        return;

    auto& pointer = Pointer::get();
    dragging = true;
    beginGesture();
    cursorHider.hide (*this);

    if (e.mods.isCtrlDown())
        setParameterValue (defaultValue);   // comes back at once: the drag starts from it

    mouseDownPosition = pointer.getScreenPosition();
    dragStartValue = value;
    bottomLimit = pointer.getDisplayHeightAt (mouseDownPosition) - 10;
    fineMode = false;
}

void MouseMovable::rebase (float v)
{
    dragStartValue = v;
    Pointer::get().setScreenPosition (mouseDownPosition);
}

void MouseMovable::mouseDrag (const juce::MouseEvent&)
{
    if (! dragging || ! isEnabled())
        return;

    auto& pointer = Pointer::get();
    const auto mods = pointer.getLiveModifiers();

    if (! mods.isLeftButtonDown() && ! mods.isRightButtonDown())
        return;

    cursorHider.hide (*this);

    // Switching between coarse and fine never makes the value jump.
    if (fineMode != mods.isShiftDown())
    {
        fineMode = mods.isShiftDown();
        rebase (value);
        return;
    }

    const int y = pointer.getScreenPosition().y;
    const int d = mouseDownPosition.y - y;

    if (d == 0)
        return;

    float v = dragStartValue + (float) d * (fineMode ? fineStep : coarseStep);

    if (v < 0.0f)
    {
        v = 0.0f;
        rebase (v);
    }
    else
    {
        v = juce::jmin (v, 1.0f);

        if (v == 0.0f || v == 1.0f || y == 0 || y >= bottomLimit)
            rebase (v);
    }

    if (v != value)
        setParameterValue (v);
}

void MouseMovable::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    Pointer::get().setScreenPosition (mouseDownPosition);
    cursorHider.restore();
    endGesture();
}

void MouseMovable::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled())
        setParameterValue (defaultValue);
}

void MouseMovable::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A child's wheel reaches us twice: as the listener of a face like the zoom button's,
    // and passed up by the child itself. Only the one passed up counts.
    if (! isEnabled() || e.eventComponent != this)
        return;

    const float step = e.mods.isCtrlDown()    ? coarseStep * 25.0f
                     : e.mods.isShiftDown()   ? fineStep * 5.0f
                                              : coarseStep * 5.0f;
    setParameterValue (juce::jlimit (0.0f, 1.0f, value + wheel.deltaY * step));
}

}   // namespace wobblor
