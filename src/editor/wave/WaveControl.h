#pragma once

#include "PlayPosition.h"
#include "WaveEditTarget.h"
#include "WaveGestures.h"
#include "WaveEditorState.h"
#include "WavePainter.h"
#include "editor/AudioControl.h"
#include "editor/Pointer.h"
#include "editor/EditorTickClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace wobblor
{

class AudioEditorBase;
class ScopeTraceSet;

// The wave editor's view: shows one of the ten waves over the oscilloscope, with what the
// user is doing to it. Its gestures decide that and act through the edit target this view
// is. It reads the plug-in only through its parameter hooks, the display tables and the
// traces, and changes it only through point parameters, so the host records every edit.
// The view is vertical: time runs down, value 1 is at the left.
class WaveControl : public AudioControl, public EditorTickClient, public juce::Component, public WaveEditTarget
{
public:
    WaveControl (AudioEditorBase* editor, WaveEditorState& state, juce::uint32 waveColour, ScopeTraceSet* traces);
    ~WaveControl() override;

    // Registers the view under the visible-wave parameter, every point parameter and the
    // oscilloscope's zoom, so that each of their changes reaches the hooks below.
    void addToEditor (int visibleWaveIndex);

    void setNameText (const juce::String& text) { nameText = text; }
    void setValueFormatter (std::function<juce::String (float)> f) { valueFormatter = std::move (f); }

    int getHoveredPoint() const noexcept { return overlay.hoveredPoint; }
    bool isDimmed() const noexcept { return dimmed; }
    WavePainter::Scene makeScene() const;

    // Audio thread: the oscillator's phase (cycles) and rate (cycles a second).
    void setPlayPosition (float phase, float rate) noexcept { playPosition.set (phase, rate); }

    // What the user does: edits, selections, the menu and the toolbar's commands.
    WaveGestures& getGestures() noexcept { return *gestures; }

    //================================================================== WaveEditTarget
    int getShownWave() const noexcept override { return shownWave; }
    bool isShowingWave() const noexcept override { return showWave; }
    bool isEditable() const noexcept override { return editable; }
    bool hasFixedGrid() const noexcept override { return fixedGrid; }
    bool isPinned (int slot) const noexcept override { return (slot == 0 && pinFirst) || (slot == 1 && pinSecond); }

    // The only ways the view changes a wave: point parameters, through the editor.
    void setX (int wave, int slot, int x) override;
    void setY (int wave, int slot, float y) override;
    void setType (int wave, int slot, int type) override;
    void applyRow (int wave, const WavePoints& target) override;
    void beginPointGesture (int wave, int slot) override;
    void endPointGesture (int wave, int slot) override;

    const WaveGeometry& getGeometry() const noexcept override { return geometry; }
    int timeOf (juce::Point<int> p) const noexcept override { return vertical ? p.y : p.x; }
    int valueOf (juce::Point<int> p) const noexcept override { return vertical ? p.x : p.y; }
    juce::Point<int> componentPoint (int time, int value) const noexcept override
    {
        return vertical ? juce::Point<int> (value, time) : juce::Point<int> (time, value);
    }
    juce::Point<int> screenPositionOf (int wave, int slot) const noexcept override;
    juce::Point<int> desktopPointOf (juce::Point<int> local) const override { return localPointToGlobal (local); }
    juce::Rectangle<int> allowedSelectionArea() const noexcept override;

    void setOverlay (const Overlay& o) override { overlay = o; }
    void redraw() override { repaint(); }
    void addOverWave (juce::Component& c) override { addAndMakeVisible (c); }
    void removeFromWave (juce::Component& c) override { removeChildComponent (&c); }
    void tell (const juce::String& text) override { postMessage (text); }
    void announce (int eventId) override { postAction (eventId); }
    juce::String readoutText (float value, float time) const override;
    EditorEventEndpoint* getEventEndpoint() const noexcept override;
    juce::LookAndFeel& getMenuLook() override;
    void takeKeyboardFocus() override { grabKeyboardFocus(); }
    void hideCursor (CursorKeeper& keeper) override { keeper.hide (*this); }

    //================================================================== AudioControl, EditorTickClient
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
    void setPoint (int wave, int slot, int x, float y, int type);
    int parameterOf (int wave, int slot, int field) const noexcept;
    void pointGesture (int wave, int slot, bool begin);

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
    Overlay overlay;
    PlayPosition playPosition;
    std::unique_ptr<WaveGestures> gestures;

    JUCE_DECLARE_NON_COPYABLE (WaveControl)
};

}   // namespace wobblor
