/*
 * Builds the sheets for the editor's controls. Each sheet pairs a frame size and count with a
 * lambda that hands one frame index to a painter. The knob sheets turn the index into an angle,
 * and the field sheets turn it into a hover bit and a disabled flag. The switch sheet lights one
 * of its ten positions per frame, with the frames laid side by side. The buttons use their few
 * frames for hover or press. Painters work in 1x units, and render does the scaling.
 */
#include "ArtworkControls.h"

namespace artwork
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Colours for one knob state; enabledKnob and disabledKnob differ only in these values.
    struct KnobLook
    {
        juce::Colour track, value, pointer, bodyTop, bodyBottom, rim;
    };

    const KnobLook enabledKnob  { juce::Colour (0xff35373c), shade::accent, juce::Colour (0xffeeeeee),
                                  juce::Colour (0xff393a40), juce::Colour (0xff292a2e), juce::Colour (0xff47484f) };
    const KnobLook disabledKnob { juce::Colour (0xff2e3034), juce::Colour (0xff5a5b60), juce::Colour (0xff74757a),
                                  juce::Colour (0xff2c2d31), juce::Colour (0xff242528), juce::Colour (0xff37383d) };

    // 36 x 36; angle 0 points up, the sweep runs from -135 to +135 degrees.
    void paintKnob (juce::Graphics& g, const KnobLook& look, float angle)
    {
        // The centre is 18 in a 36 box. A radius of 15.5 with a 2-unit stroke reaches 16.5 from
        // the centre, inside the frame.
        const float c = 18.0f, arcRadius = 15.5f, bodyRadius = 11.0f;
        // The arcs take angles clockwise from twelve o'clock, so these are -135 and +135 degrees.
        const float start = -0.75f * pi, end = 0.75f * pi;

        juce::Path track;
        track.addCentredArc (c, c, arcRadius, arcRadius, 0.0f, start, end, true);
        strokePath (g, track, 2.0f, look.track, false);

        // At frame 0 the angle equals start, so no value arc is drawn.
        if (angle > start)
        {
            juce::Path arc;
            arc.addCentredArc (c, c, arcRadius, arcRadius, 0.0f, start, angle, true);
            strokePath (g, arc, 2.0f, look.value, false);
        }

        // A soft contact shadow, then the cap with a faint top light.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // The shadow is 2 units wider and taller than the cap but only 1 unit left of it, so it
        // shows 1 unit at each side and 2 below.
        g.fillEllipse (c - bodyRadius - 1.0f, c - bodyRadius, 2.0f * bodyRadius + 2.0f, 2.0f * bodyRadius + 2.0f);

        g.setGradientFill (juce::ColourGradient (look.bodyTop, c, c - bodyRadius, look.bodyBottom, c, c + bodyRadius, false));
        g.fillEllipse (c - bodyRadius, c - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

        // The rim fades from full colour at the top to transparent at the bottom. It is inset half
        // a unit so the 1-unit line lies inside the cap.
        g.setGradientFill (juce::ColourGradient (look.rim, c, c - bodyRadius, look.rim.withAlpha (0.0f), c, c + bodyRadius, false));
        g.drawEllipse (c - bodyRadius + 0.5f, c - bodyRadius + 0.5f, 2.0f * bodyRadius - 1.0f, 2.0f * bodyRadius - 1.0f, 1.0f);

        // An angle of 0 gives (0, -1), which points up, and positive angles turn clockwise, the
        // same way as the arcs.
        const auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
        juce::Path pointer;
        // The pointer runs from 4 to 9 units out from the centre.
        pointer.startNewSubPath (c + dir.x * 4.0f, c + dir.y * 4.0f);
        pointer.lineTo (c + dir.x * 9.0f, c + dir.y * 9.0f);
        strokePath (g, pointer, 2.0f, look.pointer);
    }

    Sheet knobSheet (const juce::String& name, const KnobLook& look)
    {
        // The fields are, in order: name, frame width, frame height, frame count, sideBySide,
        // alpha and paint. The look is captured by value.
        return { name, 36, 36, 121, false, true, [look] (juce::Graphics& g, int frame)
        {
            // Frame 0 gives -135 degrees, frame 60 points straight up and frame 120 gives +135, a
            // step of 2.25 degrees per frame.
            paintKnob (g, look, -0.75f * pi + 1.5f * pi * (float) frame / 120.0f);
        } };
    }

    // A drop-down field: plain dark interior (the widget writes its text there) and a small
    // arrow at the right. Frames: normal, hovered, disabled, disabled and hovered.
    void paintField (juce::Graphics& g, int width, int height, int state)
    {
        // Bit 0 means hovered and states 2 and up mean disabled: 0 normal, 1 hovered, 2 disabled,
        // 3 disabled and hovered. A 2-frame sheet only has the enabled pair.
        const bool hovered = (state & 1) != 0, disabled = state >= 2;

        const auto fill  = disabled ? juce::Colour (0xff18191c) : hovered ? juce::Colour (0xff17181b) : shade::field;
        const auto edge  = disabled ? (hovered ? juce::Colour (0xff34353a) : juce::Colour (0xff2a2b2f))
                                    : (hovered ? juce::Colour (0xff5b5c63) : shade::edge);
        const auto arrow = disabled ? (hovered ? juce::Colour (0xff55565b) : juce::Colour (0xff45464a))
                                    : (hovered ? juce::Colour (0xffe4e4e6) : juce::Colour (0xff8e8f95));

        // The half-unit inset puts the 1-unit outline on whole pixels at 1x.
        const auto box = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (box, 2.5f);
        g.setColour (edge);
        g.drawRoundedRectangle (box, 2.5f, 1.0f);

        // The arrow is 5 wide and 3 tall, points down and sits 6.5 from the right edge. At height
        // 15 its top edge is at 6.5.
        const float cx = (float) width - 6.5f, top = (float) height * 0.5f - 1.0f;
        juce::Path tip;
        tip.addTriangle (cx - 2.5f, top, cx + 2.5f, top, cx, top + 3.0f);
        g.setColour (arrow);
        g.fillPath (tip);
    }

    Sheet fieldSheet (const juce::String& name, int width, int states)
    {
        // Every field sheet is 15 high; only its width and number of states vary.
        return { name, width, 15, states, false, true, [width] (juce::Graphics& g, int frame)
        {
            paintField (g, width, 15, frame);
        } };
    }

    // Ten stacked positions of 15 rows each; frame k lights position k.
    void paintSwitch (juce::Graphics& g, int selected)
    {
        // The switch sheet has no alpha, so this fill gives each frame an opaque background.
        g.fillAll (juce::Colour (0xff17181b));
        const auto digits = plainFont (8.5f);
        const auto lit = boldFont (8.5f);

        for (int i = 0; i < 10; ++i)
        {
            // Each position is 15 rows: 14 for the cell and one dark separator at top + 14.
            const int top = 15 * i;
            const bool on = i == selected;
            if (on)
            {
                g.setColour (juce::Colour (0xff2d2e33));
                g.fillRect (0, top, 16, 14);
                g.setColour (shade::accent);
                // The lit marker is 2 wide at x 14 to 16 and 10 tall.
                g.fillRect (14, top + 2, 2, 10);
            }
            hline (g, 0, top + 14, 16, juce::Colour (0xff0e0f11));

            // "10" is set a little narrower so every label fits left of the marker.
            auto font = on ? lit : digits;
            if (i == 9)
                font.setHorizontalScale (0.86f);
            g.setColour (on ? shade::text : juce::Colour (0xff6c6d73));
            // Labels run from 1 to 10, centred at x = 7, left of the marker, with the baseline
            // 10.5 below the cell top.
            drawText (g, font, juce::String (i + 1), 7.0f, (float) top + 10.5f, Align::centre);
        }
    }

    // The show-wave button: an eye in a field like the menus'. Frames: normal, over, pressed.
    void paintShowWave (juce::Graphics& g, int state)
    {
        const auto box = juce::Rectangle<float> (0.5f, 0.5f, 16.0f, 15.0f);
        // State 2 (pressed) darkens the fill. Any state other than 0 brightens the edge and the
        // glyph.
        g.setColour (state == 2 ? juce::Colour (0xff0f1012) : shade::field);
        g.fillRoundedRectangle (box, 2.5f);
        g.setColour (state == 0 ? shade::edge : juce::Colour (0xff5b5c63));
        g.drawRoundedRectangle (box, 2.5f, 1.0f);

        const auto glyph = state == 0 ? juce::Colour (0xff9a9ba1) : shade::text;
        juce::Path eye;
        // The eye's outline is two quadratic curves meeting at (3.5, 8) and (13.5, 8), and the
        // pupil is centred at (8.5, 8).
        eye.startNewSubPath (3.5f, 8.0f);
        eye.quadraticTo (8.5f, 2.5f, 13.5f, 8.0f);
        eye.quadraticTo (8.5f, 13.5f, 3.5f, 8.0f);
        eye.closeSubPath();
        strokePath (g, eye, 1.1f, glyph);
        g.setColour (glyph);
        g.fillEllipse (6.75f, 6.25f, 3.5f, 3.5f);
    }

    void paintOk (juce::Graphics& g, bool hovered)
    {
        const auto box = juce::Rectangle<float> (0.5f, 0.5f, 53.0f, 18.0f);
        g.setColour (hovered ? juce::Colour (0xff36373d) : juce::Colour (0xff2a2b30));
        g.fillRoundedRectangle (box, 3.5f);
        g.setColour (hovered ? juce::Colour (0xff8c8d93) : juce::Colour (0xff4d4e55));
        g.drawRoundedRectangle (box, 3.5f, 1.0f);
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xffe6e6e8));
        // The label is centred at 27, half the 54-unit frame. Frame 1 is the hovered look.
        drawText (g, boldFont (10.5f), "OK", 27.0f, 13.5f, Align::centre);
    }

    void paintTick (juce::Graphics& g)
    {
        juce::Path tick;
        tick.startNewSubPath (1.5f, 5.2f);
        tick.lineTo (4.0f, 7.8f);
        tick.lineTo (8.6f, 2.2f);
        strokePath (g, tick, 1.6f, juce::Colour (0xfff0f0f0));
    }

    void paintPoint (juce::Graphics& g)
    {
        // The last argument makes the gradient radial: 30% white at the centre (8, 8), fading to
        // transparent 8 units out at the frame's edge.
        juce::ColourGradient halo (juce::Colours::white.withAlpha (0.30f), 8.0f, 8.0f,
                                   juce::Colours::white.withAlpha (0.0f), 8.0f, 0.0f, true);
        g.setGradientFill (halo);
        g.fillEllipse (0.0f, 0.0f, 16.0f, 16.0f);

        // A 9-unit dark disc lies under a 6.5-unit light one, both centred at (8, 8), which leaves
        // a 1.25-unit dark ring.
        g.setColour (juce::Colour (0xff0d0e10));
        g.fillEllipse (3.5f, 3.5f, 9.0f, 9.0f);
        g.setColour (juce::Colour (0xfff5f5f5));
        g.fillEllipse (4.75f, 4.75f, 6.5f, 6.5f);
    }
}

// The switch is one 16 x 150 picture per frame, laid side by side without alpha, so its image is
// 160 x 150 at 1x.
std::vector<Sheet> controlSheets()
{
    // clang-format off
    return {
        knobSheet ("knob", enabledKnob),
        knobSheet ("knob_disabled", disabledKnob),
        fieldSheet ("menu_used_wave", 60, 2),
        fieldSheet ("menu_wide", 84, 4),
        fieldSheet ("menu_medium", 70, 4),
        fieldSheet ("menu_narrow", 35, 4),
        { "switch", 16, 150, 10, true, false, [] (juce::Graphics& g, int frame) { paintSwitch (g, frame); } },
        { "show_wave", 17, 16, 3, false, true, [] (juce::Graphics& g, int frame) { paintShowWave (g, frame); } },
        { "ok", 54, 19, 2, false, true, [] (juce::Graphics& g, int frame) { paintOk (g, frame == 1); } },
        { "tick", 10, 10, 1, false, true, [] (juce::Graphics& g, int) { paintTick (g); } },
        { "point", 16, 16, 1, false, true, [] (juce::Graphics& g, int) { paintPoint (g); } },
    };
    // clang-format on
}

} // namespace artwork
