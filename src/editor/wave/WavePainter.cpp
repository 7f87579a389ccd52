/*
 * Draws one scene of the wave view as layers: scope traces, grid, readout crosshair, the wave
 * line, cycle boundaries, a step preview and the points. paint runs the layers in a fixed order,
 * each gated by a Scene flag, so later layers draw over earlier ones. The view is transposed:
 * logical time runs down the screen's y axis and value across its x axis, and every shape goes
 * through screen or screenRect to swap them. Sizes and pixel conversions come from the scene's
 * WaveGeometry; the wave is read from a table of atomics that may be null.
 */
#include "WavePainter.h"
#include "engine/dsp/ScopeTraceSet.h"

#include <cmath>

namespace wobblor
{

namespace
{
// Logical (time, value) to the screen: the view is transposed.
juce::Point<float> screen (float time, float value) noexcept { return { value, time }; }

// Swaps the size as well as the position, so a length along time becomes the rectangle's height.
juce::Rectangle<float> screenRect (float time, float value, float timeLength, float valueLength) noexcept
{
    return { value, time, valueLength, timeLength };
}

// Lines along the value axis at n - 1 evenly spread time pixels, inside the value margins.
void timeLines (juce::Graphics& g, const WaveGeometry& geo, int n)
{
    // The step may be fractional; each line's position is truncated to a whole pixel. With an
    // extent of 256 and n = 64, lines fall every 4 pixels, 63 in all, leaving the two cycle edges
    // to paintBoundaries.
    const float step = (float) geo.timeExtent() / (float) n;
    const float length = (float) (geo.valueLength - 2 * geo.valueMargin - 1);
    float position = (float) geo.timeMargin;

    for (int k = 1; k < n; ++k)
    {
        position += step;
        g.fillRect (screenRect ((float) (int) position, (float) (geo.valueMargin + 1), 1.0f, length));
    }
}

// Lines along the whole time axis at n + 1 evenly spread value pixels.
void valueLines (juce::Graphics& g, const WaveGeometry& geo, int n)
{
    // Draws n + 1 lines, both value edges included: n = 4 gives lines at the margin, a quarter, a
    // half, three quarters and the full extent.
    const float step = (float) geo.valueExtent() / (float) n;
    float position = (float) geo.valueMargin;

    for (int k = 0; k <= n; ++k)
    {
        g.fillRect (screenRect (0.0f, (float) (int) position, (float) geo.timeLength, 1.0f));
        position += step;
    }
}

void ring (juce::Graphics& g, juce::Point<float> centre, float diameter, float width, juce::Colour colour)
{
    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre), width);
}

void disc (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

// A null table reads as 0 at every index, so the wave draws flat at the pixel of value 0.
float tableAt (const std::atomic<float>* table, int index) noexcept
{
    return table != nullptr ? table[index].load (std::memory_order_relaxed) : 0.0f;
}
} // namespace

juce::Colour WavePainter::lineColour (const Scene& s)
{
    // A dimmed scene keeps a tenth of the saturation and 80% of the brightness.
    return s.dimmed ? s.waveColour.withMultipliedSaturation (0.1f).withMultipliedBrightness (0.8f) : s.waveColour;
}

juce::Colour WavePainter::outputScopeColour (juce::Colour wave)
{
    return wave.interpolatedWith (juce::Colours::white.withAlpha (0.4f), 0.8f).withMultipliedBrightness (0.8f);
}

void WavePainter::paint (juce::Graphics& g, const Scene& s)
{
    // Scope first, points last, so traces sit under the grid and the points are never covered.
    if (s.scope != nullptr)
        paintScope (g, s);

    if (s.editable)
        paintGrid (g, s);

    if (s.readout)
        paintReadout (g, s);

    if (s.showWave)
        paintWave (g, s);

    if (s.editable)
        paintBoundaries (g, s);

    if (s.stepPreview)
        paintStepPreview (g, s);

    if (s.showWave && s.editable)
        paintPoints (g, s);
}

//==============================================================================
void WavePainter::paintScope (juce::Graphics& g, const Scene& s)
{
    if (s.inputShown)
        paintScopePair (g, s, ScopeTraceSet::kInputLeft, juce::Colour (0x66787878));

    if (s.outputShown)
        paintScopePair (g, s, ScopeTraceSet::kOutputLeft, outputScopeColour (s.waveColour));
}

