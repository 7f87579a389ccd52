/*
 * Collects a render's per-sample left and right gains into one bucket per pixel column and draws
 * them as a PNG with two panels. The upper panel shows pan position and the lower one the two
 * gains, both over a beat and bar grid with note and hit markers. Callers feed gains in order
 * through add, which keeps a running sample count across calls, and register notes, hits and
 * titles. They then call write, which renders with draw. Each column keeps the minimum, maximum
 * and sum of its samples, so draw can show both the spread and the mean.
 */
#include "PanPlot.h"
#include "RenderError.h"

#include <cmath>

namespace
{
    const juce::Colour background (0xfffbfbf8);
    const juce::Colour panel (0xffffffff);
    const juce::Colour border (0xffb8b8b8);
    const juce::Colour barLine (0xff8c8c8c);
    const juce::Colour beatLine (0xffe6e6e6);
    const juce::Colour text (0xff303030);
    const juce::Colour panColour (0xff1f5fa8);
    const juce::Colour leftColour (0xff1f77b4);
    const juce::Colour rightColour (0xffe8630a);
    const juce::Colour noteColour (0xff6a3d9a);
    const juce::Colour hitColour (0xffd62728);

    // Pixel rows of the two panels; titles, labels and legends are placed relative to these rows.
    constexpr float kPanTop = 104.0f, kPanBottom = 446.0f;
    constexpr float kGainTop = 492.0f, kGainBottom = 702.0f;
    // Gain at the top of the gain panel; larger values are drawn at the top edge.
    constexpr float kMaxGain = 1.5f;

    juce::Font font (float size, bool bold = false)
    {
        return juce::Font (size, bold ? juce::Font::bold : juce::Font::plain);
    }
}

// total is at least 1, so the column mapping in add and xOfSample never divides by zero. There is
// one column per pixel between the margins.
PanPlot::PanPlot (juce::int64 totalSamples, double rate, double tempo, int w, int h)
    : total (juce::jmax ((juce::int64) 1, totalSamples)), sampleRate (rate), bpm (tempo), width (w), height (h),
      columns ((size_t) (w - left - right))
{
}

float PanPlot::panOf (float l, float r) noexcept
{
    // Power-weighted balance: +1 is left only, -1 right only, 0 equal. Example: l = 0.6 and r =
    // 0.8 give (0.36 - 0.64) / 1 = -0.28, a little right of centre. Near silence the pan is taken
    // as centre rather than dividing by almost zero.
    const float power = l * l + r * r;
    return power > 1.0e-12f ? (l * l - r * r) / power : 0.0f;
}

void PanPlot::add (const juce::AudioBuffer<float>& gains, int offset, int n)
{
    const auto* l = gains.getReadPointer (0, offset);
    // A one-channel buffer is read as both sides, which plots as centre.
    const auto* r = gains.getReadPointer (juce::jmin (1, gains.getNumChannels() - 1), offset);

    for (int i = 0; i < n; ++i, ++written)
    {
        // Samples past the length given at construction are dropped. written keeps counting across
        // calls, so add must receive the render's blocks in order.
        if (written >= total)
            return;

        // Example: 480000 samples over 1000 columns put 480 samples in each column, and sample
        // 1000 falls in column 2.
        auto& c = columns[(size_t) (written * (juce::int64) columns.size() / total)];
        const float gl = std::abs (l[i]), gr = std::abs (r[i]);
        const float p = panOf (gl, gr);

        // The first sample of a column seeds its minima and maxima, so their starting values never
        // enter the ranges.
        if (c.count == 0)
        {
            c.panMin = c.panMax = p;
            c.leftMin = c.leftMax = gl;
            c.rightMin = c.rightMax = gr;
        }

        c.panMin = juce::jmin (c.panMin, p);
        c.panMax = juce::jmax (c.panMax, p);
        c.leftMin = juce::jmin (c.leftMin, gl);
        c.leftMax = juce::jmax (c.leftMax, gl);
        c.rightMin = juce::jmin (c.rightMin, gr);
        c.rightMax = juce::jmax (c.rightMax, gr);
        // draw divides these sums by count to get each column's mean.
        c.panSum += p;
        c.leftSum += gl;
        c.rightSum += gr;
        ++c.count;
    }
}

void PanPlot::addNote (juce::int64 sample, int noteNumber)
{
    // Markers outside the plotted span are discarded.
    if (sample >= 0 && sample < total)
        notes.emplace_back (sample, noteNumber);
}

