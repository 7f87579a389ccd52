#include "WaveControl.h"
#include "PointParameter.h"
#include "../AudioEditorBase.h"
#include "../../dsp/ScopeTraceSet.h"
#include "../../events/Event.h"
#include "../../events/EventIds.h"

namespace
{
const juce::String pointsPerWave = juce::String (kPointsPerWave) + " points per wave.";
} // namespace

WaveControl::WaveControl (AudioEditorBase* e, WaveEditorState& s, juce::uint32 colour, ScopeTraceSet* t)
    : AudioControl (e, s.firstPointParameter), state (s), traces (t), waveColour (colour)
{
    if (traces != nullptr)
        zoomIndex = (*traces)[0].zoom.index;

    editor->addTimerSlave (this);
    setSize (geometry.valueLength, geometry.timeLength);
    subscribe (kEventProgramLoaded);
    subscribe (kEventAudioReleased);
    subscribe (kEventAudioPrepared);

    // Cursor keys move the wave; a click takes the keyboard focus for them.
    setWantsKeyboardFocus (true);
}

WaveControl::~WaveControl()
{
    clearSelection();
    cursorKeeper.restore();
}

void WaveControl::addToEditor (int visibleWaveIndex)
{
    editor->addControl (visibleWaveIndex, this);

    for (int i = 0; i < PointParameter::kCount; ++i)
        editor->addControl (state.firstPointParameter + i, this);

    if (zoomIndex >= 0)
        editor->addControl (zoomIndex, this);
}

WavePainter::Scene WaveControl::makeScene() const
{
    WavePainter::Scene s;
    s.geometry = geometry;
    s.table = state.displayTables[shownWave];
    s.points = &state.rows[shownWave];
    s.traces = traces;
    s.scopeZoom = scopeZoom;
    s.inputShown = state.oscInputShown != 0;
    s.outputShown = state.oscOutputShown != 0;
    s.leftShown = state.oscLeftShown != 0;
    s.rightShown = state.oscRightShown != 0;
    s.waveColour = waveColour;
    s.dimmed = dimmed;
    s.showWave = showWave;
    s.editable = editable;
    s.triplet = state.showTriplets != 0 && ! fixedGrid;
    s.hoveredPoint = hoveredPoint;
    s.dragging = dragging;
    s.stepPreview = stepPreview;
    s.stepX0 = stepX0;
    s.stepX1 = stepX1;
    s.stepY = stepY;
    s.readout = readout;
    s.readoutX = readoutX;
    s.readoutY = readoutY;
    s.play = playPosition.get();
    return s;
}

//==============================================================================
int WaveControl::parameterOf (int wave, int slot, int field) const noexcept
{
    return PointParameter::indexOf (state.firstPointParameter, wave, slot, field);
}

void WaveControl::setX (int wave, int slot, int x)
{
    if (! isPinned (slot) && state.rows[wave].x[slot] != x)
        setParameterStep (parameterOf (wave, slot, PointParameter::kX), x);
}

void WaveControl::setY (int wave, int slot, float y)
{
    if (state.rows[wave].y[slot] != y)
        setParameterValue (parameterOf (wave, slot, PointParameter::kY), y);
}

void WaveControl::setType (int wave, int slot, int type)
{
    if (! isPinned (slot) && state.rows[wave].type[slot] != type)
        setParameterStep (parameterOf (wave, slot, PointParameter::kType), type);
}

void WaveControl::setPoint (int wave, int slot, int x, float y, int type)
{
    setX (wave, slot, x);
    setY (wave, slot, y);
    setType (wave, slot, type);
}

void WaveControl::applyRow (int wave, const WavePoints& target)
{
    for (int slot = 0; slot < kPointsPerWave; ++slot)
        setPoint (wave, slot, target.x[slot], target.y[slot], target.type[slot]);
}

