/*
 * Turns mouse, key and menu input on the wave view into edits of the shown wave's points, which it
 * makes only through the WaveEditTarget and records in the editor state's per-wave history. Each
 * edit is bracketed by commits of the row: around one change by edit(), or from a press to its
 * release by beginDragEdit and endDragEdit. A selection component over the wave reports its moves
 * back here, and each selected slot's offset inside the selected box is cached so that a move or a
 * scale can place every point again. The interaction field tells idle, rubber-band selection and
 * point placing or moving apart, and the overlay holds what the view draws on top.
 */
#include "WaveGestures.h"
#include "WaveEditorState.h"
#include "engine/events/EventIds.h"
#include "editor/EditorEventIds.h"

namespace wobblor
{

namespace
{
// Appended to both messages shown when no free slot is left.
const juce::String pointsPerWave = juce::String (kPointsPerWave) + " points per wave.";
}   // namespace

WaveGestures::WaveGestures (WaveEditTarget& v, WaveEditorState& s) : view (v), state (s) {}

WaveGestures::~WaveGestures()
{
    // Taking the selection out removes its component from the view before these gestures go, and a
    // cursor hidden by a drag is shown again.
    clearSelection();
    cursorKeeper.restore();
}

WaveEdits::Grid WaveGestures::grid() const noexcept
{
    // Triplet columns apply only when the toggle is on and the view's grid is not fixed; snapping,
    // step drawing, the step preview and randomize all read it from here.
    return WaveEdits::Grid::of (state.showTriplets && ! view.hasFixedGrid());
}

const std::vector<int>& WaveGestures::selectedSlots() const noexcept
{
    // Returned when there is no selection, so callers can treat that as an empty list of slots.
    static const std::vector<int> none;
    return selection != nullptr ? selection->slots : none;
}

//==============================================================================
template <typename Change>
void WaveGestures::edit (int wave, Change&& change)
{
    // The first commit records the row before the change and the second records the row after it.
    commitHistory (wave);
    change();
    commitHistory (wave);
}

void WaveGestures::beginDragEdit (int wave)
{
    // Remembered so that the release commits the wave the press started on.
    editedWave = wave;
    commitHistory (wave);
}

void WaveGestures::endDragEdit()
{
    // -1 means no drag edit is open, so a second end, or one after a failed rubber band, commits
    // nothing.
    if (editedWave >= 0)
        commitHistory (editedWave);

    editedWave = -1;
}

void WaveGestures::commitHistory (int wave)
{
    // Commits the wave's mirror row; history() first resets every history if a program load asked
    // for it.
    state.history (wave).commit (state.rows[wave]);
}

//==============================================================================
bool WaveGestures::applyModifier (Modifier m)
{
    const int w = view.getShownWave();
    // The modifiers in these two ranges are shapes. Only they and the range from DeletePoints to
    // Redo are handled; anything else returns false and changes nothing.
    const bool shape = (m >= 9 && m <= 15) || (m >= 17 && m <= 24);

    if (! shape && (m < DeletePoints || m > Redo))
        return false;

    // Modifiers up to TimeLaterFine in the enum, plus Undo and Redo, keep the selection; every
    // other one clears it before the switch below runs.
    const bool keepsSelection = m <= TimeLaterFine || m == Undo || m == Redo;

    if (! keepsSelection)
        clearSelection();

    // Undo and redo move within the history: the point before is their only record.
    if (m == Undo || m == Redo)
    {
        commitHistory (w);

        if (m == Undo)
            undo (w);
        else
            redo (w);

        return true;
    }

    edit (w, [&] {
        WavePoints target = state.rows[w];
        const auto& selected = selectedSlots();
        // Value steps: coarse = 1 - 1/1.05 ≈ 0.0476 and fine = 1 - 1/1.006 ≈ 0.0060, negated for
        // the downward modifiers.
        constexpr float coarse = 1.0f - 1.0f / 1.05f, fine = 1.0f - 1.0f / 1.006f;

        switch (m)
        {
            case DeletePoints:
                // With a selection only its slots are deleted, and the selection is dropped;
                // without one the whole row goes through deleteAll.
                if (hasSelection())
                {
                    WaveEdits::deleteSlots (target, selected);
                    view.applyRow (w, target);
                    clearSelection();
                }
                else
                {
                    WaveEdits::deleteAll (target);
                    view.applyRow (w, target);
                }
                break;

            case ValueUp:
            case ValueUpFine:
            case ValueDown:
            case ValueDownFine:
            {
                const float delta = m == ValueUp ? coarse : m == ValueUpFine ? fine : m == ValueDown ? -coarse : -fine;

                // The row is written and the box refitted only when moveValues reports a change.
                if (WaveEdits::moveValues (target, selected, delta))
                {
                    view.applyRow (w, target);
                    updateSelectionGeometry (true);
                }
                break;
            }

            case TimeEarlier:
            case TimeEarlierFine:
            case TimeLater:
            case TimeLaterFine:
            {
                // Coarse time moves are 512 units and fine ones 32, so TimeEarlierFine gives -32
                // and TimeLater gives +512.
                const int step = m == TimeEarlier || m == TimeLater ? 512 : 32;
                const int delta = m == TimeEarlier || m == TimeEarlierFine ? -step : step;

                // Without a selection the whole wave is shifted in time; with one only the
                // selected points move.
                if (! hasSelection())
                {
                    WaveEdits::rotate (target, delta);
                    view.applyRow (w, target);
                }
                else if (WaveEdits::moveTimes (target, selected, delta))
                {
                    view.applyRow (w, target);
                    updateSelectionGeometry (true);
                }
                break;
            }

            case Randomize:
                // The generator returns integers in 0..32767 from the gestures' own juce::Random;
                // the snap toggle and the current grid are passed along, and the result is always
                // applied.
                WaveEdits::randomize (
                    target, [this] { return random.nextInt (32768); }, state.snapToGrid, grid());
                view.applyRow (w, target);
                view.tell ("Randomized existing points.");
                break;

            // Shapes, and any other admitted modifier without a case of its own, go to applyShape
            // with the modifier as its argument.
            case ShapeSine:
            case ShapeTriangle:
            default:
                WaveEdits::applyShape (target, m);
                view.applyRow (w, target);
                break;
        }
    });

    return true;
}

void WaveGestures::undo (int wave)
{
    // The history is handed the current row and returns the snapshot to go back to, or null when
    // there is none.
    restoreSnapshot (wave, state.history (wave).undo (state.rows[wave]), "There is no edit to undo.");
}

void WaveGestures::redo (int wave)
{
    restoreSnapshot (wave, state.history (wave).redo(), "There is no edit to redo.");
}

void WaveGestures::restoreSnapshot (int wave, const WavePoints* snapshot, const char* noneText)
{
    // Null means the history has nothing in that direction; the user is told, and the row stays as
    // it is.
    if (snapshot == nullptr)
    {
        view.tell (noneText);
        return;
    }

    // A copy: applying the row runs the parameter hooks, which may change the history
    // that holds the snapshot.
    const WavePoints target = *snapshot;
    view.applyRow (wave, target);
    // The selection's slots and offsets belong to the row as it was before, so it is dropped.
    clearSelection();
}

void WaveGestures::copy (int wave)
{
    // A copy of the whole row, kept in the editor state, so it outlives the editor window and can
    // be pasted into any wave.
    state.clipboard = state.rows[wave];
    state.clipboardFilled = true;
    view.tell ("Copied waveform to buffer.");
}

void WaveGestures::paste (int wave)
{
    if (! state.clipboardFilled)
    {
        view.tell ("There is no copied waveform to paste from buffer.");
        return;
    }

    clearSelection();
    const WavePoints target = state.clipboard;
    view.applyRow (wave, target);
    view.tell ("Pasted waveform from buffer.");
}

//==============================================================================
WaveControlPopup::Facts WaveGestures::menuFacts() const
{
    // The point count decides whether Select all and Flip channels are enabled, and a fixed grid
    // disables Show triplets.
    return { WaveEdits::countPoints (state.rows[view.getShownWave()]), state.stepsDrawing, state.showTriplets,
             state.clipboardFilled, view.hasFixedGrid() };
}

void WaveGestures::performMenuItem (int id)
{
    const int w = view.getShownWave();

    switch (id)
    {
        // clang-format off
        case WaveControlPopup::selectAll:     selectAll (w); break;
        // true marks the change as coming from the menu, so a step preview on screen is cleared at
        // once.
        case WaveControlPopup::stepsDrawing:  toggleStepsDrawing (true); break;
        // Flip and paste change points, so each goes through edit() and becomes one undo step;
        // selecting and the toggles do not.
        case WaveControlPopup::flipChannels:  edit (w, [&] { flipValues (w); }); break;
        // Only the drawing needs refreshing: grid() reads the toggle afresh each time it is used.
        case WaveControlPopup::showTriplets:  state.showTriplets = ! state.showTriplets; view.redraw(); break;
        case WaveControlPopup::copy:          copy (w); break;
        case WaveControlPopup::paste:         edit (w, [&] { paste (w); }); break;
        default:                              break;
        // clang-format on
    }
}

//==============================================================================
std::unique_ptr<Selection> WaveGestures::makeSelection()
{
    // The selection reports its moves, settling and release back here through the Listener
    // interface, and is confined to the area the view allows.
    Selection::Listener& reports = *this;
    return std::make_unique<Selection> (view.getEventEndpoint(), reports, view.allowedSelectionArea());
}

std::unique_ptr<Selection> WaveGestures::takeSelection()
{
    // Leaving the selecting state here means the interaction never says selecting once the
    // selection is gone.
    if (interaction == Interaction::selecting)
        interaction = Interaction::idle;

    if (selection == nullptr)
        return nullptr;

    // Quietened before it leaves the view, then ownership passes to the caller.
    selection->quieten();
    view.removeFromWave (*selection);
    return std::move (selection);
}

void WaveGestures::clearSelection()
{
    // Drops what takeSelection returns, so the selection is deleted at once; inside the
    // selection's own callbacks selectionReleased keeps it alive instead.
    takeSelection();
}

void WaveGestures::selectionReleased (bool dismissedByClick)
{
    // The selection is still inside its own mouse-up: it leaves the view now and is
    // deleted once the message loop is back, or with these gestures.
    if (dismissedByClick)
    {
        dismissed = takeSelection();
        // The deferred deletion runs in handleAsyncUpdate.
        triggerAsyncUpdate();
    }

    // A release ends the selection's edit, so the row is committed whether or not the selection
    // was dismissed.
    commitHistory (view.getShownWave());
}

void WaveGestures::handleAsyncUpdate()
{
    dismissed.reset();
}

void WaveGestures::selectAll (int wave)
{
    if (! view.isShowingWave())
        return;

    clearSelection();
    std::vector<int> slots;

    // A slot with a type above 0 holds a point; type 0 marks a free slot, as deleting a point by
    // double click shows.
    for (int s = 0; s < kPointsPerWave; ++s)
        if (state.rows[wave].type[s] > 0)
            slots.push_back (s);

    // With fewer than two points no selection is made, and any earlier one has already been
    // cleared.
    if (slots.size() < 2)
        return;

    selection = makeSelection();
    selection->slots = std::move (slots);
    // Move reports and handles are turned on before the component is added and fitted around the
    // points with their offsets.
    selection->startReportingMoves();
    selection->setHandlesVisible (true);
    view.addOverWave (*selection);
    updateSelectionGeometry (true);
}

void WaveGestures::flipValues (int wave)
{
    WavePoints target = state.rows[wave];
    // Without a selection the empty list is passed; with one only the offsets are recomputed, and
    // the component stays where it is.
    WaveEdits::flipValues (target, selectedSlots());
    view.applyRow (wave, target);

    if (hasSelection())
        updateSelectionGeometry (false);
}

juce::Rectangle<int> WaveGestures::selectedBox() const noexcept
{
    const int w = view.getShownWave();
    // Needs at least one slot, because it starts from slots.front(). For example, points at
    // (10,40) and (30,20) give lo (10,20) and hi (30,40).
    auto lo = view.screenPositionOf (w, selection->slots.front()), hi = lo;

    for (int s : selection->slots)
    {
        const auto p = view.screenPositionOf (w, s);
        lo = { std::min (lo.x, p.x), std::min (lo.y, p.y) };
        hi = { std::max (hi.x, p.x), std::max (hi.y, p.y) };
    }

    return { lo, hi };
}

void WaveGestures::updateSelectionGeometry (bool moveComponent)
{
    // This guard also covers selectedBox, which would read front() of an empty list.
    if (selection == nullptr || selection->slots.empty())
        return;

    const int w = view.getShownWave();
    const auto box = selectedBox();

    // Each slot's offset from the box's top-left corner; selectionMoved scales it and adds the new
    // inner origin.
    for (int s : selection->slots)
        selectionOffsets[s] = view.screenPositionOf (w, s) - box.getPosition();

    // false leaves the component where it is, as after a flip, or after a rubber band, which
    // shrinks itself onto the box afterwards.
    if (moveComponent)
        selection->placeQuietly (box.expanded (Selection::kBorder));
}

void WaveGestures::selectionMoved()
{
    if (selection == nullptr)
        return;

    const int w = view.getShownWave();
    // Example: offset (20,10), scale (1.5,1) and inner origin (100,50) give the position (130,60)
    // before it is turned into time and value.
    const auto origin = selection->getInnerOrigin();
    const auto scale = selection->getScale();
    std::vector<WaveEdits::Placement> placements;

    for (int s : selection->slots)
    {
        const juce::Point<int> p ((int) ((float) selectionOffsets[s].x * scale.x) + origin.x,
                                  (int) ((float) selectionOffsets[s].y * scale.y) + origin.y);
        // Going through timeOf and valueOf swaps the axes for the vertical layout.
        placements.push_back ({ s, view.timeOf (p), view.valueOf (p) });
    }

    WavePoints target = state.rows[w];
    // Every selected point is placed in one call, and the row is applied once.
    WaveEdits::placeSelected (target, view.getGeometry(), std::move (placements));
    view.applyRow (w, target);
}

void WaveGestures::startRubberBand (const juce::MouseEvent& e)
{
    // The band starts 1 by 1 at the press, offset by (-5,-7).
    bandAnchor = { e.x - 5, e.y - 7 };
    selection = makeSelection();
    selection->setBounds (bandAnchor.x, bandAnchor.y, 1, 1);
    view.addOverWave (*selection);
    // Set last, so that mouseDrag resizes the band only once it exists.
    interaction = Interaction::selecting;
}

void WaveGestures::resizeRubberBand (const juce::MouseEvent& e)
{
    const auto d = e.getOffsetFromDragStart();
    const int size = Selection::kHandleSize;
    // Dragging left or up moves the origin back by the drag, so the size stays positive. With
    // anchor (100,100), drag (-30,20) and handle size h, the bounds are (70,100) with size (30+h,
    // 20+h).
    selection->setBounds (d.x < 0 ? bandAnchor.x + d.x : bandAnchor.x, d.y < 0 ? bandAnchor.y + d.y : bandAnchor.y,
                          std::max (size, std::abs (d.x) + size), std::max (size, std::abs (d.y) + size));
}

void WaveGestures::finishRubberBand()
{
    interaction = Interaction::idle;
    const auto band = selection->getBounds();
    const int w = view.getShownWave();
    std::vector<int> slots;

    // A band no larger than a handle in either direction counts as a click, and it picks up no
    // points.
    if (band.getWidth() > Selection::kHandleSize || band.getHeight() > Selection::kHandleSize)
        for (int s = 0; s < kPointsPerWave; ++s)
            if (state.rows[w].type[s] != 0 && band.contains (view.screenPositionOf (w, s)))
                slots.push_back (s);

    // Under two points the band is removed, and editedWave is reset so that no later endDragEdit
    // commits for this press.
    if (slots.size() < 2)
    {
        clearSelection();
        editedWave = -1;
        return;
    }

    selection->slots = std::move (slots);
    updateSelectionGeometry (false);

    // The offsets are computed first against the box of the chosen points, then the band shrinks
    // onto that box plus the border.
    selection->shrinkOnto (selectedBox().expanded (Selection::kBorder));
}

void WaveGestures::selectionSettled()
{
    // Each time the selection settles, the shown wave's row is committed, so the move becomes one
    // undo step.
    commitHistory (view.getShownWave());
}

void WaveGestures::toggleStepsDrawing (bool fromMenu)
{
    state.stepsDrawing = ! state.stepsDrawing;
    // The rest of the editor hears the new state through this event.
    view.announce (state.stepsDrawing ? kEventStepsDrawingOn : kEventStepsDrawingOff);

    // Only the menu path clears a step preview on screen at once; the other paths leave it to
    // later pointer input.
    if (fromMenu && ! state.stepsDrawing && overlay.stepPreview)
    {
        overlay.stepPreview = false;
        showOverlay();
        view.redraw();
    }
}

void WaveGestures::toggleSnap()
{
    state.snapToGrid = ! state.snapToGrid;
    view.announce (state.snapToGrid ? kEventSnapOn : kEventSnapOff);
}

//==============================================================================
void WaveGestures::mouseExit (const juce::MouseEvent&)
{
    // While a point is being dragged, its highlight stays even when the pointer leaves the view.
    if (! isDraggingPoint() && overlay.hoveredPoint != -1)
    {
        overlay.hoveredPoint = -1;
        showOverlay();
        view.redraw();
    }

    if (overlay.stepPreview)
    {
        overlay.stepPreview = false;
        showOverlay();
        view.redraw();
    }
}

void WaveGestures::mouseMove (const juce::MouseEvent& e)
{
    // mouseDrag forwards here too: during a point drag every move drives the point, and otherwise
    // it only updates the hover.
    if (isDraggingPoint())
        dragPoint (e);
    else
        hover (e);
}

void WaveGestures::mouseDrag (const juce::MouseEvent& e)
{
    // A drag resizes the band only while a band exists; any other drag is handled like a move.
    if (interaction == Interaction::selecting && selection != nullptr)
        resizeRubberBand (e);
    else
        mouseMove (e);
}

void WaveGestures::mouseDown (const juce::MouseEvent& e)
{
    // With the wave hidden or the view read-only, a press does nothing, and focus is not taken
    // either.
    if (! view.isShowingWave() || ! view.isEditable())
        return;

    view.takeKeyboardFocus();
    // The left-only flags of the last two presses are kept for mouseDoubleClick, which needs both
    // of them.
    previousClickLeft = thisClickLeft;
    thisClickLeft = e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown();

    // A right button wins even when the left one is down as well.
    if (e.mods.isRightButtonDown())
        rightClick (e);
    else if (thisClickLeft)
        leftClick (e);
}

void WaveGestures::mouseUp (const juce::MouseEvent&)
{
    // A release either finishes a rubber band or ends a point drag; otherwise it does nothing.
    if (interaction == Interaction::selecting && selection != nullptr)
        finishRubberBand();
    else if (view.isShowingWave() && view.isEditable() && isDraggingPoint())
        endDrag();
}

void WaveGestures::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! view.isShowingWave() || ! view.isEditable() || hasSelection() || ! (thisClickLeft && previousClickLeft))
        return;

    // Only a point the first click grabbed: a double click that created one keeps it.
    const int w = view.getShownWave();
    const int h = WaveEdits::hitTest (state.rows[w], view.getGeometry(), view.timeOf (e.getPosition()),
                                      view.valueOf (e.getPosition()));

    if (h < 0 || view.isPinned (h) || lastPress != Interaction::movingPoint)
        return;

    // Type 0 frees the slot, as one undo step, and the drag begun by the press is left in the idle
    // state.
    edit (w, [&] { view.setType (w, h, 0); });
    interaction = Interaction::idle;
}

