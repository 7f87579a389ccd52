#pragma once

#include "wavemodel/WaveGeometry.h"
#include "wavemodel/WavePoints.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

class EditorEventEndpoint;
class CursorKeeper;

// What an edit of the wave may do to the view and, through it, to the plug-in: the
// gestures decide, this carries it out. Points change only through their parameters, so
// the host records every edit. The view implements it; the gestures know nothing else.
class WaveEditTarget
{
public:
    // What is drawn over the wave while the user works on it.
    struct Overlay
    {
        int hoveredPoint = -1;
        bool stepPreview = false;
        float stepX0 = 0.0f, stepX1 = 0.0f, stepY = 0.0f;
        bool readout = false;
        float readoutX = 0.0f, readoutY = 0.0f;
    };

    virtual ~WaveEditTarget() = default;

    //================================================================== the shown wave
    virtual int getShownWave() const noexcept = 0;
    virtual bool isShowingWave() const noexcept = 0;
    virtual bool isEditable() const noexcept = 0;
    virtual bool hasFixedGrid() const noexcept = 0;
    // A pinned slot keeps its time and type.
    virtual bool isPinned (int slot) const noexcept = 0;

    //================================================================== point parameters
    virtual void setX (int wave, int slot, int x) = 0;
    virtual void setY (int wave, int slot, float y) = 0;
    virtual void setType (int wave, int slot, int type) = 0;
    // The whole row as the host's edit of each changed parameter.
    virtual void applyRow (int wave, const WavePoints& target) = 0;
    // The host's gestures on a point's three parameters, for the length of a drag.
    virtual void beginPointGesture (int wave, int slot) = 0;
    virtual void endPointGesture (int wave, int slot) = 0;

    //================================================================== geometry
    virtual const WaveGeometry& getGeometry() const noexcept = 0;
    // Logical coordinates of a position in the view: time along the cycle, value across it.
    virtual int timeOf (juce::Point<int>) const noexcept = 0;
    virtual int valueOf (juce::Point<int>) const noexcept = 0;
    virtual juce::Point<int> componentPoint (int time, int value) const noexcept = 0;
    virtual juce::Point<int> screenPositionOf (int wave, int slot) const noexcept = 0;
    virtual juce::Point<int> desktopPointOf (juce::Point<int> local) const = 0;
    virtual juce::Rectangle<int> allowedSelectionArea() const noexcept = 0;

    //================================================================== what the view shows
    virtual void setOverlay (const Overlay&) = 0;
    virtual void redraw() = 0;
    // A component over the wave (a selection), and its removal.
    virtual void addOverWave (juce::Component&) = 0;
    virtual void removeFromWave (juce::Component&) = 0;
    // A line in the editor's message area, and an event to the rest of the editor.
    virtual void tell (const juce::String& text) = 0;
    virtual void announce (int eventId) = 0;
    virtual juce::String readoutText (float value, float time) const = 0;
    // What new controls over the wave belong to, and the look of its menu.
    virtual EditorEventEndpoint* getEventEndpoint() const noexcept = 0;
    virtual juce::LookAndFeel& getMenuLook() = 0;

    //================================================================== pointer and keys
    virtual void takeKeyboardFocus() = 0;
    virtual void hideCursor (CursorKeeper&) = 0;
};

}   // namespace wobblor