//==============================================================================
bool WaveControl::applyModifier (WaveModifier m)
{
    const int w = shownWave;
    WavePoints target = state.rows[w];

    switch (m)
    {
        case DeletePoints:      WaveEdits::deleteAll (target); break;
        case TimeEarlier:       WaveEdits::rotate (target, -512); break;
        case TimeEarlierFine:   WaveEdits::rotate (target, -32); break;
        case TimeLater:         WaveEdits::rotate (target, 512); break;
        case TimeLaterFine:     WaveEdits::rotate (target, 32); break;
        case ShapeSine:         WaveEdits::applyShape (target, WaveEdits::Shape::sine); break;
        case ShapeTriangle:     WaveEdits::applyShape (target, WaveEdits::Shape::triangle); break;
        // Value moves act on selected points only; without a selection nothing moves.
        case ValueUp: case ValueUpFine: case ValueDown: case ValueDownFine: break;
        // Randomize, undo and redo belong to the edit history.
        case Randomize: case Undo: case Redo:
        default:                return false;
    }

    if (m > TimeLaterFine)
        clearSelection();

    commitHistory (w);
    applyRow (w, target);
    commitHistory (w);
    return true;
}

void WaveControl::toggleStepsDrawing (bool fromMenu)
{
    state.stepsDrawing = state.stepsDrawing != 0 ? 0 : 1;
    postAction (state.stepsDrawing != 0 ? kEventStepsDrawingOn : kEventStepsDrawingOff);

    if (fromMenu && state.stepsDrawing == 0 && stepPreview)
    {
        stepPreview = false;
        repaint();
    }
}

void WaveControl::toggleSnap()
{
    state.snapToGrid = state.snapToGrid != 0 ? 0 : 1;
    postAction (state.snapToGrid != 0 ? kEventSnapOn : kEventSnapOff);
}

//==============================================================================
void WaveControl::respond (const Event& event)
{
    switch (event.id)
    {
        case kEventProgramLoaded:   clearSelection(); break;
        case kEventAudioReleased:   dimmed = true; repaint(); break;
        case kEventAudioPrepared:   dimmed = false; repaint(); break;
        default:                    break;
    }
}

void WaveControl::parameterStepChanged (int index, int step)
{
    if (PointParameter p; PointParameter::fromIndex (state.firstPointParameter, index, p))
    {
        auto& row = state.rows[p.wave];

        if (p.field == PointParameter::kX)
        {
            const int x = juce::jlimit (0, WaveGeometry::kMaxX, step);

            if (row.x[p.slot] == x)
                return;

            row.x[p.slot] = x;
        }
        else if (p.field == PointParameter::kType)
        {
            if (row.type[p.slot] == step)
                return;

            row.type[p.slot] = step;
        }
        else
        {
            return;
        }

        if (p.wave == shownWave)
            repaint();

        return;
    }

    // The visible-wave parameter.
    const int wave = juce::jlimit (0, kNumWaves - 1, step);

    if (wave == shownWave)
        return;

    clearSelection();
    shownWave = wave;
    repaint();
}

void WaveControl::parameterValueChanged (int index, float value)
{
    if (PointParameter p; PointParameter::fromIndex (state.firstPointParameter, index, p))
    {
        auto& y = state.rows[p.wave].y[p.slot];

        if (p.field != PointParameter::kY || y == value)
            return;

        y = value;

        if (p.wave == shownWave)
            repaint();
    }
    else if (index == zoomIndex)
    {
        scopeZoom = value;
        repaint();
    }
}

void WaveControl::tick()
{
    const bool scopeShown = traces != nullptr && (state.oscInputShown || state.oscOutputShown)
                         && (state.oscLeftShown || state.oscRightShown);
    bool tableRefreshed = false;

    if (showWave)
        if (auto* flag = state.displayUpdated[shownWave])
            tableRefreshed = flag->exchange (0, std::memory_order_acquire) != 0;

    if (scopeShown || tableRefreshed || (playPosition.get().active && editable))
        repaint();
}

