/*
 * Shows one of several waves of points and edits them through their parameters. Each point's x, y
 * and type is a parameter, and the control is registered under all of them, the visible-wave
 * parameter and the scope zoom. Incoming parameter changes update `state.rows` and repaint the
 * shown wave. Outgoing edits from the owned `WaveGestures` go through `setX`, `setY` and
 * `setType`, which write only fields that differ and are not pinned. Painting builds a `Scene`
 * value from the current state and hands it to `WavePainter`. The editor's tick fetches scope
 * snapshots and table-refresh flags and decides whether a repaint is needed.
 */
#include "WaveControl.h"
#include "Selection.h"
#include "wavemodel/PointParameter.h"
#include "editor/AudioEditorBase.h"
#include "engine/core/AudioProcessorBase.h"
#include "engine/dsp/ScopeTraceSet.h"
#include "engine/events/Event.h"
#include "engine/events/EventIds.h"

namespace wobblor
{

WaveControl::WaveControl (AudioEditorBase* e, WaveEditorState& s, juce::uint32 colour, ScopeTraceSet* t)
    : AudioControl (e, s.firstPointParameter),
      state (s),
      traces (t),
      waveColour (colour),
      gestures (std::make_unique<WaveGestures> (*this, s))
{
    // The zoom parameter comes from the first trace. Without traces the control keeps its initial
    // `zoomIndex`, and `addToEditor` registers no zoom.
    if (traces != nullptr)
        zoomIndex = (*traces)[0].zoom.index;

    // `tick` needs this registration for the scope, refreshed tables and the play highlight to
    // update.
    editor->addTickClient (this);
    // The initial size is taken from the geometry; `resized` later derives both lengths from the
    // actual size and orientation.
    setSize (geometry.valueLength, geometry.timeLength);
    subscribe (kEventProgramLoaded);
    subscribe (kEventAudioReleased);
    subscribe (kEventAudioPrepared);

    // Cursor keys move the wave; a click takes the keyboard focus for them.
    setWantsKeyboardFocus (true);
}

WaveControl::~WaveControl()
{
    // The gestures own the selection, a child of this component: they go first.
    gestures.reset();
}

// Every registration targets this one control, so all point, wave and zoom changes arrive through
// its callbacks.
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
    // The scene points at the snapshot taken on the last tick, not at live audio data.
    s.scope = traces != nullptr ? &traces->takenSnapshot() : nullptr;
    s.scopeZoom = scopeZoom;
    s.inputShown = state.oscInputShown;
    s.outputShown = state.oscOutputShown;
    s.leftShown = state.oscLeftShown;
    s.rightShown = state.oscRightShown;
    s.waveColour = waveColour;
    s.dimmed = dimmed;
    s.showWave = showWave;
    s.editable = editable;
    // Triplet grid lines are shown only when the grid is not fixed.
    s.triplet = state.showTriplets && ! fixedGrid;
    s.hoveredPoint = overlay.hoveredPoint;
    s.dragging = gestures->isDraggingPoint();
    s.stepPreview = overlay.stepPreview;
    s.stepX0 = overlay.stepX0;
    s.stepX1 = overlay.stepX1;
    s.stepY = overlay.stepY;
    s.readout = overlay.readout;
    s.readoutX = overlay.readoutX;
    s.readoutY = overlay.readoutY;
    // The play position is read once, so a single paint uses one consistent span.
    s.play = playPosition.get();
    return s;
}

juce::String WaveControl::readoutText (float value, float time) const
{
    // With no formatter, the value is shown to 3 decimals, e.g. "name : 0.500" followed by "y:
    // 0.250" on a second line.
    return nameText + " : " + (valueFormatter ? valueFormatter (value) : juce::String (value, 3))
           + "\ny: " + juce::String (time, 3);
}

EditorEventEndpoint* WaveControl::getEventEndpoint() const noexcept
{
    return editor;
}

juce::LookAndFeel& WaveControl::getMenuLook()
{
    return editor->getLayout();
}

//==============================================================================
int WaveControl::parameterOf (int wave, int slot, int field) const noexcept
{
    return PointParameter::indexOf (state.firstPointParameter, wave, slot, field);
}

