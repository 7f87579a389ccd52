#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shared pieces of the artwork generator: the sheet description, the renderer that draws a
// sheet at 1x or 2x, the embedded fonts and a few drawing helpers. Every painter draws in
// 1x units; the renderer scales, so the 2x images are drawn, not enlarged.
namespace artwork
{

namespace shade
{
    const juce::Colour body     { 0xff202125 };
    const juce::Colour bodyTop  { 0xff232428 };
    const juce::Colour well     { 0xff0d0e10 };
    const juce::Colour rule     { 0xff313237 };
    const juce::Colour field    { 0xff141518 };
    const juce::Colour edge     { 0xff3a3b41 };
    const juce::Colour title    { 0xffb9babf };
    const juce::Colour caption  { 0xff808187 };
    const juce::Colour text     { 0xfff5f5f5 };
    const juce::Colour accent   { 0xffec7811 };
    const juce::Colour accentLit{ 0xffff9a3d };
}

// One PNG: frameCount frames of frameWidth x frameHeight, stacked vertically unless
// sideBySide. paint draws one frame with its top-left corner at (0, 0).
struct Sheet
{
    juce::String name;
    int frameWidth = 0, frameHeight = 0, frameCount = 1;
    bool sideBySide = false;
    bool alpha = true;
    std::function<void (juce::Graphics&, int frame)> paint;

    int width() const  { return sideBySide ? frameWidth * frameCount : frameWidth; }
    int height() const { return sideBySide ? frameHeight : frameHeight * frameCount; }
};

juce::Image render (const Sheet& sheet, int scale);

// A sheet cut out of a larger picture, for pictures that must match it pixel for pixel.
juce::Image renderCrop (const std::function<void (juce::Graphics&)>& paintWhole, juce::Rectangle<int> whole,
                        juce::Rectangle<int> area, int scale);

// The DejaVu faces from the tree; false when they cannot be read.
bool loadFonts (const juce::File& folder);
juce::Font plainFont (float height);
juce::Font boldFont (float height);

enum class Align { left, centre, right };

// Text on a baseline; x is the left edge, centre or right edge per align.
void drawText (juce::Graphics&, const juce::Font&, const juce::String&, float x, float baseline,
               Align align = Align::left);
float textWidth (const juce::Font&, const juce::String&);

// The small-caps captions of the panels: upper case with a little letter spacing.
juce::Font captionFont (float height, bool bold);
void drawCaption (juce::Graphics&, const juce::String&, float x, float baseline, float height, bool bold,
                  juce::Colour, Align align = Align::left);

// Crisp 1-unit rules.
void hline (juce::Graphics&, int x, int y, int width, juce::Colour);
void vline (juce::Graphics&, int x, int y, int height, juce::Colour);

void strokePath (juce::Graphics&, const juce::Path&, float thickness, juce::Colour,
                 bool roundEnds = true);

// The product's mark: one cycle of a wobbling wave inside the given box.
juce::Path markWave (juce::Rectangle<float> box);

// The maker's quill mark inside the given box.
juce::Path quillMark (juce::Rectangle<float> box);

} // namespace artwork
