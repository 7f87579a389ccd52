/*
 * An editor view for point-defined waves. Each wave has kPointsPerWave slots whose x, y and type
 * are host parameters. Edits build a changed copy of a row with WaveEdits and push its differing
 * fields through setParameterStep and setParameterValue in applyRow. The rows in state change when
 * those values come back through parameterStepChanged and parameterValueChanged, which then
 * repaint. Most edits call commitHistory before and after so undo and redo can restore whole rows.
 * Mouse handling covers hover, dragging a point with the pointer held on it, creating points, step
 * drawing, rubber-band and handle selections, and a right-click menu, while tick polls the scope
 * traces and display tables.
 */
#include "WaveControl.h"
#include "PointParameter.h"
#include "../AudioEditorBase.h"
#include "../../dsp/ScopeTraceSet.h"
#include "../../events/Event.h"
#include "../../events/EventIds.h"

namespace
{
// Built once for the messages shown when no free slot is left.
const juce::String pointsPerWave = juce::String (kPointsPerWave) + " points per wave.";
} // namespace

WaveControl::WaveControl (AudioEditorBase* e, WaveEditorState& s, juce::uint32 colour, ScopeTraceSet* t)
    : AudioControl (e, s.firstPointParameter), state (s), traces (t), waveColour (colour)
{
    if (traces != nullptr)
        zoomIndex = (*traces)[0].zoom.index;

    editor->addTimerSlave (this);
    // Width takes the value length and height the time length, which is the vertical layout.
    // resized then recomputes both lengths from the real orientation.
    setSize (geometry.valueLength, geometry.timeLength);
    subscribe (kEventProgramLoaded);
    subscribe (kEventAudioReleased);
    subscribe (kEventAudioPrepared);

    // Cursor keys move the wave; a click takes the keyboard focus for them.
    setWantsKeyboardFocus (true);
}

WaveControl::~WaveControl()
{
    // The selection is cleared first so that the animator drops its listener and animation before
    // this view goes. The cursor is restored in case a drag hid it.
    clearSelection();
    cursorKeeper.restore();
}

void WaveControl::addToEditor (int visibleWaveIndex)
{
    // Registers under the visible-wave index, the kCount point parameters starting at
    // firstPointParameter, and the zoom index when one exists, so every change to them reaches
    // this view.
    editor->addControl (visibleWaveIndex, this);

    for (int i = 0; i < PointParameter::kCount; ++i)
        editor->addControl (state.firstPointParameter + i, this);

    if (zoomIndex >= 0)
        editor->addControl (zoomIndex, this);
}

WavePainter::Scene WaveControl::makeScene() const
{
    // Gathers everything the painter draws. The points and scope pointers refer to live state and
    // the traces' taken copy, so the scene is only good for the paint that uses it. Triplets show
    // only when the grid is not fixed.
    WavePainter::Scene s;
    s.geometry = geometry;
    s.table = state.displayTables[shownWave];
    s.points = &state.rows[shownWave];
    s.scope = traces != nullptr ? &traces->takenSnapshot() : nullptr;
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
    // Maps a wave, slot and field to a host parameter index; fromIndex does the reverse.
    return PointParameter::indexOf (state.firstPointParameter, wave, slot, field);
}

void WaveControl::setX (int wave, int slot, int x)
{
    // Pinned slots never change x or type, though their y can still move. Unchanged values post
    // nothing, so the host sees no empty edits.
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
    // Writes x, then y, then type.
    setX (wave, slot, x);
    setY (wave, slot, y);
    setType (wave, slot, type);
}

void WaveControl::applyRow (int wave, const WavePoints& target)
{
    // Each change its own gesture, so that hosts record it as one edit.
    for (int slot = 0; slot < kPointsPerWave; ++slot)
    {
        const auto& row = state.rows[wave];
        // The array is indexed by the field constants, so its order must match kX, kY and kType.
        const bool fields[] = { ! isPinned (slot) && row.x[slot] != target.x[slot], row.y[slot] != target.y[slot],
                                ! isPinned (slot) && row.type[slot] != target.type[slot] };

        for (int f : { PointParameter::kX, PointParameter::kY, PointParameter::kType })
            if (fields[f])
                beginGesture (parameterOf (wave, slot, f));

        setPoint (wave, slot, target.x[slot], target.y[slot], target.type[slot]);

        for (int f : { PointParameter::kX, PointParameter::kY, PointParameter::kType })
            if (fields[f])
                endGesture (parameterOf (wave, slot, f));
    }
}