void WaveControl::setX (int wave, int slot, int x)
{
    // A pinned slot's x and type are never written, though its y still is. Comparing with the
    // stored row means an unchanged field causes no parameter write.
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
    // The engine takes the row whole; each change is its own gesture, so that hosts
    // record it as one edit.
    struct WholeEdit
    {
        explicit WholeEdit (AudioProcessorBase& p) : processor (p) { processor.beginWholeEdit(); }
        ~WholeEdit() { processor.endWholeEdit(); }
        AudioProcessorBase& processor;
    } whole (*editor->getProcessor());

    for (int slot = 0; slot < kPointsPerWave; ++slot)
    {
        const auto& row = state.rows[wave];
        // The changed fields are worked out before `setPoint`, because `row` is a reference the
        // parameter callbacks may update. This way the begin and end calls bracket the same
        // fields. The array is read with the field constants as indices, in the order x, y, type.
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

void WaveControl::beginPointGesture (int wave, int slot)
{
    pointGesture (wave, slot, true);
}

void WaveControl::endPointGesture (int wave, int slot)
{
    pointGesture (wave, slot, false);
}

// All three fields are bracketed, pinned or not, so begin and end always pair up.
void WaveControl::pointGesture (int wave, int slot, bool begin)
{
    for (int field : { PointParameter::kX, PointParameter::kY, PointParameter::kType })
    {
        const int index = parameterOf (wave, slot, field);

        if (begin)
            beginGesture (index);
        else
            endGesture (index);
    }
}

//==============================================================================
juce::Point<int> WaveControl::screenPositionOf (int wave, int slot) const noexcept
{
    const auto& row = state.rows[wave];
    // The integer casts drop the fraction of the geometry's pixel positions before they go to
    // `componentPoint`.
    return componentPoint ((int) geometry.timePixelOf (row.x[slot]), (int) geometry.valuePixelOf (row.y[slot]));
}

juce::Rectangle<int> WaveControl::allowedSelectionArea() const noexcept
{
    // The margins are reduced by the selection's border so that a selection round points at the
    // margin's edge still fits. With a value margin of 20 and a time margin of 16, the vertical
    // area is (8, 4, width - 16, height - 9). The time axis is one pixel shorter.
    const int e = geometry.valueMargin - Selection::kBorder, f = geometry.timeMargin - Selection::kBorder;
    return vertical ? juce::Rectangle<int> (e, f, getWidth() - 2 * e, getHeight() - 2 * f - 1)
                    : juce::Rectangle<int> (f, e, getWidth() - 2 * f - 1, getHeight() - 2 * e);
}

//==============================================================================
void WaveControl::respond (const Event& event)
{
    switch (event.id)
    {
        // clang-format off
        case kEventProgramLoaded:   gestures->clearSelection(); break;
        // The wave is drawn dimmed between the audio being released and prepared again.
        case kEventAudioReleased:   dimmed = true; repaint(); break;
        case kEventAudioPrepared:   dimmed = false; repaint(); break;
        default:                    break;
        // clang-format on
    }
}

void WaveControl::parameterStepChanged (int index, int step)
{
    if (PointParameter p; PointParameter::fromIndex (state.firstPointParameter, index, p))
    {
        auto& row = state.rows[p.wave];

        // Only x and type come as steps; a y index returns here without change.
        if (p.field == PointParameter::kX)
        {
            // x is clamped into 0 … `kMaxX` before it is stored or compared, so an out-of-range
            // step cannot move a point off the grid.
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

        // Changes to hidden waves are stored but cost no repaint.
        if (p.wave == shownWave)
            repaint();

        return;
    }

    // The visible-wave parameter.
    const int wave = juce::jlimit (0, kNumWaves - 1, step);

    if (wave == shownWave)
        return;

    // The selection holds points of the wave that was shown, so it is cleared before the switch.
    gestures->clearSelection();
    shownWave = wave;
    repaint();
}

void WaveControl::parameterValueChanged (int index, float value)
{
    if (PointParameter p; PointParameter::fromIndex (state.firstPointParameter, index, p))
    {
        auto& y = state.rows[p.wave].y[p.slot];

        // Only y comes as a value; an equal value is skipped so that no repaint follows.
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
    // The scope counts as shown only with a trace set, at least one of input or output, and at
    // least one of left or right.
    const bool scopeShown = traces != nullptr && (state.oscInputShown || state.oscOutputShown)
                            && (state.oscLeftShown || state.oscRightShown);
    bool tableRefreshed = false;

    // Taking asks the audio thread for the next copy; a hidden scope asks for none.
    if (scopeShown)
        traces->takeSnapshot();

    if (showWave)
        if (auto* flag = state.displayUpdated[shownWave])
            tableRefreshed = flag->exchange (0, std::memory_order_acquire) != 0;

    // A visible scope repaints every tick. A table repaints only when refreshed, and the play
    // highlight only while the wave is editable.
    if (scopeShown || tableRefreshed || (playPosition.get().active && editable))
        repaint();
}

//==============================================================================
void WaveControl::resized()
{
    // In the vertical view time runs down, so the axes swap.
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
    // A hidden view drops its selection, so no handles or cursor hiding outlive it.
    if (! isVisible())
        gestures->clearSelection();
}

void WaveControl::paint (juce::Graphics& g)
{
    WavePainter::paint (g, makeScene());
}

//==============================================================================
void WaveControl::mouseEnter (const juce::MouseEvent&)
{
    // The help hint is shown only for an editable wave, and it is cleared on exit under the same
    // condition.
    if (editable)
        postMessage (juce::String ("Click the ") + JucePlugin_Manufacturer + " logo for help on wave editing.");
}

void WaveControl::mouseExit (const juce::MouseEvent& e)
{
    if (editable)
        postMessage ({});

    // The gestures see the exit too, whether or not the wave is editable.
    gestures->mouseExit (e);
}

}   // namespace wobblor
