#pragma once

#include "PlayPosition.h"
#include "wavemodel/WaveGeometry.h"
#include "wavemodel/WavePoints.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace wobblor
{

struct ScopeSnapshot;

// Paints the wave view from a description of what it shows: the oscilloscope behind,
// the grid, the drag readout, the wave with its faint neighbouring periods, the cycle's
// boundaries, the step preview and the points. Geometry is worked out in the view's
// logical coordinates (time along x) and drawn transposed: time runs down the screen,
// value 1 at the left edge.
class WavePainter
{
public:
    struct Scene
    {
        WaveGeometry geometry;
        const std::atomic<float>* table = nullptr;   // one cycle, -1..1; null draws the centre
        const WavePoints* points = nullptr;
        const ScopeSnapshot* scope = nullptr;        // the traces behind the wave; null draws none
        float scopeZoom = 0.5f;                      // "Oscilloscope Zoom", 0..1
        bool inputShown = true, outputShown = true, leftShown = true, rightShown = true;

        juce::Colour waveColour { 0xffec7811 };
        bool dimmed = false;
        bool showWave = true;
        bool editable = true;
        bool triplet = false;

        int hoveredPoint = -1;
        bool dragging = false;
        bool stepPreview = false;
        float stepX0 = 0.0f, stepX1 = 0.0f, stepY = 0.0f;
        bool readout = false;
        float readoutX = 0.0f, readoutY = 0.0f;
        PlayPosition::Span play { false, 0.0f, 0.0f };
    };

    static void paint (juce::Graphics&, const Scene&);

    // The wave's colour, greyed while the audio side is stopped.
    static juce::Colour lineColour (const Scene&);
    // The output's envelope: the wave colour, paler and darker.
    static juce::Colour outputScopeColour (juce::Colour wave);

private:
    static void paintScope (juce::Graphics&, const Scene&);
    static void paintScopePair (juce::Graphics&, const Scene&, int first, juce::Colour);
    static void paintGrid (juce::Graphics&, const Scene&);
    static void paintReadout (juce::Graphics&, const Scene&);
    static void paintWave (juce::Graphics&, const Scene&);
    static void paintBoundaries (juce::Graphics&, const Scene&);
    static void paintStepPreview (juce::Graphics&, const Scene&);
    static void paintPoints (juce::Graphics&, const Scene&);
    static void paintPoint (juce::Graphics&, juce::Point<float> centre, int type, bool hovered, const Scene&);
};

}   // namespace wobblor