//==============================================================================
bool WaveControl::applyModifier (WaveModifier m)
{
    const int w = shownWave;
    WavePoints target = state.rows[w];
    // Modifiers in neither these shape ranges nor the span from DeletePoints to Redo return false
    // untouched. An accepted one returns true even when it changes nothing.
    const bool shape = (m >= 9 && m <= 15) || (m >= 17 && m <= 24);

    if (! shape && (m < DeletePoints || m > Redo))
        return false;

    // Which modifiers keep the selection depends on the enum order up to TimeLaterFine. All others
    // drop it before editing.
    const bool keepsSelection = m <= TimeLaterFine || m == Undo || m == Redo;

    if (! keepsSelection)
        clearSelection();

    // Records the row as it was before the edit. The commit after the switch records the result,
    // and Undo and Redo skip that second commit because they move through the history themselves.
    commitHistory (w);

    const std::vector<int> none;
    const auto& selected = selection != nullptr ? selection->slots : none;
    // One press changes a value by coarse, about 0.0476, or fine, about 0.00596.
    constexpr float coarse = 1.0f - 1.0f / 1.05f, fine = 1.0f - 1.0f / 1.006f;

    switch (m)
    {
        case DeletePoints:
            if (hasSelection())
            {
                // Only the selected slots go, and the selection with them because its points no
                // longer exist. Without a selection every point is deleted.
                WaveEdits::deleteSlots (target, selected);
                applyRow (w, target);
                clearSelection();
            }
            else
            {
                WaveEdits::deleteAll (target);
                applyRow (w, target);
            }
            break;

        case ValueUp: case ValueUpFine: case ValueDown: case ValueDownFine:
        {
            const float delta = m == ValueUp ? coarse : m == ValueUpFine ? fine : m == ValueDown ? -coarse : -fine;

            // The row is written and the selection box refitted only when some value actually
            // moved.
            if (WaveEdits::moveValues (target, selected, delta))
            {
                applyRow (w, target);
                updateSelectionGeometry (true);
            }
            break;
        }

        case TimeEarlier: case TimeEarlierFine: case TimeLater: case TimeLaterFine:
        {
            // A coarse press moves 512 x units and a fine one 32. Without a selection the whole
            // wave rotates in time.
            const int step = m == TimeEarlier || m == TimeLater ? 512 : 32;
            const int delta = m == TimeEarlier || m == TimeEarlierFine ? -step : step;

            if (! hasSelection())
            {
                WaveEdits::rotate (target, delta);
                applyRow (w, target);
            }
            else if (WaveEdits::moveTimes (target, selected, delta))
            {
                applyRow (w, target);
                updateSelectionGeometry (true);
            }
            break;
        }

        case Randomize:
            // Random values run from 0 to 32767, and they are snapped to the grid when snapping is
            // on.
            WaveEdits::randomize (target, [this] { return random.nextInt (32768); }, state.snapToGrid != 0, grid());
            applyRow (w, target);
            postMessage ("Randomized existing points.");
            break;

        case Undo:  undo (w); break;
        case Redo:  redo (w); break;

        case ShapeSine: case ShapeTriangle:
        default:
            // Every remaining accepted modifier is a shape, applied to the whole row.
            WaveEdits::applyShape (target, m);
            applyRow (w, target);
            break;
    }

    if (m != Undo && m != Redo)
        commitHistory (w);

    return true;
}

//==============================================================================
void WaveControl::commitHistory (int wave)
{
    state.history (wave).commit (state.rows[wave]);
}

void WaveControl::undo (int wave)
{
    // A null snapshot means there is nothing to undo or redo; only the message is shown and the
    // row stays as it is.
    restoreSnapshot (wave, state.history (wave).undo (state.rows[wave]), "There is no edit to undo.");
}

void WaveControl::redo (int wave)
{
    restoreSnapshot (wave, state.history (wave).redo(), "There is no edit to redo.");
}

void WaveControl::restoreSnapshot (int wave, const WavePoints* snapshot, const char* noneText)
{
    if (snapshot == nullptr)
    {
        postMessage (noneText);
        return;
    }

    // A copy: applying the row runs the parameter hooks, which may change the history
    // that holds the snapshot.
    const WavePoints target = *snapshot;
    applyRow (wave, target);
    clearSelection();
}