// Traces first and first + 1 are the left and right channels, drawn as bars from two centres 7
// pixels apart, the left one growing leftward and the right one rightward, one bar per time row.
void WavePainter::paintScopePair (juce::Graphics& g, const Scene& s, int first, juce::Colour colour)
{
    const auto& geo = s.geometry;
    const auto& scope = *s.scope;

    // Unity at 5/13; each thirteenth doubles or halves the height.
    const float gain = std::exp2 (13.0f * s.scopeZoom) / 32.0f;
    const float centreLeft = (float) geo.valueLength / 2.0f - 3.5f;
    const float centreRight = (float) geo.valueLength / 2.0f + 3.5f;
    const float reach = centreLeft - (float) geo.valueMargin - 2.0f;
    const int rows = std::min (geo.timeExtent(), ScopeTrace::kMaxColumns);

    auto level = [gain, &scope] (int trace, int k)
    {
        const float low = std::abs (scope.minimum[trace][k]);
        const float high = std::abs (scope.maximum[trace][k]);
        // The larger magnitude of a row's minimum and maximum, clamped to 1 so a bar never passes
        // reach.
        return std::min (gain * std::max (low, high), 1.0f);
    };

    g.setColour (colour);

    for (int k = 0; k < rows; ++k)
    {
        const float y = (float) (geo.timeMargin + k);

        if (s.leftShown)
            if (const float e = centreLeft - level (first, k) * reach + 0.75f; e < centreLeft)
                g.fillRect (juce::Rectangle<float> (e, y, centreLeft - e, 1.0f));

        if (s.rightShown)
            if (const float e = centreRight + level (first + 1, k) * reach - 0.75f; e > centreRight)
                g.fillRect (juce::Rectangle<float> (centreRight, y, e - centreRight, 1.0f));
    }
}

void WavePainter::paintGrid (juce::Graphics& g, const Scene& s)
{
    const auto& geo = s.geometry;

    // Fine to coarse with rising alpha; coarse lines fall on fine ones and add to them, so major
    // lines look brightest. Triplet mode divides time by 48, 12 and 3 instead of 64, 16 and 4.
    g.setColour (juce::Colour (0x08ffffff));
    timeLines (g, geo, s.triplet ? 48 : 64);
    valueLines (g, geo, s.triplet ? 12 : 16);

    g.setColour (juce::Colour (0x0cffffff));
    timeLines (g, geo, s.triplet ? 12 : 16);
    valueLines (g, geo, 4);

    g.setColour (juce::Colour (0x14ffffff));
    timeLines (g, geo, s.triplet ? 3 : 4);
    valueLines (g, geo, 4);
}

void WavePainter::paintReadout (juce::Graphics& g, const Scene& s)
{
    const auto& geo = s.geometry;
    // readoutX and readoutY are fractions of the extents; the value is inverted, so readoutY = 1
    // lands on the value margin. The 0.01 keeps an exact product from truncating a pixel low.
    const int time = (int) ((float) geo.timeExtent() * s.readoutX + (float) geo.timeMargin + 0.01f);
    const int value = (int) ((float) geo.valueExtent() * (1.0f - s.readoutY) + (float) geo.valueMargin);

    g.setColour (juce::Colour (0xffa0a0a0));
    g.fillRect (screenRect ((float) time, 0.0f, 1.0f, (float) geo.valueLength));
    g.fillRect (screenRect (0.0f, (float) value, (float) geo.timeLength, 1.0f));
}