// Hits outside the plotted span are discarded the same way.
void PanPlot::addHit (juce::int64 sample)
{
    if (sample >= 0 && sample < total)
        hits.push_back (sample);
}

void PanPlot::setTitle (const juce::String& t, const juce::String& s)
{
    title = t;
    subtitle = s;
}

float PanPlot::xOfSample (double sample) const
{
    // Fractional x of a sample; sample `total` maps to the right edge of the plot area.
    return (float) left + (float) (sample / (double) total * (double) columns.size());
}

juce::Rectangle<float> PanPlot::plotArea (float top, float bottom) const
{
    return { (float) left, top, (float) columns.size(), bottom - top };
}

void PanPlot::drawTimeGrid (juce::Graphics& g, juce::Rectangle<float> area, bool labels) const
{
    // Bars are taken as four beats.
    const double samplesPerBeat = sampleRate * 60.0 / bpm;
    const double samplesPerBar = samplesPerBeat * 4.0;
    const double pixelsPerBeat = samplesPerBeat / (double) total * (double) columns.size();
    const double pixelsPerBar = pixelsPerBeat * 4.0;

    // Beat lines are drawn only when they are at least 6 pixels apart.
    if (pixelsPerBeat >= 6.0)
    {
        g.setColour (beatLine);

        for (double s = samplesPerBeat; s < (double) total; s += samplesPerBeat)
            g.drawVerticalLine ((int) xOfSample (s), area.getY(), area.getBottom());
    }

    // Label every bar when there is room, else every 2nd, 4th, ... bar.
    int labelEvery = 1;

    // Example: bars 10 pixels wide give 10, 20 and then 40 pixels, so every 4th bar is labelled.
    while (pixelsPerBar * labelEvery < 34.0)
        labelEvery *= 2;

    g.setFont (font (13.0f));

    for (int bar = 0; bar * samplesPerBar < (double) total; ++bar)
    {
        const float x = xOfSample (bar * samplesPerBar);
        g.setColour (barLine);

        // Bar 0 lies on the panel's left edge, which the border covers.
        if (bar > 0)
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());

        if (labels && bar % labelEvery == 0)
        {
            g.setColour (text);
            // Labels count bars from 1, and the first one says so in words.
            g.drawText (bar == 0 ? "bar 1" : juce::String (bar + 1), juce::Rectangle<float> (x + 3.0f, area.getY() - 18.0f, 60.0f, 16.0f),
                        juce::Justification::centredLeft);
        }
    }
}