void WaveControl::copy (int wave)
{
    // The clipboard lives in the shared state, and the flag lets paste know it holds a row.
    state.clipboard = state.rows[wave];
    state.clipboardFilled = 1;
    postMessage ("Copied waveform to buffer.");
}

void WaveControl::paste (int wave)
{
    if (state.clipboardFilled == 0)
    {
        postMessage ("There is no copied waveform to paste from buffer.");
        return;
    }

    clearSelection();
    const WavePoints target = state.clipboard;
    applyRow (wave, target);
    postMessage ("Pasted waveform from buffer.");
}

//==============================================================================
WaveControlPopup::Facts WaveControl::menuFacts() const
{
    // The menu uses these to enable or tick items: the point count, step drawing, triplets, a
    // filled clipboard and the fixed grid.
    return { WaveEdits::countPoints (state.rows[shownWave]), state.stepsDrawing != 0, state.showTriplets != 0,
             state.clipboardFilled != 0, fixedGrid };
}

void WaveControl::performMenuItem (int id)
{
    const int w = shownWave;

    switch (id)
    {
        case WaveControlPopup::selectAll:     selectAll (w); break;
        case WaveControlPopup::stepsDrawing:  toggleStepsDrawing (true); break;
        // Flip and paste are wrapped in commits so each is one undoable step. Select-all and the
        // toggles change no points and record nothing.
        case WaveControlPopup::flipChannels:  commitHistory (w); flipValues (w); commitHistory (w); break;
        case WaveControlPopup::showTriplets:  state.showTriplets = state.showTriplets != 0 ? 0 : 1; repaint(); break;
        case WaveControlPopup::copy:          copy (w); break;
        case WaveControlPopup::paste:         commitHistory (w); paste (w); commitHistory (w); break;
        default:                              break;
    }
}

//==============================================================================
// Moves the points whenever the selection component moves or is resized.
class WaveControl::SelectionListener : public juce::ComponentListener
{
public:
    explicit SelectionListener (WaveControl& v) : view (v) {}
    // Fires when the user drags or resizes the selection. updateSelectionGeometry detaches it
    // while placing the component itself.
    void componentMovedOrResized (juce::Component&, bool, bool) override { view.followSelection(); }

private:
    WaveControl& view;
};

// Makes the rubber band a selection once it has shrunk onto its points.
class WaveControl::AnimationListener : public juce::ChangeListener
{
public:
    AnimationListener (WaveControl& v, Selection& s) : view (v), selection (s) {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // The animator broadcasts for any change, so the band completes only once this selection
        // is no longer animating.
        if (! juce::Desktop::getInstance().getAnimator().isAnimating (&selection))
            view.completeRubberBand();
    }

private:
    WaveControl& view;
    Selection& selection;
};

juce::Point<int> WaveControl::screenPositionOf (int wave, int slot) const noexcept
{
    const auto& row = state.rows[wave];
    // The point's row values are turned into pixels along the time and value axes before being
    // made a component position.
    return componentPoint ((int) geometry.timePixelOf (row.x[slot]), (int) geometry.valuePixelOf (row.y[slot]));
}

juce::Rectangle<int> WaveControl::allowedSelectionArea() const noexcept
{
    // Within the margins, minus the selection border on each side; vertical swaps the axes, and
    // the time axis loses one more pixel.
    const int e = geometry.valueMargin - Selection::kBorder, f = geometry.timeMargin - Selection::kBorder;
    return vertical ? juce::Rectangle<int> (e, f, getWidth() - 2 * e, getHeight() - 2 * f - 1)
                    : juce::Rectangle<int> (f, e, getWidth() - 2 * f - 1, getHeight() - 2 * e);
}

std::unique_ptr<Selection> WaveControl::makeSelection()
{
    return std::make_unique<Selection> (editor, this, allowedSelectionArea());
}

void WaveControl::clearSelection()
{
    // rubberBand is reset even when there is no selection.
    rubberBand = false;

    if (selection == nullptr)
        return;

    // The animator listener is removed and the animation cancelled before the component is removed
    // and destroyed, so the animator keeps no pointer to a deleted selection.
    if (auto* l = selection->getAnimationListener())
        juce::Desktop::getInstance().getAnimator().removeChangeListener (l);

    juce::Desktop::getInstance().getAnimator().cancelAnimation (selection.get(), false);
    selection->detachComponentListener();
    removeChildComponent (selection.get());
    selection.reset();
}