//==============================================================================
void WaveControl::resized()
{
    geometry.timeLength = vertical ? getHeight() : getWidth();
    geometry.valueLength = vertical ? getWidth() : getHeight();

    // A trace covers the time axis column by column; a new length restarts it.
    if (traces != nullptr)
        for (auto& trace : traces->traces)
            if (trace->getRequestedColumns() != geometry.timeExtent())
                trace->setColumns (geometry.timeExtent());

    repaint();
}

void WaveControl::visibilityChanged()
{
    if (! isVisible())
        clearSelection();
}

void WaveControl::paint (juce::Graphics& g)
{
    WavePainter::paint (g, makeScene());
}

//==============================================================================
void WaveControl::mouseEnter (const juce::MouseEvent&)
{
    if (editable)
        postMessage ("Click the Quillmark logo for help on wave editing.");
}

void WaveControl::mouseExit (const juce::MouseEvent&)
{
    if (editable)
        postMessage ({});

    if (! dragging && hoveredPoint != -1)
    {
        hoveredPoint = -1;
        repaint();
    }

    if (stepPreview)
    {
        stepPreview = false;
        repaint();
    }
}

void WaveControl::mouseMove (const juce::MouseEvent& e)
{
    if (dragging)
        dragPoint (e);
    else
        hover (e);
}

void WaveControl::mouseDrag (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void WaveControl::mouseDown (const juce::MouseEvent& e)
{
    if (! showWave || ! editable)
        return;

    grabKeyboardFocus();
    previousClickLeft = thisClickLeft;
    thisClickLeft = e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown();

    if (e.mods.isRightButtonDown())
        rightClick (e);
    else if (thisClickLeft)
        leftClick (e);
}

void WaveControl::mouseUp (const juce::MouseEvent&)
{
    if (showWave && editable && dragging)
        endDrag();
}

void WaveControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! showWave || ! editable || hasSelection() || ! (thisClickLeft && previousClickLeft))
        return;

    // Only a point the first click grabbed: a double click that created one keeps it.
    const int h = WaveEdits::hitTest (state.rows[shownWave], geometry, timeOf (e), valueOf (e));

    if (h < 0 || isPinned (h) || dragMode != 2)
        return;

    commitHistory (shownWave);
    setType (shownWave, h, 0);
    dragging = false;
    commitHistory (shownWave);
}

bool WaveControl::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::backspaceKey || key == juce::KeyPress::deleteKey)
    {
        if (hasSelection())
            applyModifier (DeletePoints);

        return true;
    }

    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)        applyModifier (fine ? TimeEarlierFine : TimeEarlier);
    else if (code == juce::KeyPress::upKey)     applyModifier (fine ? ValueUpFine : ValueUp);
    else if (code == juce::KeyPress::rightKey)  applyModifier (fine ? TimeLaterFine : TimeLater);
    else if (code == juce::KeyPress::downKey)   applyModifier (fine ? ValueDownFine : ValueDown);

    // Not consumed: the parents hear the cursor keys too.
    return false;
}

//==============================================================================
void WaveControl::rightClick (const juce::MouseEvent& e)
{
    const int h = WaveEdits::hitTest (state.rows[shownWave], geometry, timeOf (e), valueOf (e));

    // On empty space the editing menu opens; it has nothing to offer yet.
    if (h < 0 || isPinned (h))
        return;

    commitHistory (shownWave);
    setType (shownWave, h, state.rows[shownWave].type[h] % 3 + 1);
    commitHistory (shownWave);
}