bool WaveGestures::keyPressed (const juce::KeyPress& key)
{
    // Delete and Backspace are always consumed, but they delete points only when there is a
    // selection; otherwise DeletePoints would empty the whole row.
    if (key == juce::KeyPress::backspaceKey || key == juce::KeyPress::deleteKey)
    {
        if (hasSelection())
            applyModifier (DeletePoints);

        return true;
    }

    // Shift picks the fine steps: 32 instead of 512 in time, and the fine value step instead of
    // the coarse one.
    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();

    // clang-format off
    if (code == juce::KeyPress::leftKey)        applyModifier (fine ? TimeEarlierFine : TimeEarlier);
    else if (code == juce::KeyPress::upKey)     applyModifier (fine ? ValueUpFine : ValueUp);
    else if (code == juce::KeyPress::rightKey)  applyModifier (fine ? TimeLaterFine : TimeLater);
    else if (code == juce::KeyPress::downKey)   applyModifier (fine ? ValueDownFine : ValueDown);
    // clang-format on

    // Not consumed: the parents hear the cursor keys too.
    return false;
}

//==============================================================================
void WaveGestures::rightClick (const juce::MouseEvent& e)
{
    const int w = view.getShownWave();
    const int h = WaveEdits::hitTest (state.rows[w], view.getGeometry(), view.timeOf (e.getPosition()),
                                      view.valueOf (e.getPosition()));

    if (h < 0)
    {
        // On empty space the editing menu; the view may be gone when the choice arrives.
        WaveControlPopup popup (view.getMenuLook());
        popup.show (menuFacts(), e.getScreenPosition(), [weak = juce::WeakReference<WaveGestures> (this)] (int id) {
            if (weak != nullptr)
                weak->performMenuItem (id);
        });
        return;
    }

    if (view.isPinned (h))
        return;

    // Cycles the point's type 1→2→3→1 (a type of 0 would become 1) as one undo step.
    edit (w, [&] { view.setType (w, h, state.rows[w].type[h] % 3 + 1); });
}

