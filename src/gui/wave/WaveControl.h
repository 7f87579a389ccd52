#pragma once

#include "PlayPosition.h"
#include "Selection.h"
#include "WaveControlPopup.h"
#include "WaveEdits.h"
#include "WaveEditorState.h"
#include "WavePainter.h"
#include "../AudioControl.h"
#include "../Pointer.h"
#include "../TimerSlave.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AudioEditorBase;
class ScopeTraceSet;

// The wave editor: shows one of the ten waves over the oscilloscope and lets the user
// draw it point by point. It reads the plug-in only through its parameter hooks, the
// display tables and the traces, and changes it only through point parameters, so the
// host records every edit. The view is vertical: time runs down, value 1 is at the left.
class WaveControl : public AudioControl, public TimerSlave, public juce::Component
{
public:
    enum WaveModifier
    {
        DeletePoints = 0,
        ValueUp = 1, ValueUpFine = 2, ValueDown = 3, ValueDownFine = 4,
        TimeEarlier = 5, TimeEarlierFine = 6, TimeLater = 7, TimeLaterFine = 8,
        ShapeSine = 12, ShapeTriangle = 15, Randomize = 16,   // 9..15 and 17..24: shapes
        Undo = 25, Redo = 26
    };

    static constexpr int kSkippedMoves = 8;

    WaveControl (AudioEditorBase* editor, WaveEditorState& state, juce::uint32 waveColour, ScopeTraceSet* traces);
    ~WaveControl() override;

    // Registers the view under the visible-wave parameter, every point parameter and the
    // oscilloscope's zoom, so that each of their changes reaches the hooks below.
    void addToEditor (int visibleWaveIndex);

    void setNameText (const juce::String& text) { nameText = text; }
    void setValueFormatter (std::function<juce::String (float)> f) { valueFormatter = std::move (f); }

    int getShownWave() const noexcept              { return shownWave; }
    int getHoveredPoint() const noexcept           { return hoveredPoint; }
    bool isDraggingPoint() const noexcept          { return dragging; }
    bool isDimmed() const noexcept                 { return dimmed; }
    const WaveGeometry& getGeometry() const noexcept { return geometry; }
    WavePainter::Scene makeScene() const;

    // Audio thread: the oscillator's phase (cycles) and rate (cycles a second).
    void setPlayPosition (float phase, float rate) noexcept { playPosition.set (phase, rate); }

    // The toolbar's, keys' and menu's changes of the shown wave. False for a value that
    // names no change.
    bool applyModifier (WaveModifier);

    // Records the wave's row in its history unless it is the one recorded last; called
    // before and after every edit.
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

    // The selection moved or was resized: the points follow it.
    void followSelection();
    // The rubber band's animation ended: the selection becomes active.
    void completeRubberBand();
    void toggleStepsDrawing (bool fromMenu);
    void toggleSnap();

    //================================================================== AudioControl, TimerSlave
    void respond (const Event&) override;
    void parameterStepChanged (int index, int step) override;
    void parameterValueChanged (int index, float value) override;
    void tick() override;

    //================================================================== juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    // Logical coordinates of a mouse position: time along the cycle, value across it.
    int timeOf (const juce::MouseEvent& e) const noexcept  { return vertical ? e.y : e.x; }
    int valueOf (const juce::MouseEvent& e) const noexcept { return vertical ? e.x : e.y; }
    juce::Point<int> componentPoint (int time, int value) const noexcept
    {
        return vertical ? juce::Point<int> (value, time) : juce::Point<int> (time, value);
    }

    WaveEdits::Grid grid() const noexcept { return WaveEdits::Grid::of (state.showTriplets != 0 && ! fixedGrid); }
    bool isPinned (int slot) const noexcept { return (slot == 0 && pinFirst) || (slot == 1 && pinSecond); }

    // The only ways the view changes a wave: point parameters, through the editor.
    void setX (int wave, int slot, int x);
    void setY (int wave, int slot, float y);
    void setType (int wave, int slot, int type);
    void setPoint (int wave, int slot, int x, float y, int type);
    void applyRow (int wave, const WavePoints& target);
    int parameterOf (int wave, int slot, int field) const noexcept;

    class SelectionListener;
    class AnimationListener;

    void undo (int wave);
    void redo (int wave);
    // Makes a snapshot from the history the wave's points, or tells noneText if there is none.
    void restoreSnapshot (int wave, const WavePoints* snapshot, const char* noneText);
    juce::Point<int> screenPositionOf (int wave, int slot) const noexcept;
    juce::Rectangle<int> allowedSelectionArea() const noexcept;
    std::unique_ptr<Selection> makeSelection();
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

    WaveEditorState& state;
    ScopeTraceSet* traces;
    int zoomIndex = -1;
    float scopeZoom = 0.5f;

    WaveGeometry geometry;
    bool vertical = true;
    juce::Colour waveColour;
    bool dimmed = false;
    juce::String nameText;
    std::function<juce::String (float)> valueFormatter;
    bool showWave = true;
    bool editable = true;
    bool fixedGrid = false;
    bool pinFirst = false, pinSecond = false;

    int shownWave = 0;
    int hoveredPoint = -1;
    int lastHoverWave = -1;
    PlayPosition playPosition;

    int dragWave = 0;
    bool dragging = false;
    int dragMode = 0;   // 1 placing a new point, 2 moving an existing one
    int lastTime = 0, lastValue = 0;
    int skipCounter = 0;
    juce::Point<int> screenOffset;
    CursorKeeper cursorKeeper;
    bool previousClickLeft = false, thisClickLeft = false;

    std::unique_ptr<Selection> selection;
    bool rubberBand = false;
    juce::Point<int> bandAnchor;
    juce::Random random { juce::Time::currentTimeMillis() };

    bool stepPreview = false;
    float stepX0 = 0.0f, stepX1 = 0.0f, stepY = 0.0f;
    bool readout = false;
    float readoutX = 0.0f, readoutY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (WaveControl)
};