void WaveControl::leftClick (const juce::MouseEvent& e)
{
    if (dragging || e.getNumberOfClicks() > 1)
        return;

    commitHistory (shownWave);
    dragMode = 0;
    dragWave = shownWave;

    const int t = timeOf (e), v = valueOf (e);
    const int h = WaveEdits::hitTest (state.rows[dragWave], geometry, t, v);

    // SHIFT or ALT on empty space starts a rubber band instead.
    if ((h < 0 && e.mods.isShiftDown()) || e.mods.isAltDown())
    {
        clearSelection();
        return;
    }

    if (h >= 0)
    {
        hoveredPoint = h;
        dragging = true;
        dragMode = 2;
        startDrag (e);
        repaint();
    }
    else if (hasSelection())
    {
        clearSelection();
    }
    else if (state.stepsDrawing != 0)
    {
        drawStep (dragWave, t, v);
    }
    else if (t >= geometry.timeMargin && t < geometry.timeLength - geometry.timeMargin)
    {
        if (createPoint (t, v, e.mods.isCtrlDown() ? 3 : 1))
        {
            dragMode = 1;
            startDrag (e);
        }
    }
}

bool WaveControl::createPoint (int time, int value, int type)
{
    const int slot = WaveEdits::firstFreeSlot (state.rows[dragWave]);

    if (slot < 0)
    {
        postMessage ("Unable to create new point. Maximum number of points has been reached. You can create up to "
                     + pointsPerWave);
        return false;
    }

    dragging = true;
    hoveredPoint = slot;
    setX (dragWave, slot, geometry.xOfTimePixel (time));
    setY (dragWave, slot, geometry.valueOfValuePixel (value));
    setType (dragWave, slot, type);
    return true;
}

void WaveControl::hover (const juce::MouseEvent& e)
{
    // The buttons as they are now: a press may have happened outside the window.
    const auto live = Pointer::get().getLiveModifiers();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
        live.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);

    if (e.mods.isShiftDown())
        return;

    dragWave = shownWave;
    const int t = timeOf (e), v = valueOf (e);
    int h = WaveEdits::hitTest (state.rows[shownWave], geometry, t, v);
    const bool leftDown = live.isLeftButtonDown();
    const auto& geo = geometry;

    if (state.stepsDrawing != 0 && (h < 0 || leftDown))
    {
        if (t < geo.timeMargin || t > geo.timeLength - geo.timeMargin - 1 || v < geo.valueMargin
            || v > geo.valueLength - geo.valueMargin)
        {
            stepPreview = false;
            h = -1;
        }
        else
        {
            setStepPreview (t, v);

            // Dragging with the button down draws one step after the other.
            if (leftDown && h < 0)
                drawStep (shownWave, t, v);
            else
                h = -1;
        }

        hoveredPoint = h;
    }
    else
    {
        if (h == hoveredPoint && shownWave == lastHoverWave)
            return;

        hoveredPoint = h;
        stepPreview = false;
    }

    lastHoverWave = shownWave;
    repaint();
}

void WaveControl::setStepPreview (int time, int value)
{
    const auto g = grid();
    const float width = (float) geometry.timeExtent() / (float) g.stepColumns;
    const float height = (float) geometry.valueExtent() / (float) g.valueRows;
    const float column = std::floor ((float) (time - geometry.timeMargin) / width);
    const float row = std::floor ((float) (value - geometry.valueMargin) / height + 0.5f);

    stepX0 = (float) geometry.timeMargin + column * width;
    stepX1 = stepX0 + width;
    stepY = (float) geometry.valueMargin + row * height - 0.5f;
    stepPreview = true;
}

