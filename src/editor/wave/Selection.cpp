/*
 * A draggable rectangle over selected wave points, with eight resize handles that report back
 * through the private `ResizeHandle::Listener` base. It starts silent. `placeQuietly` or the end
 * of a `shrinkOnto` animation records its geometry as the reference; from then on every move or
 * resize reaches the listener through the component-listener callback. `resized` and `moved` keep
 * the inner origin and the scale relative to that reference, so the listener can place points from
 * stored offsets. `quieten` must stop reports and the animation before the owner lets it go.
 */
#include "Selection.h"

namespace wobblor
{

Selection::Selection (EditorEventEndpoint* e, Listener& l, juce::Rectangle<int> area)
    : Control (e), listener (l), allowedArea (area)
{
    // The private base can only be converted inside the class, so the reference is taken here and
    // handed to each handle.
    ResizeHandle::Listener& handleReports = *this;

    for (int i = 0; i < 8; ++i)
    {
        // The handles are added hidden; they appear once the selection has settled or after a drag
        // ends.
        handles[i] = std::make_unique<ResizeHandle> (e, handleReports, &cursorKeeper, kMarkSize, kHandleSize, i);
        addChildComponent (*handles[i]);
    }

    // Its own listener: JUCE calls it after moved() and resized(), so the offsets and the
    // scale are up to date when the points follow.
    addComponentListener (this);
    setTip ("Click and drag the mouse to move or scale the current selection. Hold ALT to modify vertical values only.");
}

Selection::~Selection()
{
    // The animator and the component-listener hook are cut first, so no callback reaches a
    // half-destroyed selection or its listener.
    quieten();
    removeComponentListener (this);
    cursorKeeper.restore();
}

void Selection::quieten()
{
    reportingMoves = false;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.removeChangeListener (this);
    // The `false` stops the animation where it is, without jumping to its final bounds.
    animator.cancelAnimation (this, false);
}

void Selection::placeQuietly (juce::Rectangle<int> bounds)
{
    // Placing it round the points must not move the points back.
    const bool reporting = reportingMoves;
    // The previous flag is restored afterwards, so a quiet placement never switches reporting on
    // or off.
    reportingMoves = false;
    setBounds (bounds);
    setReference();
    reportingMoves = reporting;
}

void Selection::shrinkOnto (juce::Rectangle<int> bounds)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.addChangeListener (this);
    // This is a 200 ms move with no proxy, easing in and out at half speed. Reporting stays off
    // until `changeListenerCallback` sees it end.
    animator.animateComponent (this, bounds, 1.0f, 200, false, 0.5, 0.5);
}

void Selection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // The animator speaks for every animation: only the end of this one counts.
    if (animator.isAnimating (this))
        return;

    // The selection stops listening first, so later animations of other components do not call
    // back.
    animator.removeChangeListener (this);
    setReference();
    reportingMoves = true;
    setHandlesVisible (true);
    listener.selectionSettled();
}

// This fires after `moved` or `resized` has updated the offsets and the scale, but only once
// reporting has been turned on.
void Selection::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (reportingMoves)
        listener.selectionMoved();
}

// Everything is measured from these bounds from now on, so the scale starts again at 1.
void Selection::setReference()
{
    referenceBounds = getBounds();
    referenceInnerSize = { getWidth() - 2 * kBorder, getHeight() - 2 * kBorder };
    innerOrigin = { getX() + kBorder, getY() + kBorder };
    frameOrigin = { getX() + kFrame, getY() + kFrame };
    innerSize = referenceInnerSize;
    frameSize = { getWidth() - 2 * kFrame, getHeight() - 2 * kFrame };
    scale = { 1.0f, 1.0f };
}

void Selection::setHandlesVisible (bool visible)
{
    for (auto& h : handles)
        h->setVisible (visible);
}

