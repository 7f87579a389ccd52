#include "ArtworkPanels.h"

namespace artwork
{

namespace
{
    const juce::Rectangle<int> window { 0, 0, 525, 633 };
    const juce::Rectangle<int> productLogo { 346, 526, 90, 21 };
    const juce::Rectangle<int> makerLogo { 441, 579, 56, 32 };
    const juce::Rectangle<int> tipArea { 335, 378, 162, 99 };

    // The right column's text starts at columnLeft, in line with the tip text; its rules end
    // at columnRight, in line with the tip panel.
    constexpr int columnLeft = 335, columnRight = 501;

    void paintBody (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setGradientFill (juce::ColourGradient (shade::bodyTop, 0.0f, (float) area.getY(),
                                                 shade::body, 0.0f, (float) area.getBottom(), false));
        g.fillRect (area);
    }

    // A group title with a rule running to the column's right edge (or to ruleEnd).
    void sectionTitle (juce::Graphics& g, const juce::String& title, int baseline, int ruleEnd = columnRight)
    {
        drawCaption (g, title, (float) columnLeft, (float) baseline, 8.5f, true, shade::title);
        const int ruleStart = columnLeft + (int) std::ceil (textWidth (captionFont (8.5f, true), title.toUpperCase())) + 6;
        hline (g, ruleStart, baseline - 3, ruleEnd - ruleStart, shade::rule);
    }

    // A caption in the column left of a 15-pixel-high field whose top is at fieldTop.
    void rowCaption (juce::Graphics& g, const juce::String& text, int fieldTop)
    {
        drawCaption (g, text, (float) columnLeft, (float) fieldTop + 10.5f, 8.0f, false, shade::caption);
    }

    void paintProductLogo (juce::Graphics& g, bool lit)
    {
        const auto area = productLogo.toFloat();
        strokePath (g, markWave ({ area.getX() + 1.0f, area.getY() + 4.0f, 16.0f, 13.0f }), 1.8f,
                    lit ? shade::accentLit : shade::accent);

        auto font = boldFont (15.0f);
        const float room = area.getRight() - 1.0f - (area.getX() + 21.0f);
        if (textWidth (font, "Wobblor") > room)
            font.setHorizontalScale (room / textWidth (font, "Wobblor"));
        g.setColour (lit ? juce::Colours::white : juce::Colour (0xffc9cacf));
        drawText (g, font, "Wobblor", area.getX() + 21.0f, area.getY() + 16.0f);
    }

    void paintMakerLogo (juce::Graphics& g, bool lit)
    {
        const auto area = makerLogo.toFloat();
        const auto colour = lit ? juce::Colour (0xfff0f0f2) : juce::Colour (0xff8b8c92);
        g.setColour (colour);
        g.fillPath (quillMark ({ area.getCentreX() - 6.0f, area.getY() + 2.0f, 12.0f, 15.0f }));
        drawText (g, plainFont (9.5f), "Quillmark", area.getCentreX(), area.getY() + 28.0f, Align::centre);
    }

    void paintToolbarGaps (juce::Graphics& g)
    {
        // Hairlines in the gaps between the zoom button and the toolbar's groups.
        for (const int y : { 42, 77, 140, 221, 279 })
            hline (g, 310, y, 13, shade::rule);
    }

    void paintWaveSwitchFrame (juce::Graphics& g)
    {
        const auto frame = juce::Colour (0xff141517);
        vline (g, 19, 15, 152, frame);
        hline (g, 19, 15, 16, frame);
        hline (g, 19, 166, 16, frame);

        // The caption reads upwards beside the switch.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (10.0f, 91.0f));
        drawCaption (g, "Waves", 0.0f, 3.0f, 8.0f, true, shade::caption, Align::centre);
    }

    void paintTipPanel (juce::Graphics& g)
    {
        // The tip view writes from its very edge, so the recess leaves it a margin.
        const auto panel = tipArea.expanded (4);
        g.setColour (juce::Colour (0xff17181b));
        g.fillRoundedRectangle (panel.toFloat(), 3.0f);
        hline (g, panel.getX() + 2, panel.getY() + 1, panel.getWidth() - 4, juce::Colour (0xff111214));
        g.setColour (juce::Colour (0xff2c2d32));
        g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 3.0f, 1.0f);
    }