void WavePainter::paintWave (juce::Graphics& g, const Scene& s)
{
    const auto& geo = s.geometry;
    const int extent = geo.timeExtent();
    // Table indices per pixel; the running position is truncated to an index for each pixel along
    // the cycle.
    const float step = (float) WaveGeometry::kCycle / (float) extent;
    const float start = (float) geo.timeMargin;
    auto pixel = [&] (int index) { return geo.valuePixelOfTable (tableAt (s.table, index)); };

    juce::Path line;
    line.preallocateSpace (3 * extent + 3);
    line.startNewSubPath (screen (start, pixel (0)));

    float position = 0.0f;
    for (int i = 1; i < extent; ++i)
    {
        position += step;
        line.lineTo (screen (start + (float) i, pixel ((int) position)));
    }

    const juce::Colour c1 = lineColour (s);
    const juce::PathStrokeType stroke (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // The play gradient is only drawn on an editable view; otherwise the line is plain.
    if (s.play.active && s.editable)
    {
        // A bright head at the play position fading back over the tail; when the tail
        // wraps past the cycle's end, both ends take the brightness of that point.
        const auto& w = s.waveColour;
        // A weighted brightness of the wave colour sets how far toward white the head is lifted.
        const float white = std::sqrt (0.691f * w.getFloatGreen() * w.getFloatGreen()
                                       + 0.241f * w.getFloatRed() * w.getFloatRed()
                                       + 0.068f * w.getFloatBlue() * w.getFloatBlue());
        const float tail = s.play.tail, head = s.play.head;
        // When the tail wraps, the cycle's ends sit part way along the fade. Tail 0.9 and head 0.1
        // give 0.1 / 0.2 = 0.5, so both ends get half the head's lift.
        const auto ends = tail > head ? c1.interpolatedWith (juce::Colours::white, white * (1.0f - tail) / (head + 1.0f - tail))
                                      : c1;

        // The gradient runs along the time axis over one cycle, so tail and head are fractions of
        // the cycle.
        juce::ColourGradient gradient (ends, screen (start, 0.0f), ends, screen (start + (float) extent, 0.0f), false);
        gradient.addColour (tail, c1);
        gradient.addColour (head, c1.interpolatedWith (juce::Colours::white, white));
        // Just after the head the colour drops straight back to the plain line, so only the span
        // behind the head is lit.
        gradient.addColour (std::min (head + 0.005f, 1.0f), c1);
        g.setGradientFill (gradient);
    }
    else
    {
        g.setColour (c1);
    }

    g.strokePath (line, stroke);

    // One period in full, its neighbours faintly in the margins.
    g.setColour (c1.withMultipliedSaturation (0.4f).withMultipliedBrightness (0.3f));

    // Continues past the cycle's end for the margin's width, reading the table again from index 0,
    // since the wave repeats.
    juce::Path after;
    after.startNewSubPath (line.getCurrentPosition());
    position = 0.0f;
    for (int k = 0; k < geo.timeMargin; ++k)
    {
        after.lineTo (screen (start + (float) (extent + k), pixel ((int) position)));
        position += step;
    }
    g.strokePath (after, stroke);

    // Walks backward from the cycle's start into the top margin, reading the table from its end,
    // with a thinner stroke.
    juce::Path before;
    before.startNewSubPath (screen (start, pixel (0)));
    position = (float) WaveGeometry::kCycle;
    for (int k = 1; k <= geo.timeMargin; ++k)
    {
        position -= step;
        before.lineTo (screen (start - (float) k, pixel ((int) position)));
    }
    g.strokePath (before, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void WavePainter::paintBoundaries (juce::Graphics& g, const Scene& s)
{
    const auto& geo = s.geometry;
    const float length = (float) (geo.valueLength - 2 * geo.valueMargin - 1);

    g.setColour (juce::Colour (0x59ffffff));
    // One line at each edge of the cycle, inside the value margins.
    for (int time : { geo.timeMargin, geo.timeLength - geo.timeMargin })
        g.fillRect (screenRect ((float) time, (float) (geo.valueMargin + 1), 1.0f, length));
}

void WavePainter::paintStepPreview (juce::Graphics& g, const Scene& s)
{
    const juce::Colour colour (0xffdddddd);
    // Insets the line by the handles' radius of 3.5 so it meets their rims; handles less than 7
    // pixels apart get no line.
    const float from = s.stepX0 + 3.5f, to = s.stepX1 - 3.5f;

    g.setColour (colour);
    if (to > from)
        g.fillRect (screenRect (from, (float) (int) (s.stepY + 0.5f), to - from, 1.0f));

    for (float x : { s.stepX0, s.stepX1 })
    {
        const auto centre = screen (x, s.stepY + 0.5f);
        disc (g, centre, 7.0f, s.waveColour.withAlpha (0.4f));
        ring (g, centre, 7.0f, 1.0f, colour);
    }
}

void WavePainter::paintPoints (juce::Graphics& g, const Scene& s)
{
    if (s.points == nullptr)
        return;

    const auto& p = *s.points;

    // Slots of type 0 hold no point and are skipped.
    for (int slot = 0; slot < kPointsPerWave; ++slot)
        if (p.type[slot] > 0)
            paintPoint (g, screen (s.geometry.timePixelOf (p.x[slot]), s.geometry.valuePixelOf (p.y[slot])),
                        p.type[slot], slot == s.hoveredPoint, s);
}

void WavePainter::paintPoint (juce::Graphics& g, juce::Point<float> centre, int type, bool hovered, const Scene& s)
{
    const juce::Colour base = lineColour (s);
    const juce::Colour shadow (0x99000000);
    const juce::Colour face (0xf0ffffff);
    const bool d = s.dragging;

    // While dragging, the halo shrinks slightly and turns more opaque: for type 2 a disc of 15
    // instead of 17 pixels, for other disc types 17 instead of 19.
    if (hovered)
    {
        const auto halo = base.withBrightness (1.0f).withAlpha (d ? 0.7f : 0.4f);

        if (type == 1)
            ring (g, centre, 2.0f * (d ? 5.5f : 6.0f), d ? 3.5f : 4.0f, halo);
        else
            disc (g, centre, 2.0f * (type == 2 ? (d ? 7.5f : 8.5f) : (d ? 8.5f : 9.5f)), halo);
    }

    // Once through the curve: a ring; twice or three times: a disc, bigger for a corner.
    if (type == 1)
    {
        // A light ring of 5 pixels between two shadow rings of 7 and 3.
        ring (g, centre, 7.0f, 1.0f, shadow);
        ring (g, centre, 3.0f, 1.0f, shadow);
        ring (g, centre, 5.0f, 1.0f, juce::Colour (0xffe0e0e0));
    }
    else
    {
        // The face disc is drawn last and the same size as the grey ring, covering its inner half,
        // with a wider shadow ring around the outside.
        const float size = type == 2 ? 5.0f : 7.0f;
        ring (g, centre, size, 1.0f, base.withSaturation (0.0f));
        ring (g, centre, size + 3.0f, 1.5f, shadow);
        disc (g, centre, size, face);
    }
}

}   // namespace wobblor