void WaveGestures::leftClick (const juce::MouseEvent& e)
{
    // The later clicks of a double click start nothing, which leaves the first press's state for
    // mouseDoubleClick.
    if (isDraggingPoint() || e.getNumberOfClicks() > 1)
        return;

    // A press starts an edit that ends with its release (or its rubber band).
    dragWave = view.getShownWave();
    // The press commits the row now; the release or the rubber band closes the edit.
    beginDragEdit (dragWave);
    // Reset, so that a press that neither grabs nor creates a point never passes the double-click
    // check.
    lastPress = Interaction::idle;

    const auto& geometry = view.getGeometry();
    const int t = view.timeOf (e.getPosition()), v = view.valueOf (e.getPosition());
    const int h = WaveEdits::hitTest (state.rows[dragWave], geometry, t, v);

    // SHIFT or ALT on empty space starts a rubber band instead.
    if ((h < 0 && e.mods.isShiftDown()) || e.mods.isAltDown())
    {
        clearSelection();
        startRubberBand (e);
        return;
    }

    if (h >= 0)
    {
        overlay.hoveredPoint = h;
        showOverlay();
        // interaction drives the drag, and lastPress remembers what this press did for a double
        // click.
        interaction = lastPress = Interaction::movingPoint;
        startDrag (e);
        view.redraw();
    }
    else if (hasSelection())
    {
        clearSelection();
    }
    else if (state.stepsDrawing)
    {
        drawStep (dragWave, t, v);
    }
    else if (t >= geometry.timeMargin && t < geometry.timeLength - geometry.timeMargin)
    {
        // Points are created only inside the time margins: type 3 with Ctrl, type 1 otherwise.
        // When no slot is free, no drag starts.
        if (createPoint (t, v, e.mods.isCtrlDown() ? 3 : 1))
        {
            interaction = lastPress = Interaction::placingPoint;
            startDrag (e);
        }
    }
}

