#pragma once

#include "Selection.h"
#include "WaveControlPopup.h"
#include "WaveEditTarget.h"
#include "wavemodel/WaveEdits.h"
#include "wavemodel/WavePoints.h"
#include "editor/Pointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wobblor
{

class WaveEditorState;

// What the user does to the wave view, and what it does to the wave: placing, moving and
// deleting points, drawing steps, selecting and moving selections, the keys, the menu and
// the toolbar's commands, each an edit with its own undo point. The view shows; this
// decides, through the edit target alone, and changes the wave only through its point
// parameters.
class WaveGestures : private Selection::Listener, private juce::AsyncUpdater
{
public:
    // The toolbar's, keys' and menu's changes of the shown wave.
    enum Modifier
    {
        DeletePoints = 0,
        // clang-format off
        ValueUp = 1, ValueUpFine = 2, ValueDown = 3, ValueDownFine = 4,
        TimeEarlier = 5, TimeEarlierFine = 6, TimeLater = 7, TimeLaterFine = 8,
        ShapeSine = 12, ShapeTriangle = 15, Randomize = 16,   // 9..15 and 17..24: shapes
        Undo = 25, Redo = 26
        // clang-format on
    };

    // What a press started and the pointer is doing until it is released.
    enum class Interaction
    {
        idle,
        placingPoint,   // a new point, dragged from where it was placed
        movingPoint,    // an existing point
        selecting       // a rubber band around points
    };

    static constexpr int kSkippedMoves = 8;

    WaveGestures (WaveEditTarget& view, WaveEditorState& state);
    ~WaveGestures() override;

    Interaction getInteraction() const noexcept { return interaction; }
    bool isDraggingPoint() const noexcept
    {
        return interaction == Interaction::placingPoint || interaction == Interaction::movingPoint;
    }

    // False for a value that names no change.
    bool applyModifier (Modifier);

    // Records the wave's row in its history unless it is the one recorded last.
    void commitHistory (int wave);
    void copy (int wave);
    void paste (int wave);

    bool hasSelection() const noexcept { return selection != nullptr; }
    Selection* getSelection() const noexcept { return selection.get(); }
    void clearSelection();
    void selectAll (int wave);
    void flipValues (int wave);

    WaveControlPopup::Facts menuFacts() const;
    void performMenuItem (int id);

    void toggleStepsDrawing (bool fromMenu);
    void toggleSnap();

    // The pointer and the keys, as the view receives them.
    void mouseMove (const juce::MouseEvent&);
    void mouseExit (const juce::MouseEvent&);
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    void mouseDoubleClick (const juce::MouseEvent&);
    bool keyPressed (const juce::KeyPress&);

private:
    // The selection's reports. Moves: the points follow it. Settled: the band's
    // animation ended and the selection is active.
    void selectionMoved() override;
    void selectionSettled() override;
    void selectionReleased (bool dismissedByClick) override;
    // Deletes a selection let go of inside its own handler.
    void handleAsyncUpdate() override;

    // Every edit of a wave goes through one of these, which record its undo point before
    // and after it: an instant edit, or a drag from its press to its release.
    template <typename Change>
    void edit (int wave, Change&& change);
    void beginDragEdit (int wave);
    void endDragEdit();

    WaveEdits::Grid grid() const noexcept;
    const std::vector<int>& selectedSlots() const noexcept;

    void undo (int wave);
    void redo (int wave);
    // Makes a snapshot from the history the wave's points, or tells noneText if there is none.
    void restoreSnapshot (int wave, const WavePoints* snapshot, const char* noneText);

    std::unique_ptr<Selection> makeSelection();
    // Off the view and silent, for the caller to delete.
    std::unique_ptr<Selection> takeSelection();
    juce::Rectangle<int> selectedBox() const noexcept;   // the selected points' screen positions
    void updateSelectionGeometry (bool moveComponent);
    void startRubberBand (const juce::MouseEvent&);
    void resizeRubberBand (const juce::MouseEvent&);
    void finishRubberBand();

    void leftClick (const juce::MouseEvent&);
    void rightClick (const juce::MouseEvent&);
    void hover (const juce::MouseEvent&);
    bool createPoint (int time, int value, int type);
    void startDrag (const juce::MouseEvent&);
    void dragPoint (const juce::MouseEvent&);
    void endDrag();
    void drawStep (int wave, int time, int value);
    void setStepPreview (int time, int value);
    void movePointerTo (int time, int value);
    void movePointerToPoint();
    void gestures (bool begin);
    void showOverlay() { view.setOverlay (overlay); }

    WaveEditTarget& view;   // the view, as far as an edit may use it
    WaveEditorState& state;
    WaveEditTarget::Overlay overlay;

    Interaction interaction = Interaction::idle;
    Interaction lastPress = Interaction::idle;   // what the last left press started
    int dragWave = 0;
    int editedWave = -1;   // the wave of the drag edit under way, if any
    int lastHoverWave = -1;
    int lastTime = 0, lastValue = 0;
    int skipCounter = 0;
    juce::Point<int> screenOffset;
    CursorKeeper cursorKeeper;
    bool previousClickLeft = false, thisClickLeft = false;

    std::unique_ptr<Selection> selection;
    std::unique_ptr<Selection> dismissed;   // until its own handler has returned
    // Each selected point's place inside the selection, for the shown wave.
    juce::Point<int> selectionOffsets[kPointsPerWave];
    juce::Point<int> bandAnchor;
    juce::Random random { juce::Time::currentTimeMillis() };

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveGestures)
};

}   // namespace wobblor