void WaveControl::drawStep (int wave, int time, int value)
{
    hoveredPoint = -1;
    const auto& geo = geometry;

    if (time < geo.timeMargin || time > geo.timeLength - geo.timeMargin || value < geo.valueMargin
        || value > geo.valueLength - geo.valueMargin)
        return;

    commitHistory (wave);

    const auto g = grid();
    const auto cell = WaveEdits::stepCell (geo, time, g);
    const auto* table = state.displayTables[wave];

    // The curve just outside the cell, as a point's value.
    auto curveAt = [table] (int x)
    {
        const float t = table != nullptr ? table[x].load (std::memory_order_relaxed) : 0.0f;
        return juce::jlimit (0.0f, 1.0f, t * 0.5f + 0.5f);
    };

    WavePoints target = state.rows[wave];
    const bool drawn = WaveEdits::drawStep (target, cell, WaveEdits::stepLevel (geo, value, g), curveAt (cell.before),
                                            curveAt (cell.after));
    applyRow (wave, target);
    commitHistory (wave);

    if (! drawn)
        postMessage ("Unable to create new points. Maximum number of points has been reached. You can create up to "
                     + pointsPerWave);
}

//==============================================================================
void WaveControl::gestures (bool begin)
{
    for (int field : { PointParameter::kX, PointParameter::kY, PointParameter::kType })
    {
        const int index = parameterOf (dragWave, hoveredPoint, field);

        if (begin)
            beginGesture (index);
        else
            endGesture (index);
    }
}

void WaveControl::startDrag (const juce::MouseEvent& e)
{
    if (dragging)
        gestures (true);

    // Where the system's pointer is against where the view saw the press: the pointer is
    // put back onto the point by the same offset.
    screenOffset = Pointer::get().getScreenPosition() - localPointToGlobal (e.getPosition());
    skipCounter = 0;
    cursorKeeper.hide (*this);
    lastTime = timeOf (e);
    lastValue = valueOf (e);
}

void WaveControl::movePointerTo (int time, int value)
{
    Pointer::get().setScreenPosition (localPointToGlobal (componentPoint (time, value)) + screenOffset);
}

void WaveControl::movePointerToPoint()
{
    const auto& row = state.rows[dragWave];
    movePointerTo ((int) geometry.timePixelOf (row.x[hoveredPoint]), (int) geometry.valuePixelOf (row.y[hoveredPoint]));
}

void WaveControl::dragPoint (const juce::MouseEvent& e)
{
    // After a jump the pointer is still beyond the neighbour: a few moves go by before it
    // is put onto the point.
    if (skipCounter > 0)
    {
        if (skipCounter == 1)
            movePointerToPoint();

        --skipCounter;
        return;
    }

    const auto& geo = geometry;
    const int w = dragWave, s = hoveredPoint;
    const int mouseTime = timeOf (e), mouseValue = valueOf (e);
    const int t = juce::jlimit (geo.timeMargin - WaveEdits::kJumpDistance,
                                geo.timeLength - geo.timeMargin + WaveEdits::kJumpDistance, mouseTime);
    const int lowest = geo.valueMargin - 1, highest = geo.valueLength - geo.valueMargin + 1;
    const int v = juce::jlimit (lowest, highest, mouseValue);

    if (v != mouseValue || t != mouseTime)
        movePointerTo (t, v);

    const bool snap = e.mods.isShiftDown() != (state.snapToGrid != 0);
    const auto g = grid();

    if (t != lastTime && ! isPinned (s))
    {
        const auto move = WaveEdits::moveInTime (state.rows[w], geo, s, t, snap, g);

        if (move.jumped)
            skipCounter = kSkippedMoves;

        setX (w, s, move.x);
    }

    if (v != lastValue)
        setY (w, s, WaveEdits::valueAt (geo, v, snap, g));

    readout = true;
    readoutX = (float) state.rows[w].x[s] / (float) WaveGeometry::kCycle;
    readoutY = state.rows[w].y[s];
    postMessage (nameText + " : " + (valueFormatter ? valueFormatter (readoutY) : juce::String (readoutY, 3)) + "\ny: "
                 + juce::String (readoutX, 3));

    lastTime = mouseTime;
    lastValue = mouseValue;
    repaint();
}

void WaveControl::endDrag()
{
    gestures (false);
    cursorKeeper.restore();
    commitHistory (dragWave);
    movePointerToPoint();
    readout = false;
    repaint();
    postMessage ({});
    dragging = false;
}