bool WaveGestures::createPoint (int time, int value, int type)
{
    // Negative when every slot already holds a point.
    const int slot = WaveEdits::firstFreeSlot (state.rows[dragWave]);

    if (slot < 0)
    {
        view.tell ("Unable to create new point. Maximum number of points has been reached. You can create up to "
                   + pointsPerWave);
        return false;
    }

    const auto& geometry = view.getGeometry();
    interaction = Interaction::placingPoint;
    overlay.hoveredPoint = slot;
    showOverlay();
    // Three separate parameter writes through the view, with the pixel positions turned into the
    // parameters' units by the geometry.
    view.setX (dragWave, slot, geometry.xOfTimePixel (time));
    view.setY (dragWave, slot, geometry.valueOfValuePixel (value));
    view.setType (dragWave, slot, type);
    return true;
}

void WaveGestures::hover (const juce::MouseEvent& e)
{
    // The buttons as they are now: a press may have happened outside the window.
    const auto live = Pointer::get().getLiveModifiers();
    // Only the mouse-button flags of JUCE's global modifier state are replaced with the live ones;
    // the keyboard flags stay as they were.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
        live.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);

    // With Shift down there is no hover at all, and the overlay stays as it was.
    if (e.mods.isShiftDown())
        return;

    const int w = view.getShownWave();
    dragWave = w;
    const int t = view.timeOf (e.getPosition()), v = view.valueOf (e.getPosition());
    const auto& geo = view.getGeometry();
    int h = WaveEdits::hitTest (state.rows[w], geo, t, v);
    const bool leftDown = live.isLeftButtonDown();

    // Step drawing takes over when no point is under the pointer, or whenever the left button is
    // held.
    if (state.stepsDrawing && (h < 0 || leftDown))
    {
        // Outside the drawable area there is neither a step preview nor a point highlight.
        if (t < geo.timeMargin || t > geo.timeLength - geo.timeMargin - 1 || v < geo.valueMargin
            || v > geo.valueLength - geo.valueMargin)
        {
            overlay.stepPreview = false;
            h = -1;
        }
        else
        {
            setStepPreview (t, v);

            // Dragging with the button down draws one step after the other.
            if (leftDown && h < 0)
                drawStep (w, t, v);
            else
                h = -1;
        }

        overlay.hoveredPoint = h;
    }
    else
    {
        // The same point, or none, on the same wave: nothing to redraw.
        if (h == overlay.hoveredPoint && w == lastHoverWave)
            return;

        overlay.hoveredPoint = h;
        overlay.stepPreview = false;
    }

    lastHoverWave = w;
    showOverlay();
    view.redraw();
}

