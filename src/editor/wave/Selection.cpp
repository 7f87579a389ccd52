#include "Selection.h"
#include "WaveControl.h"

Selection::Selection (ControlEditor* e, WaveControl* v, juce::Rectangle<int> area)
    : Control (e), view (v), allowedArea (area)
{
    for (int i = 0; i < 8; ++i)
    {
        handles[i] = std::make_unique<ResizeHandle> (e, this, &cursorKeeper, kMarkSize, kHandleSize, i);
        addChildComponent (*handles[i]);
    }

    setTip ("Click and drag the mouse to move or scale the current selection. Hold ALT to modify vertical values only.");
}

Selection::~Selection()
{
    detachComponentListener();
    cursorKeeper.restore();
}

void Selection::setComponentListener (std::unique_ptr<juce::ComponentListener> l)
{
    detachComponentListener();
    componentListener = std::move (l);
    attachComponentListener();
}

void Selection::detachComponentListener()
{
    if (componentListener != nullptr)
        removeComponentListener (componentListener.get());
}

void Selection::attachComponentListener()
{
    if (componentListener != nullptr)
        addComponentListener (componentListener.get());
}

void Selection::setAnimationListener (std::unique_ptr<juce::ChangeListener> l)
{
    animationListener = std::move (l);
}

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
    scale.x = referenceInnerSize.x != 0 ? (float) innerSize.x / (float) referenceInnerSize.x : 1.0f;
    scale.y = referenceInnerSize.y != 0 ? (float) innerSize.y / (float) referenceInnerSize.y : 1.0f;

    const int w = getWidth(), h = getHeight(), half = kHandleSize / 2, far = kHandleSize;
    const juce::Point<int> places[8] = { { 0, 0 }, { w / 2 - half, 0 }, { w - far, 0 }, { w - far, h / 2 - half },
                                         { w - far, h - far }, { w / 2 - half, h - far }, { 0, h - far },
                                         { 0, h / 2 - half } };

    for (int i = 0; i < 8; ++i)
        handles[i]->setTopLeftPosition (places[i]);
}

void Selection::moved()
{
    innerOrigin = { getX() + kBorder, getY() + kBorder };
    frameOrigin = { getX() + kFrame, getY() + kFrame };
}

void Selection::paint (juce::Graphics& g)
{
    if (frameSize.x < 1 || frameSize.y < 1)
        return;

    const juce::Rectangle<int> frame (kFrame, kFrame, frameSize.x, frameSize.y);
    g.setColour (juce::Colour (0x1eec7811));
    g.fillRect (frame);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (frame, 1);
}

void Selection::mouseDown (const juce::MouseEvent&)
{
    toFront (false);
    cursorKeeper.hide (*this);
    setHandlesVisible (false);
    startBounds = getBounds();
}

void Selection::mouseDrag (const juce::MouseEvent& e)
{
    const auto d = e.getOffsetFromDragStart();
    const auto& a = allowedArea;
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

void Selection::mouseUp (const juce::MouseEvent& e)
{
    cursorKeeper.restore();
    setHandlesVisible (true);

    const bool still = juce::roundToInt (e.getDistanceFromDragStart()) == 0;
    auto* v = view;

    if (still && (e.mods.isShiftDown() || e.mods.isAltDown() || e.getNumberOfClicks() > 1))
        v->clearSelection();   // deletes this selection

    v->commitHistory (v->getShownWave());
}