void WaveControl::selectAll (int wave)
{
    // Nothing is selected while the wave is hidden.
    if (! showWave)
        return;

    clearSelection();
    std::vector<int> slots;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (state.rows[wave].type[s] > 0)
            slots.push_back (s);

    // A selection needs at least two points, counting slots with a type above zero. With fewer,
    // the earlier clear simply leaves no selection.
    if (slots.size() < 2)
        return;

    selection = makeSelection();
    selection->slots = std::move (slots);
    selection->setComponentListener (std::make_unique<SelectionListener> (*this));
    selection->setHandlesVisible (true);
    addAndMakeVisible (*selection);
    updateSelectionGeometry (true);
}

void WaveControl::flipValues (int wave)
{
    WavePoints target = state.rows[wave];
    WaveEdits::flipValues (target, selection != nullptr ? selection->slots : std::vector<int> {});
    applyRow (wave, target);

    // Offsets are refreshed while the selection frame stays where the user put it.
    if (hasSelection())
        updateSelectionGeometry (false);
}

juce::Rectangle<int> WaveControl::selectedBox() const noexcept
{
    const int w = shownWave;
    // The caller must make sure a selection with at least one slot exists, since front() is read.
    // The result is the screen bounding box of the selected points.
    auto lo = screenPositionOf (w, selection->slots.front()), hi = lo;

    for (int s : selection->slots)
    {
        const auto p = screenPositionOf (w, s);
        lo = { std::min (lo.x, p.x), std::min (lo.y, p.y) };
        hi = { std::max (hi.x, p.x), std::max (hi.y, p.y) };
    }

    return { lo, hi };
}

void WaveControl::updateSelectionGeometry (bool moveComponent)
{
    if (selection == nullptr || selection->slots.empty())
        return;

    const int w = shownWave;
    const auto box = selectedBox();

    for (int s : selection->slots)
    {
        const auto p = screenPositionOf (w, s);
        // Each point's offset from the box corner lets followSelection scale it. For example, a
        // point at x 130 in a box at x 100 has offset 30, and if the frame is stretched to twice
        // the width the point lands 60 past the new origin.
        state.selectionOffsetX[w][s] = p.x - box.getX();
        state.selectionOffsetY[w][s] = p.y - box.getY();
    }

    if (moveComponent)
    {
        // Placing the component must not move the points back.
        selection->detachComponentListener();
        // The frame surrounds the points with a border on every side.
        selection->setBounds (box.expanded (Selection::kBorder));
        selection->setReference();
        selection->attachComponentListener();
    }
}

void WaveControl::followSelection()
{
    if (selection == nullptr)
        return;

    const int w = shownWave;
    const auto origin = selection->getInnerOrigin();
    const auto scale = selection->getScale();
    std::vector<WaveEdits::Placement> placements;

    for (int s : selection->slots)
    {
        const juce::Point<int> p ((int) ((float) state.selectionOffsetX[w][s] * scale.x) + origin.x,
                                  (int) ((float) state.selectionOffsetY[w][s] * scale.y) + origin.y);
        // Each placement carries the slot with its time and value pixel, swapped for a vertical
        // view.
        placements.push_back ({ s, vertical ? p.y : p.x, vertical ? p.x : p.y });
    }

    WavePoints target = state.rows[w];
    WaveEdits::placeSelected (target, geometry, std::move (placements));
    applyRow (w, target);
}

void WaveControl::startRubberBand (const juce::MouseEvent& e)
{
    bandAnchor = { e.x - 5, e.y - 7 };
    selection = makeSelection();
    // The band starts as a 1 by 1 component near the press and grows in resizeRubberBand.
    selection->setBounds (bandAnchor.x, bandAnchor.y, 1, 1);
    addAndMakeVisible (*selection);
    rubberBand = true;
}