    // The trigger meter's dB scale, under its ticks and on the row of the knobs' names.
    void paintTriggerScale (juce::Graphics& g)
    {
        const float left = 336.0f, span = 68.0f, baseline = 340.0f;
        // Every other tick (12 dB apart), the last one left out: the "Threshold" name right
        // beside it needs the room, and its value says dB.
        drawCaption (g, "-60", (float) columnLeft, baseline, 7.5f, false, shade::caption);
        drawCaption (g, "-36", left + 0.4f * span, baseline, 7.5f, false, shade::caption, Align::centre);
        drawCaption (g, "-12", left + 0.8f * span, baseline, 7.5f, false, shade::caption, Align::centre);
    }

    void paintBackground (juce::Graphics& g, bool litLogos)
    {
        paintBody (g, window);

        // The wave view draws its own grid, scope and wave over this.
        g.setColour (shade::well);
        g.fillRect (35, 0, 273, 633);

        paintWaveSwitchFrame (g);
        paintToolbarGaps (g);

        sectionTitle (g, "LFO", 23);
        rowCaption (g, "Wave", 34);
        rowCaption (g, "Mode", 54);
        rowCaption (g, "Loop", 74);

        sectionTitle (g, "MIDI", 127, 449);
        drawCaption (g, "Ch", 457.0f, 127.0f, 8.0f, false, shade::caption);
        rowCaption (g, "Port", 138);
        rowCaption (g, "Note", 155);

        sectionTitle (g, "Output", 199);

        // The source menu takes the rest of the title's row.
        sectionTitle (g, "Trigger", 286, 401);
        paintTriggerScale (g);

        sectionTitle (g, "Info", 366);
        paintTipPanel (g);

        // The rule stops short of the "Low Keep" knob (461, 486, 47 x 57) on its right.
        hline (g, tipArea.getX() - 4, 510, 454 - tipArea.getX() + 4, shade::rule);
        paintProductLogo (g, litLogos);
        g.setColour (juce::Colour (0xff5d5e64));
        drawText (g, plainFont (8.5f), "v2.3.1", (float) makerLogo.getRight(), (float) makerLogo.getY() - 12.0f,
                  Align::right);
        paintMakerLogo (g, litLogos);
    }

    void paintSplash (juce::Graphics& g)
    {
        paintBody (g, window);
        const float cx = 262.5f;

        const auto card = juce::Rectangle<float> (62.5f, 176.5f, 400.0f, 280.0f);
        g.setColour (juce::Colour (0xff25262a));
        g.fillRoundedRectangle (card, 6.0f);
        g.setColour (juce::Colour (0xff33343a));
        g.drawRoundedRectangle (card, 6.0f, 1.0f);

        strokePath (g, markWave ({ cx - 26.0f, 199.0f, 52.0f, 32.0f }), 3.0f, shade::accent);

        g.setColour (juce::Colour (0xfff2f2f4));
        drawText (g, boldFont (34.0f), "Wobblor2", cx, 274.0f, Align::centre);
        g.setColour (juce::Colour (0xff9c9da3));
        drawText (g, plainFont (12.5f), "Version 2.3.1", cx, 296.0f, Align::centre);

        hline (g, 182, 315, 161, juce::Colour (0xff3a3b41));

        const auto maker = plainFont (14.0f);
        const float makerLeft = cx - 0.5f * (textWidth (maker, "Quillmark") + 18.0f);
        g.setColour (juce::Colour (0xffc9cacf));
        g.fillPath (quillMark ({ makerLeft, 330.0f, 12.0f, 16.0f }));
        drawText (g, maker, "Quillmark", makerLeft + 18.0f, 344.0f);

        g.setColour (juce::Colour (0xffa9aaaf));
        const auto small = plainFont (11.5f);
        drawText (g, small, "Licensed under the GNU General Public License,", cx, 378.0f, Align::centre);
        drawText (g, small, "version 3 or later (GPL-3.0-or-later)", cx, 394.0f, Align::centre);
        g.setColour (juce::Colour (0xff85868c));
        drawText (g, small, "Built with JUCE", cx, 424.0f, Align::centre);

        drawCaption (g, "Click anywhere to close", cx, 520.0f, 9.0f, false, juce::Colour (0xff6b6c72), Align::centre);
    }
}

std::vector<Sheet> panelSheets()
{
    return {
        { "background", 525, 633, 1, false, false, [] (juce::Graphics& g, int) { paintBackground (g, false); } },
        { "splash", 525, 633, 1, false, false, [] (juce::Graphics& g, int) { paintSplash (g); } },
    };
}

std::vector<Cutout> logoCutouts()
{
    const auto lit = [] (juce::Graphics& g) { paintBackground (g, true); };
    return {
        { "logo_maker", window, makerLogo, lit },
        { "logo_product", window, productLogo, lit },
    };
}

} // namespace artwork
