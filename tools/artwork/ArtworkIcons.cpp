/*
 * Paints the toolbar icons in white on transparent frames 19 units wide. Icons are built from
 * filled integer rectangles through box, with an optional alpha, and from stroked paths through
 * stroke. The arrow and history icons each come in two directions from one painter, which flips
 * its own frame with a transform when asked. icon wraps a painter into a one-frame sheet, and
 * iconSheets lists them in the order they are written.
 */
#include "ArtworkIcons.h"

namespace artwork
{

namespace
{
    const juce::Colour ink = juce::Colours::white;

    // Integer rectangles keep the edges on pixel boundaries at both 1x and 2x.
    void box (juce::Graphics& g, int x, int y, int w, int h, float alpha = 1.0f)
    {
        g.setColour (ink.withAlpha (alpha));
        g.fillRect (x, y, w, h);
    }

    void stroke (juce::Graphics& g, const juce::Path& path, float thickness = 1.6f)
    {
        strokePath (g, path, thickness, ink);
    }

    void paintDelete (juce::Graphics& g)
    {
        box (g, 7, 3, 5, 1);                    // handle
        box (g, 7, 4, 1, 1);
        box (g, 11, 4, 1, 1);
        box (g, 4, 5, 11, 2);                   // lid
        box (g, 5, 8, 1, 7);                    // can
        box (g, 13, 8, 1, 7);
        box (g, 6, 15, 7, 1);
        box (g, 8, 9, 1, 5, 0.8f);              // ribs
        box (g, 10, 9, 1, 5, 0.8f);
    }

    void paintSteps (juce::Graphics& g)
    {
        // 19 x 24: a staircase drawn through three held values.
        box (g, 2, 18, 5, 2);
        // Each step rises 5 units and runs 3 units right, with treads at y 18, 13, 8 and 4.
        box (g, 5, 13, 2, 7);
        box (g, 5, 13, 5, 2);
        box (g, 8, 8, 2, 7);
        box (g, 8, 8, 5, 2);
        box (g, 11, 4, 2, 6);
        box (g, 11, 4, 6, 2);
    }

    void paintSnap (juce::Graphics& g)
    {
        // A faint grid with a point sitting on one of its crossings.
        for (const int at : { 4, 9, 14 })
        {
            // The grid lines at 4, 9 and 14 run 15 units from 2, at 45% white.
            box (g, at, 2, 1, 15, 0.45f);
            box (g, 2, at, 15, 1, 0.45f);
        }
        g.setColour (ink);
        // The point is 5 units across and centred at (14, 5).
        g.fillEllipse (11.5f, 2.5f, 5.0f, 5.0f);
    }

    void paintSine (juce::Graphics& g)
    {
        juce::Path wave;
        // There are 31 points over one full cycle, swinging 5 units about y = 9.5. The sign makes
        // the first half rise on screen.
        for (int i = 0; i <= 30; ++i)
        {
            const float t = (float) i / 30.0f;
            const float x = 2.5f + 14.0f * t, y = 9.5f - 5.0f * std::sin (t * juce::MathConstants<float>::twoPi);
            if (i == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        stroke (g, wave);
    }

    void paintTriangle (juce::Graphics& g)
    {
        juce::Path wave;
        // Same span (2.5 to 16.5) and centre line as the sine: up to 4.5, down to 14.5, back to
        // 9.5.
        wave.startNewSubPath (2.5f, 9.5f);
        wave.lineTo (6.0f, 4.5f);
        wave.lineTo (13.0f, 14.5f);
        wave.lineTo (16.5f, 9.5f);
        stroke (g, wave);
    }

    void paintRandomize (juce::Graphics& g)
    {
        // A die showing three.
        g.setColour (ink);
        // The three pips lie on the diagonal at 6.5, 9.5 and 12.5.
        g.drawRoundedRectangle (3.5f, 3.5f, 12.0f, 12.0f, 2.5f, 1.2f);
        for (const float at : { 6.5f, 9.5f, 12.5f })
            g.fillEllipse (at - 1.3f, at - 1.3f, 2.6f, 2.6f);
    }

    // An up arrow; "later" is the same arrow turned upside down.
    void paintArrow (juce::Graphics& g, bool up)
    {
        // verticalFlip(19) maps y to 19 - y, so the arrow points down within the same frame.
        if (! up)
            g.addTransform (juce::AffineTransform::verticalFlip (19.0f));

        box (g, 8, 5, 2, 11);
        juce::Path head;
        head.startNewSubPath (4.5f, 9.5f);
        head.lineTo (9.0f, 5.0f);
        head.lineTo (13.5f, 9.5f);
        stroke (g, head, 2.0f);
        // This bar is at y 2 and faint; flipped, it lands at y 16 to 17, past the arrow's far end.
        box (g, 4, 2, 10, 1, 0.6f);             // the start of time it moves towards
    }

    // A hooked arrow turning back; redo is its mirror image.
    void paintHistory (juce::Graphics& g, bool undo)
    {
        // Maps x to 19 - x, which mirrors the hook within the same 19-unit frame.
        if (! undo)
            g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (19.0f, 0.0f));

        juce::Path hook;
        hook.startNewSubPath (5.5f, 7.5f);
        hook.lineTo (10.5f, 7.5f);
        // The arc runs clockwise from the top (10.5, 7.5) round the right side to the bottom
        // (10.5, 15.5) and continues the current subpath.
        hook.addCentredArc (10.5f, 11.5f, 4.0f, 4.0f, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
        hook.lineTo (6.5f, 15.5f);
        stroke (g, hook);

        juce::Path head;
        // The arrowhead's tip is at (5, 7.5), the hook's open end, pointing left before any
        // mirroring.
        head.startNewSubPath (8.0f, 4.5f);
        head.lineTo (5.0f, 7.5f);
        head.lineTo (8.0f, 10.5f);
        stroke (g, head);
    }

    void paintZoom (juce::Graphics& g)
    {
        g.setColour (ink);
        g.drawEllipse (3.5f, 3.5f, 9.0f, 9.0f, 1.6f);
        juce::Path handle;
        handle.startNewSubPath (11.6f, 11.6f);
        handle.lineTo (15.0f, 15.0f);
        stroke (g, handle, 2.4f);
    }

    // The width is always 19 and the height defaults to 19; only tool_steps passes 24.
    Sheet icon (const juce::String& name, std::function<void (juce::Graphics&)> paint, int height = 19)
    {
        return { name, 19, height, 1, false, true, [paint] (juce::Graphics& g, int) { paint (g); } };
    }
}

std::vector<Sheet> iconSheets()
{
    return {
        icon ("button_face", paintZoom),
        icon ("tool_delete", paintDelete),
        icon ("tool_steps", paintSteps, 24),
        icon ("tool_snap", paintSnap),
        icon ("tool_sine", paintSine),
        icon ("tool_triangle", paintTriangle),
        icon ("tool_randomize", paintRandomize),
        icon ("tool_earlier", [] (juce::Graphics& g) { paintArrow (g, true); }),
        icon ("tool_later", [] (juce::Graphics& g) { paintArrow (g, false); }),
        icon ("tool_undo", [] (juce::Graphics& g) { paintHistory (g, true); }),
        icon ("tool_redo", [] (juce::Graphics& g) { paintHistory (g, false); }),
    };
}

} // namespace artwork