void WaveControl::resizeRubberBand (const juce::MouseEvent& e)
{
    const auto d = e.getOffsetFromDragStart();
    const int size = Selection::kHandleSize;
    // A drag to the left or upward moves the band's origin back by the drag. For example, with dx
    // of -20 the left edge sits 20 pixels left of the anchor and the width is 20 plus kHandleSize;
    // no side is ever smaller than kHandleSize.
    selection->setBounds (d.x < 0 ? bandAnchor.x + d.x : bandAnchor.x, d.y < 0 ? bandAnchor.y + d.y : bandAnchor.y,
                          std::max (size, std::abs (d.x) + size), std::max (size, std::abs (d.y) + size));
}

void WaveControl::finishRubberBand()
{
    rubberBand = false;
    const auto band = selection->getBounds();
    const int w = shownWave;
    std::vector<int> slots;

    // A band no wider and no taller than a handle is taken as a plain click and selects nothing.
    if (band.getWidth() > Selection::kHandleSize || band.getHeight() > Selection::kHandleSize)
        for (int s = 0; s < kPointsPerWave; ++s)
            if (state.rows[w].type[s] != 0 && band.contains (screenPositionOf (w, s)))
                slots.push_back (s);

    if (slots.size() < 2)
    {
        clearSelection();
        return;
    }

    selection->slots = std::move (slots);
    updateSelectionGeometry (false);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The band then shrinks over 200 ms onto the points plus the border, and AnimationListener
    // completes it when the animation stops.
    selection->setAnimationListener (std::make_unique<AnimationListener> (*this, *selection));
    animator.addChangeListener (selection->getAnimationListener());

    const auto final = selectedBox().expanded (Selection::kBorder);
    animator.animateComponent (selection.get(), final, 1.0f, 200, false, 0.5, 0.5);
}

void WaveControl::completeRubberBand()
{
    if (selection == nullptr)
        return;

    // Once the band has settled it becomes a normal selection: its reference is set, the listener
    // that moves the points is attached, and the handles are shown.
    juce::Desktop::getInstance().getAnimator().removeChangeListener (selection->getAnimationListener());
    selection->setReference();
    selection->setComponentListener (std::make_unique<SelectionListener> (*this));
    selection->setHandlesVisible (true);
    commitHistory (shownWave);
}

void WaveControl::toggleStepsDrawing (bool fromMenu)
{
    state.stepsDrawing = state.stepsDrawing != 0 ? 0 : 1;
    // Announced as an event so other widgets can follow the mode. Turning it off from the menu
    // also hides the step preview at once.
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
        // A newly loaded program replaces the points, so an old selection would refer to the wrong
        // points.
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
            // x is clamped to the range 0 to kMaxX, type is stored as given, and y arriving as a
            // step is ignored. Only the shown wave repaints.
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

        // Only y fields take values. A repeated value causes no repaint.
        if (p.field != PointParameter::kY || y == value)
            return;

        y = value;

        if (p.wave == shownWave)
            repaint();
    }
    else if (index == zoomIndex)
    {
        // The zoom is stored and used at the next paint.
        scopeZoom = value;
        repaint();
    }
}

void WaveControl::tick()
{
    // The scope counts as shown only with traces, at least one of input or output, and at least
    // one of left or right.
    const bool scopeShown = traces != nullptr && (state.oscInputShown || state.oscOutputShown)
                         && (state.oscLeftShown || state.oscRightShown);
    bool tableRefreshed = false;

    // Taking asks the audio thread for the next copy; a hidden scope asks for none.
    if (scopeShown)
        traces->takeSnapshot();

    if (showWave)
        if (auto* flag = state.displayUpdated[shownWave])
            tableRefreshed = flag->exchange (0, std::memory_order_acquire) != 0;

    // Repaints only when something drawn may have changed, or while the play position runs in an
    // editable view.
    if (scopeShown || tableRefreshed || (playPosition.get().active && editable))
        repaint();
}

//==============================================================================
void WaveControl::resized()
{
    // A vertical view runs time down the height.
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
    // The message clears on leaving.
    if (editable)
        postMessage ({});

    // The highlight stays while a drag is under way, so the dragged point remains marked when the
    // pointer leaves.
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
    // Moves while dragging drag the point whether or not a button reports as held.
    if (dragging)
        dragPoint (e);
    else
        hover (e);
}

void WaveControl::mouseDrag (const juce::MouseEvent& e)
{
    // The band resizes only while no point is being dragged.
    if (rubberBand && selection != nullptr && ! dragging)
        resizeRubberBand (e);
    else
        mouseMove (e);
}