void WaveGestures::setStepPreview (int time, int value)
{
    const auto& geometry = view.getGeometry();
    const auto g = grid();
    // Cell size comes from the grid. For example, timeExtent 800 with 16 columns gives width 50,
    // so time 130 with margin 20 falls in column floor(110/50) = 2, and the preview spans
    // 120..170.
    const float width = (float) geometry.timeExtent() / (float) g.stepColumns;
    const float height = (float) geometry.valueExtent() / (float) g.valueRows;
    const float column = std::floor ((float) (time - geometry.timeMargin) / width);
    // The row rounds to the nearest grid line, while the column takes the cell that the pointer is
    // in.
    const float row = std::floor ((float) (value - geometry.valueMargin) / height + 0.5f);

    overlay.stepX0 = (float) geometry.timeMargin + column * width;
    overlay.stepX1 = overlay.stepX0 + width;
    overlay.stepY = (float) geometry.valueMargin + row * height - 0.5f;
    overlay.stepPreview = true;
    showOverlay();
}

void WaveGestures::drawStep (int wave, int time, int value)
{
    overlay.hoveredPoint = -1;
    showOverlay();
    const auto& geo = view.getGeometry();

    if (time < geo.timeMargin || time > geo.timeLength - geo.timeMargin || value < geo.valueMargin
        || value > geo.valueLength - geo.valueMargin)
        return;

    const auto g = grid();
    const auto cell = WaveEdits::stepCell (geo, time, g);
    // When no table is linked, the curve reads as 0, which becomes 0.5 as a point value.
    const auto* table = state.displayTables[wave];

    // The curve just outside the cell, as a point's value.
    auto curveAt = [table] (int x) {
        const float t = table != nullptr ? table[x].load (std::memory_order_relaxed) : 0.0f;
        // Table values in -1..1 map to 0..1, so -0.4 becomes 0.3; anything beyond is clamped.
        return juce::jlimit (0.0f, 1.0f, t * 0.5f + 0.5f);
    };

    // Carries drawStep's result out of the edit lambda.
    bool drawn = true;

    edit (wave, [&] {
        WavePoints target = state.rows[wave];
        // The displayed curve just before and after the cell gives the levels that the step joins
        // on either side.
        drawn = WaveEdits::drawStep (target, cell, WaveEdits::stepLevel (geo, value, g), curveAt (cell.before),
                                     curveAt (cell.after));
        view.applyRow (wave, target);
    });

    if (! drawn)
        view.tell ("Unable to create new points. Maximum number of points has been reached. You can create up to "
                   + pointsPerWave);
}