juce::Image PanPlot::draw() const
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    // Layers go back to front: panels, grid and hit lines, then reference lines, ranges, mean
    // lines, note marks and finally borders.
    g.fillAll (background);

    g.setColour (text);
    g.setFont (font (21.0f, true));
    g.drawText (title, 20, 10, width - 40, 28, juce::Justification::centredLeft);
    g.setFont (font (14.0f));
    g.drawText (subtitle, 20, 40, width - 40, 20, juce::Justification::centredLeft);

    const auto panArea = plotArea (kPanTop, kPanBottom);
    const auto gainArea = plotArea (kGainTop, kGainBottom);

    for (auto area : { panArea, gainArea })
    {
        g.setColour (panel);
        g.fillRect (area);
    }

    drawTimeGrid (g, panArea, true);
    drawTimeGrid (g, gainArea, false);

    // Hits: a line behind the curves, where the restarted wave starts, and a mark under
    // the pan panel.
    for (const auto sample : hits)
    {
        const float x = xOfSample ((double) sample);
        g.setColour (hitColour.withAlpha (0.55f));

        for (auto area : { panArea, gainArea })
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());

        juce::Path mark;
        // An upward triangle just below the pan panel.
        mark.addTriangle (x - 4.0f, kPanBottom + 9.0f, x + 4.0f, kPanBottom + 9.0f, x, kPanBottom + 2.0f);
        g.setColour (hitColour);
        g.fillPath (mark);
    }

    // Pan panel: left at the top, right at the bottom.
    const auto yOfPan = [&] (float p) { return panArea.getCentreY() - p * panArea.getHeight() * 0.5f; };
    g.setColour (border);

    // Guide lines halfway to each side, then the centre line in the darker colour.
    for (float p : { 0.5f, -0.5f })
        g.drawHorizontalLine ((int) yOfPan (p), panArea.getX(), panArea.getRight());

    g.setColour (barLine);
    g.drawHorizontalLine ((int) yOfPan (0.0f), panArea.getX(), panArea.getRight());

    g.setFont (font (14.0f, true));
    g.setColour (text);
    g.drawText ("L", juce::Rectangle<float> (10.0f, yOfPan (1.0f) - 2.0f, 60.0f, 18.0f), juce::Justification::centredRight);
    g.drawText ("C", juce::Rectangle<float> (10.0f, yOfPan (0.0f) - 9.0f, 60.0f, 18.0f), juce::Justification::centredRight);
    g.drawText ("R", juce::Rectangle<float> (10.0f, yOfPan (-1.0f) - 16.0f, 60.0f, 18.0f), juce::Justification::centredRight);
    g.setFont (font (13.0f));
    g.setColour (panColour);
    g.fillRect (juce::Rectangle<float> (panArea.getX(), kPanTop - 32.0f, 18.0f, 4.0f));
    g.setColour (text);
    g.drawText ("pan position (L: left only, C: centre, R: right only); the shading is the range within each pixel column",
                juce::Rectangle<float> (panArea.getX() + 24.0f, kPanTop - 39.0f, 900.0f, 16.0f), juce::Justification::centredLeft);

    if (! hits.empty())
    {
        // The hit count sits at a fixed offset to the right of the pan legend text.
        const float x = panArea.getX() + 940.0f;
        g.setColour (hitColour);
        g.fillRect (juce::Rectangle<float> (x, kPanTop - 35.0f, 2.0f, 12.0f));
        g.setColour (text);
        g.drawText (juce::String ((int) hits.size()) + (hits.size() == 1 ? " hit" : " hits") + " restarting the wave",
                    juce::Rectangle<float> (x + 8.0f, kPanTop - 39.0f, 300.0f, 16.0f),
                    juce::Justification::centredLeft);
    }

    // Gains above kMaxGain are clipped to the panel's top; 0 is the bottom edge.
    const auto yOfGain = [&] (float v) { return gainArea.getBottom() - juce::jmin (v, kMaxGain) / kMaxGain * gainArea.getHeight(); };

    // Reference lines at 0.5, 1 and √2. 1 gets the darker line and the label 0 dB, and √2 the
    // label +3 dB.
    for (float v : { 0.5f, 1.0f, std::sqrt (2.0f) })
    {
        g.setColour (v == 1.0f ? barLine : border);
        g.drawHorizontalLine ((int) yOfGain (v), gainArea.getX(), gainArea.getRight());
        g.setColour (text);
        g.drawText (v == 1.0f ? "1 (0 dB)" : v > 1.0f ? "1.41 (+3 dB)" : "0.5", juce::Rectangle<float> (0.0f, yOfGain (v) - 8.0f, (float) left - 6.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    g.drawText ("0", juce::Rectangle<float> (0.0f, yOfGain (0.0f) - 14.0f, (float) left - 6.0f, 16.0f), juce::Justification::centredRight);

    // Ranges first, then the mean lines over them.
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto& c = columns[i];

        if (c.count == 0)
            continue;

        const float x = (float) left + (float) i;
        g.setColour (panColour.withAlpha (0.35f));
        // Each band is at least 1 pixel tall, so a steady column still shows. The maximum gives
        // the upper edge because larger values plot higher.
        g.fillRect (juce::Rectangle<float> (x, yOfPan (c.panMax), 1.0f, juce::jmax (1.0f, yOfPan (c.panMin) - yOfPan (c.panMax))));
        g.setColour (leftColour.withAlpha (0.22f));
        g.fillRect (juce::Rectangle<float> (x, yOfGain (c.leftMax), 1.0f, juce::jmax (1.0f, yOfGain (c.leftMin) - yOfGain (c.leftMax))));
        g.setColour (rightColour.withAlpha (0.22f));
        g.fillRect (juce::Rectangle<float> (x, yOfGain (c.rightMax), 1.0f, juce::jmax (1.0f, yOfGain (c.rightMin) - yOfGain (c.rightMax))));
    }

    // The mean of each column as a line, broken where a column spans a wide range: there
    // the modulation is faster than a column and the band alone says what happens.
    const auto meanPath = [&] (auto valueOf, auto rangeOf, float wide, auto yOf)
    {
        juce::Path path;
        bool drawing = false;

        for (size_t i = 0; i < columns.size(); ++i)
        {
            const auto& c = columns[i];

            if (c.count == 0)
                continue;

            // Example for pan: a column swinging from -0.4 to 0.3 spans 0.7, more than 0.6. The
            // line breaks there and resumes as a new sub-path at the next narrow column.
            if (rangeOf (c) > wide)
            {
                drawing = false;
                continue;
            }

            const float x = (float) left + (float) i + 0.5f;
            // count is never zero here, because empty columns were skipped above.
            const float y = yOf ((float) (valueOf (c) / c.count));

            if (drawing)
                path.lineTo (x, y);
            else
                path.startNewSubPath (x, y);

            drawing = true;
        }

        return path;
    };

    g.setColour (panColour);
    g.strokePath (meanPath ([] (const Column& c) { return c.panSum; }, [] (const Column& c) { return c.panMax - c.panMin; },
                            0.6f, yOfPan),
                  juce::PathStrokeType (2.0f));
    g.setColour (leftColour);
    g.strokePath (meanPath ([] (const Column& c) { return c.leftSum; }, [] (const Column& c) { return c.leftMax - c.leftMin; },
                            0.45f, yOfGain),
                  juce::PathStrokeType (2.0f));
    g.setColour (rightColour);
    g.strokePath (meanPath ([] (const Column& c) { return c.rightSum; }, [] (const Column& c) { return c.rightMax - c.rightMin; },
                            0.45f, yOfGain),
                  juce::PathStrokeType (2.0f));

    // Notes: a mark at the top of the pan panel.
    g.setFont (font (11.0f));

    for (const auto& [sample, number] : notes)
    {
        const float x = xOfSample ((double) sample);
        juce::Path mark;
        // A downward triangle from the pan panel's top edge, with the note's name beside it,
        // middle C written as C4.
        mark.addTriangle (x - 5.0f, kPanTop, x + 5.0f, kPanTop, x, kPanTop + 8.0f);
        g.setColour (noteColour);
        g.fillPath (mark);
        g.drawText (juce::MidiMessage::getMidiNoteName (number, true, true, 4),
                    juce::Rectangle<float> (x + 6.0f, kPanTop + 1.0f, 40.0f, 12.0f), juce::Justification::centredLeft);
    }

    for (auto area : { panArea, gainArea })
    {
        g.setColour (border);
        // Borders are drawn last so bands and curves never cover them.
        g.drawRect (area, 1.0f);
    }

    // Legend of the gain panel.
    g.setFont (font (13.0f));
    float legendX = gainArea.getX();

    for (const auto& [name, colour] : { std::pair<const char*, juce::Colour> { "left gain", leftColour }, { "right gain", rightColour } })
    {
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (legendX, kGainTop - 26.0f, 18.0f, 4.0f));
        g.setColour (text);
        g.drawText (name, juce::Rectangle<float> (legendX + 24.0f, kGainTop - 33.0f, 100.0f, 16.0f), juce::Justification::centredLeft);
        legendX += 120.0f;
    }

    // Time axis in seconds.
    const double seconds = (double) total / sampleRate;
    // step moves through the candidates while the current step would give more than 16 ticks.
    // Example for 10 s: 0.25 gives 40 ticks, 0.5 gives 20, then 1.0 gives 10, and no later
    // candidate is taken.
    double step = 0.25;

    for (double s : { 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0 })
        if (seconds / step > 16.0)
            step = s;

    g.setColour (text);

    // The small tolerance keeps the last tick when the running sum of steps lands a hair above the
    // length.
    for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
    {
        const float x = xOfSample (t * sampleRate);
        g.drawVerticalLine ((int) x, kGainBottom, kGainBottom + 5.0f);
        // Sub-second steps get two decimals, longer steps none.
        g.drawText (juce::String (t, step < 1.0 ? 2 : 0) + " s", juce::Rectangle<float> (x - 40.0f, kGainBottom + 7.0f, 80.0f, 16.0f),
                    juce::Justification::centred);
    }

    g.drawText ("time", juce::Rectangle<float> (gainArea.getRight() - 60.0f, kGainBottom + 28.0f, 60.0f, 16.0f),
                juce::Justification::centredRight);

    return image;
}

void PanPlot::write (const juce::File& png) const
{
    const auto image = draw();
    // The PNG first goes to a temporary file beside the target.
    juce::TemporaryFile temporary (png);

    {
        // The inner scope closes the stream before the temporary file replaces the target.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            throw RenderError ("cannot write the plot " + png.getFullPathName().toStdString());
    }

    // The target is replaced only after a complete PNG was written. On any failure, RenderError is
    // thrown and the target keeps its earlier content.
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write the plot " + png.getFullPathName().toStdString());
}