void WaveControl::mouseDown (const juce::MouseEvent& e)
{
    if (! showWave || ! editable)
        return;

    grabKeyboardFocus();
    // mouseDoubleClick acts only when this press and the one before were both plain left presses.
    previousClickLeft = thisClickLeft;
    thisClickLeft = e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown();

    // A right button down takes priority even when the left one is also held.
    if (e.mods.isRightButtonDown())
        rightClick (e);
    else if (thisClickLeft)
        leftClick (e);
}

void WaveControl::mouseUp (const juce::MouseEvent&)
{
    if (rubberBand && selection != nullptr)
        finishRubberBand();
    else if (showWave && editable && dragging)
        endDrag();
}

void WaveControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! showWave || ! editable || hasSelection() || ! (thisClickLeft && previousClickLeft))
        return;

    // Only a point the first click grabbed: a double click that created one keeps it.
    const int h = WaveEdits::hitTest (state.rows[shownWave], geometry, timeOf (e), valueOf (e));

    // dragMode 2 means the first click grabbed an existing point; a point it created has dragMode
    // 1 and survives. Setting the type to 0 removes the point, and the removal is one undoable
    // step.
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

        // Delete and Backspace are consumed even with nothing selected.
        return true;
    }

    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();

    // Left and right move in time, up and down in value; Shift gives the fine step.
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

    if (h < 0)
    {
        // On empty space the editing menu; the view may be gone when the choice arrives.
        WaveControlPopup popup (editor->getLayout());
        // The SafePointer is null by the time the choice arrives if the view has been deleted.
        popup.show (menuFacts(), e.getScreenPosition(), [safe = juce::Component::SafePointer<WaveControl> (this)] (int id)
        {
            if (safe != nullptr)
                safe->performMenuItem (id);
        });
        return;
    }

    if (isPinned (h))
        return;

    commitHistory (shownWave);
    // The type cycles 1 to 2 to 3 and back to 1. For example, 3 % 3 + 1 gives 1.
    setType (shownWave, h, state.rows[shownWave].type[h] % 3 + 1);
    commitHistory (shownWave);
}

void WaveControl::leftClick (const juce::MouseEvent& e)
{
    // The second click of a double click is left to mouseDoubleClick.
    if (dragging || e.getNumberOfClicks() > 1)
        return;

    // The row before the click is recorded, and endDrag or the edit itself records the result.
    commitHistory (shownWave);
    dragMode = 0;
    dragWave = shownWave;

    const int t = timeOf (e), v = valueOf (e);
    const int h = WaveEdits::hitTest (state.rows[dragWave], geometry, t, v);

    // SHIFT or ALT on empty space starts a rubber band instead.
    if ((h < 0 && e.mods.isShiftDown()) || e.mods.isAltDown())
    {
        clearSelection();
        startRubberBand (e);
        return;
    }

    // Over a point the click grabs it. On empty space it clears a selection, or draws a step in
    // step mode, or creates a point inside the time margins, of type 3 with Ctrl and type 1
    // otherwise.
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

    // With no free slot only the message appears, and the click starts no drag.
    if (slot < 0)
    {
        postMessage ("Unable to create new point. Maximum number of points has been reached. You can create up to "
                     + pointsPerWave);
        return false;
    }

    // dragging is set here so that startDrag, called next, opens the gestures for this slot. The
    // three writes below happen before those gestures open.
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
    // Replaces the cached mouse buttons with the live ones and keeps the key modifiers, so the
    // drag and step logic sees the real button state.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
        live.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);

    // While Shift is held the hover changes nothing.
    if (e.mods.isShiftDown())
        return;

    dragWave = shownWave;
    const int t = timeOf (e), v = valueOf (e);
    int h = WaveEdits::hitTest (state.rows[shownWave], geometry, t, v);
    const bool leftDown = live.isLeftButtonDown();
    const auto& geo = geometry;

    // Step mode takes over on empty space or while the button is held. Outside the plot area there
    // is no preview and no highlighted point.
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
        // The same point on the same wave needs no repaint.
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
    // The column is floored and the row rounded to the nearest line. For example, with a 512-pixel
    // time extent and 16 columns the width is 32, so time at margin plus 70 falls in column 2,
    // giving stepX0 at margin plus 64 and stepX1 at margin plus 96.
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

    // A position outside the plot area draws nothing and records no history.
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
        // The table values are mapped from -1..1 to 0..1 and clamped; for example, -0.4 becomes
        // 0.3. A missing table gives 0.5.
        const float t = table != nullptr ? table[x].load (std::memory_order_relaxed) : 0.0f;
        return juce::jlimit (0.0f, 1.0f, t * 0.5f + 0.5f);
    };

    WavePoints target = state.rows[wave];
    const bool drawn = WaveEdits::drawStep (target, cell, WaveEdits::stepLevel (geo, value, g), curveAt (cell.before),
                                            curveAt (cell.after));
    // The row is written even when not every point fit, and the commits on both sides make the
    // step one undoable edit.
    applyRow (wave, target);
    commitHistory (wave);

    if (! drawn)
        postMessage ("Unable to create new points. Maximum number of points has been reached. You can create up to "
                     + pointsPerWave);
}