//==============================================================================
void WaveGestures::gestures (bool begin)
{
    // Begin and end both use the current dragWave and hoveredPoint, so these must stay the same
    // for the whole drag.
    if (begin)
        view.beginPointGesture (dragWave, overlay.hoveredPoint);
    else
        view.endPointGesture (dragWave, overlay.hoveredPoint);
}

void WaveGestures::startDrag (const juce::MouseEvent& e)
{
    // Only a point drag opens a host gesture; callers set interaction before they get here.
    if (isDraggingPoint())
        gestures (true);

    // Where the system's pointer is against where the view saw the press: the pointer is
    // put back onto the point by the same offset.
    screenOffset = Pointer::get().getScreenPosition() - view.desktopPointOf (e.getPosition());
    skipCounter = 0;
    // The cursor is hidden through the keeper, which endDrag and the destructor restore.
    view.hideCursor (cursorKeeper);
    // Starting from the press, the first move changes only the axis that actually moved.
    lastTime = view.timeOf (e.getPosition());
    lastValue = view.valueOf (e.getPosition());
}

void WaveGestures::movePointerTo (int time, int value)
{
    // Turns logical time and value back into a component point, then into a desktop point, and
    // adds the offset recorded at the press.
    Pointer::get().setScreenPosition (view.desktopPointOf (view.componentPoint (time, value)) + screenOffset);
}