void Selection::resized()
{
    innerSize = { getWidth() - 2 * kBorder, getHeight() - 2 * kBorder };
    frameSize = { getWidth() - 2 * kFrame, getHeight() - 2 * kFrame };
    // The scale is relative to the reference inner size. A reference inner width of 100 (bounds
    // 124, border 12) resized to bounds 224 gives an inner width of 200 and a scale of 2. A zero
    // reference keeps a scale of 1 instead of dividing by zero.
    scale.x = referenceInnerSize.x != 0 ? (float) innerSize.x / (float) referenceInnerSize.x : 1.0f;
    scale.y = referenceInnerSize.y != 0 ? (float) innerSize.y / (float) referenceInnerSize.y : 1.0f;

    const int w = getWidth(), h = getHeight(), half = kHandleSize / 2, far = kHandleSize;
    // The places follow the handle numbering: corners at 0, 2, 4 and 6, and edge midpoints at 1,
    // 3, 5 and 7.
    const juce::Point<int> places[8] = { { 0, 0 }, { w / 2 - half, 0 }, { w - far, 0 }, { w - far, h / 2 - half },
                                         { w - far, h - far }, { w / 2 - half, h - far }, { 0, h - far },
                                         { 0, h / 2 - half } };

    for (int i = 0; i < 8; ++i)
        handles[i]->setTopLeftPosition (places[i]);
}

// A move changes only the origins; the scale is left as it is.
void Selection::moved()
{
    innerOrigin = { getX() + kBorder, getY() + kBorder };
    frameOrigin = { getX() + kFrame, getY() + kFrame };
}

void Selection::paint (juce::Graphics& g)
{
    // A frame squeezed to nothing is not drawn.
    if (frameSize.x < 1 || frameSize.y < 1)
        return;

    const juce::Rectangle<int> frame (kFrame, kFrame, frameSize.x, frameSize.y);
    g.setColour (juce::Colour (0x1eec7811));
    g.fillRect (frame);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (frame, 1);
}

void Selection::handlePressed (ResizeHandle&)
{
    setHandlesVisible (false);
    // The handle's drag is computed from these bounds, which stay fixed until the next press.
    startBounds = getBounds();
}

void Selection::handleDragged (ResizeHandle& handle, juce::Point<int> d, bool aboutCentre)
{
    // The current bounds are passed too, so a near side pushed past the area keeps the far edge
    // where it is now.
    setBounds (ResizeHandle::resize (handle.getPosition(), startBounds, getBounds(), allowedArea, d.x, d.y, aboutCentre,
                                     kHandleLimits));
}

void Selection::handleReleased (const juce::MouseEvent& e)
{
    // A handle's release goes through the selection's own release path, so both restore the cursor
    // and report alike.
    mouseUp (e);
}

void Selection::mouseDown (const juce::MouseEvent&)
{
    // `false` brings the selection to the front without taking the keyboard focus.
    toFront (false);
    cursorKeeper.hide (*this);
    setHandlesVisible (false);
    startBounds = getBounds();
}

void Selection::mouseDrag (const juce::MouseEvent& e)
{
    const auto d = e.getOffsetFromDragStart();
    const auto& a = allowedArea;
    // The new top-left is clamped so that the whole start rectangle stays inside the allowed area.
    // The right-hand bound is the area's right minus the width.
    int nx = std::max (a.getX(), startBounds.getX() + d.x);
    nx = std::min (a.getRight() - startBounds.getWidth(), nx);
    int ny = std::max (a.getY(), startBounds.getY() + d.y);
    ny = std::min (a.getBottom() - startBounds.getHeight(), ny);

    // ALT keeps the value, ALT and SHIFT the time: the vertical view has time down.
    if (! e.mods.isAltDown())
        setTopLeftPosition (nx, ny);
    else if (! e.mods.isShiftDown())
        setTopLeftPosition (getX(), ny);
    else
        setTopLeftPosition (nx, getY());
}

// `still` means the pointer ended where it was pressed, within half a pixel. Only then do SHIFT,
// ALT or a double click count as a dismissal.
void Selection::mouseUp (const juce::MouseEvent& e)
{
    cursorKeeper.restore();
    setHandlesVisible (true);

    const bool still = juce::roundToInt (e.getDistanceFromDragStart()) == 0;
    listener.selectionReleased (still && (e.mods.isShiftDown() || e.mods.isAltDown() || e.getNumberOfClicks() > 1));
}

}   // namespace wobblor