//==============================================================================
void WaveControl::gestures (bool begin)
{
    // Opens or closes the gestures for all three fields of the dragged point, pinned fields
    // included.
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
    // Gestures open only when a point is held; a rubber band or a refused creation opens none.
    if (dragging)
        gestures (true);

    // Where the system's pointer is against where the view saw the press: the pointer is
    // put back onto the point by the same offset.
    screenOffset = Pointer::get().getScreenPosition() - localPointToGlobal (e.getPosition());
    // Resets the skipped moves, hides the cursor and stores the press position, so the first move
    // changes only the fields that differ.
    skipCounter = 0;
    cursorKeeper.hide (*this);
    lastTime = timeOf (e);
    lastValue = valueOf (e);
}

void WaveControl::movePointerTo (int time, int value)
{
    // Puts the pointer at that position on screen, shifted by the offset recorded at the press.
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
        // Only the last skipped move puts the pointer back onto the point.
        if (skipCounter == 1)
            movePointerToPoint();

        --skipCounter;
        return;
    }

    const auto& geo = geometry;
    const int w = dragWave, s = hoveredPoint;
    const int mouseTime = timeOf (e), mouseValue = valueOf (e);
    // Time may pass the margins by kJumpDistance so that moveInTime can push a point past the
    // ends, while the value may pass them by one pixel. A clamped pointer is pulled back to the
    // limit.
    const int t = juce::jlimit (geo.timeMargin - WaveEdits::kJumpDistance,
                                geo.timeLength - geo.timeMargin + WaveEdits::kJumpDistance, mouseTime);
    const int lowest = geo.valueMargin - 1, highest = geo.valueLength - geo.valueMargin + 1;
    const int v = juce::jlimit (lowest, highest, mouseValue);

    if (v != mouseValue || t != mouseTime)
        movePointerTo (t, v);

    // Shift inverts the snap setting: with snapping on, Shift moves freely, and with it off, Shift
    // snaps.
    const bool snap = e.mods.isShiftDown() != (state.snapToGrid != 0);
    const auto g = grid();

    if (t != lastTime && ! isPinned (s))
    {
        // A move that jumps past a neighbour makes the next kSkippedMoves moves only count down
        // before the pointer returns.
        const auto move = WaveEdits::moveInTime (state.rows[w], geo, s, t, snap, g);

        if (move.jumped)
            skipCounter = kSkippedMoves;

        setX (w, s, move.x);
    }

    if (v != lastValue)
        setY (w, s, WaveEdits::valueAt (geo, v, snap, g));

    readout = true;
    // x is shown as a fraction of one cycle, formatted to three decimals unless a value formatter
    // is set.
    readoutX = (float) state.rows[w].x[s] / (float) WaveGeometry::kCycle;
    readoutY = state.rows[w].y[s];
    postMessage (nameText + " : " + (valueFormatter ? valueFormatter (readoutY) : juce::String (readoutY, 3)) + "\ny: "
                 + juce::String (readoutX, 3));

    // The unclamped pointer position is kept for the next comparison.
    lastTime = mouseTime;
    lastValue = mouseValue;
    repaint();
}

void WaveControl::endDrag()
{
    // The gestures close while dragging is still true. The dragged row is committed, the pointer
    // is put back on the point and the cursor shown again.
    gestures (false);
    cursorKeeper.restore();
    commitHistory (dragWave);
    movePointerToPoint();
    readout = false;
    repaint();
    postMessage ({});
    dragging = false;
}
