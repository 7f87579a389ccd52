#pragma once

#include "PlayPosition.h"
#include "Selection.h"
#include "WaveControlPopup.h"
#include "WaveGestures.h"
#include "wavemodel/WaveEdits.h"
#include "WaveEditorState.h"
#include "WavePainter.h"
#include "editor/AudioControl.h"
#include "editor/Pointer.h"
#include "editor/TimerSlave.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AudioEditorBase;
class ScopeTraceSet;

// The wave editor's view: shows one of the ten waves over the oscilloscope, with what the
// user is doing to it (WaveGestures decides that). It reads the plug-in only through its
// parameter hooks, the display tables and the traces, and changes it only through point
// parameters, so the host records every edit. The view is vertical: time runs down,
// value 1 is at the left.
class WaveControl : public AudioControl, public TimerSlave, public juce::Component
{
public:
    using WaveModifier = WaveGestures::Modifier;
    static constexpr auto DeletePoints = WaveGestures::DeletePoints;
    static constexpr auto ValueUp = WaveGestures::ValueUp, ValueUpFine = WaveGestures::ValueUpFine;
    static constexpr auto ValueDown = WaveGestures::ValueDown, ValueDownFine = WaveGestures::ValueDownFine;
    static constexpr auto TimeEarlier = WaveGestures::TimeEarlier, TimeEarlierFine = WaveGestures::TimeEarlierFine;
    static constexpr auto TimeLater = WaveGestures::TimeLater, TimeLaterFine = WaveGestures::TimeLaterFine;
    static constexpr auto ShapeSine = WaveGestures::ShapeSine, ShapeTriangle = WaveGestures::ShapeTriangle;
    static constexpr auto Randomize = WaveGestures::Randomize;
    static constexpr auto Undo = WaveGestures::Undo, Redo = WaveGestures::Redo;

    static constexpr int kSkippedMoves = WaveGestures::kSkippedMoves;

    // What is drawn over the wave while the user works on it.
    struct Overlay
    {
        int hoveredPoint = -1;
        bool stepPreview = false;
        float stepX0 = 0.0f, stepX1 = 0.0f, stepY = 0.0f;
        bool readout = false;
        float readoutX = 0.0f, readoutY = 0.0f;
    };

    WaveControl (AudioEditorBase* editor, WaveEditorState& state, juce::uint32 waveColour, ScopeTraceSet* traces);
    ~WaveControl() override;

    // Registers the view under the visible-wave parameter, every point parameter and the
    // oscilloscope's zoom, so that each of their changes reaches the hooks below.
    void addToEditor (int visibleWaveIndex);

    void setNameText (const juce::String& text) { nameText = text; }
    void setValueFormatter (std::function<juce::String (float)> f) { valueFormatter = std::move (f); }
    juce::String readoutText (float value, float time) const;

    int getShownWave() const noexcept { return shownWave; }
    int getHoveredPoint() const noexcept { return overlay.hoveredPoint; }
    bool isDraggingPoint() const noexcept { return gestures->isDraggingPoint(); }
    bool isDimmed() const noexcept { return dimmed; }
    bool isShowingWave() const noexcept { return showWave; }
    bool isEditable() const noexcept { return editable; }
    bool hasFixedGrid() const noexcept { return fixedGrid; }
    const WaveGeometry& getGeometry() const noexcept { return geometry; }
    WavePainter::Scene makeScene() const;

    Overlay overlay;

    // Audio thread: the oscillator's phase (cycles) and rate (cycles a second).
    void setPlayPosition (float phase, float rate) noexcept { playPosition.set (phase, rate); }

    //================================================================== what the user does
    WaveGestures& getGestures() noexcept { return *gestures; }
    bool applyModifier (WaveModifier m) { return gestures->applyModifier (m); }
    void commitHistory (int wave) { gestures->commitHistory (wave); }
    void copy (int wave) { gestures->copy (wave); }
    void paste (int wave) { gestures->paste (wave); }
    bool hasSelection() const noexcept { return gestures->hasSelection(); }
    Selection* getSelection() const noexcept { return gestures->getSelection(); }
    void clearSelection() { gestures->clearSelection(); }
    void selectAll (int wave) { gestures->selectAll (wave); }
    void flipValues (int wave) { gestures->flipValues (wave); }
    WaveControlPopup::Facts menuFacts() const { return gestures->menuFacts(); }
    void performMenuItem (int id) { gestures->performMenuItem (id); }
    void followSelection() { gestures->followSelection(); }
    void completeRubberBand() { gestures->completeRubberBand(); }
    void toggleStepsDrawing (bool fromMenu) { gestures->toggleStepsDrawing (fromMenu); }
    void toggleSnap() { gestures->toggleSnap(); }

    //================================================================== the wave's points
    // The only ways the view changes a wave: point parameters, through the editor.
    void setX (int wave, int slot, int x);
    void setY (int wave, int slot, float y);
    void setType (int wave, int slot, int type);
    void setPoint (int wave, int slot, int x, float y, int type);
    void applyRow (int wave, const WavePoints& target);
    int parameterOf (int wave, int slot, int field) const noexcept;
    bool isPinned (int slot) const noexcept { return (slot == 0 && pinFirst) || (slot == 1 && pinSecond); }

    //================================================================== geometry
    // Logical coordinates of a mouse position: time along the cycle, value across it.
    int timeOf (const juce::MouseEvent& e) const noexcept { return vertical ? e.y : e.x; }
    int valueOf (const juce::MouseEvent& e) const noexcept { return vertical ? e.x : e.y; }
    int timeOf (juce::Point<int> p) const noexcept { return vertical ? p.y : p.x; }
    int valueOf (juce::Point<int> p) const noexcept { return vertical ? p.x : p.y; }
    juce::Point<int> componentPoint (int time, int value) const noexcept
    {
        return vertical ? juce::Point<int> (value, time) : juce::Point<int> (time, value);
    }
    juce::Point<int> screenPositionOf (int wave, int slot) const noexcept;
    juce::Rectangle<int> allowedSelectionArea() const noexcept;
    AudioEditorBase* getEditor() const noexcept { return editor; }

    //================================================================== AudioControl, TimerSlave
    void respond (const Event&) override;
    void parameterStepChanged (int index, int step) override;
    void parameterValueChanged (int index, float value) override;
    void tick() override;

    //================================================================== juce::Component
    void mouseMove (const juce::MouseEvent& e) override { gestures->mouseMove (e); }
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override { gestures->mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { gestures->mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { gestures->mouseUp (e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { gestures->mouseDoubleClick (e); }
    bool keyPressed (const juce::KeyPress& key) override { return gestures->keyPressed (key); }
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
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
    PlayPosition playPosition;
    std::unique_ptr<WaveGestures> gestures;

    JUCE_DECLARE_NON_COPYABLE (WaveControl)
};