void WaveGestures::movePointerToPoint()
{
    const auto& row = state.rows[dragWave];
    const int s = overlay.hoveredPoint;
    const auto& geometry = view.getGeometry();
    movePointerTo ((int) geometry.timePixelOf (row.x[s]), (int) geometry.valuePixelOf (row.y[s]));
}

void WaveGestures::dragPoint (const juce::MouseEvent& e)
{
    // After a jump the pointer is still beyond the neighbour: a few moves go by before it
    // is put onto the point.
    if (skipCounter > 0)
    {
        // Only the last skipped move puts the pointer back on the point; kSkippedMoves sets how
        // many moves are skipped.
        if (skipCounter == 1)
            movePointerToPoint();

        --skipCounter;
        return;
    }

    const auto& geo = view.getGeometry();
    const int w = dragWave, s = overlay.hoveredPoint;
    const int mouseTime = view.timeOf (e.getPosition()), mouseValue = view.valueOf (e.getPosition());
    // Time may run kJumpDistance past either margin and value one unit past; a pointer beyond
    // these limits is pulled back to them.
    const int t = juce::jlimit (geo.timeMargin - WaveEdits::kJumpDistance,
                                geo.timeLength - geo.timeMargin + WaveEdits::kJumpDistance, mouseTime);
    const int lowest = geo.valueMargin - 1, highest = geo.valueLength - geo.valueMargin + 1;
    const int v = juce::jlimit (lowest, highest, mouseValue);

    if (v != mouseValue || t != mouseTime)
        movePointerTo (t, v);

    // Shift inverts the snap toggle, so snapping happens when exactly one of the two is on.
    const bool snap = e.mods.isShiftDown() != state.snapToGrid;
    const auto g = grid();

    // A pinned slot keeps its time, but its value still follows the pointer.
    if (t != lastTime && ! view.isPinned (s))
    {
        const auto move = WaveEdits::moveInTime (state.rows[w], geo, s, t, snap, g);

        // A jump past a neighbour starts the skip countdown above.
        if (move.jumped)
            skipCounter = kSkippedMoves;

        view.setX (w, s, move.x);
    }

    if (v != lastValue)
        view.setY (w, s, WaveEdits::valueAt (geo, v, snap, g));

    overlay.readout = true;
    // The readout time is x as a fraction of a cycle; x at half of kCycle reads 0.5.
    overlay.readoutX = (float) state.rows[w].x[s] / (float) WaveGeometry::kCycle;
    overlay.readoutY = state.rows[w].y[s];
    showOverlay();
    view.tell (view.readoutText (overlay.readoutY, overlay.readoutX));

    // The unclamped pointer position, not the clamped one, is kept for the next comparison.
    lastTime = mouseTime;
    lastValue = mouseValue;
    view.redraw();
}

void WaveGestures::endDrag()
{
    // The host gesture is closed while hoveredPoint still names the slot; then the cursor returns,
    // the edit is committed and the pointer lands where the point ended up.
    gestures (false);
    cursorKeeper.restore();
    endDragEdit();
    movePointerToPoint();
    overlay.readout = false;
    showOverlay();
    view.redraw();
    // An empty message clears the readout line.
    view.tell ({});
    interaction = Interaction::idle;
}

}   // namespace wobblor
