/*
 * Keeps the two typefaces that loadFonts reads in file-scope state, so loadFonts must succeed
 * before any font or text helper runs. render gives each frame of a sheet its own slot in one
 * image and lets the sheet paint it in 1x units under a scale transform. renderCrop paints a whole
 * picture and copies out one part of it. The remaining functions are drawing helpers the painters
 * share: text placed by its ink width, upper-case spaced captions, one-unit rules, path stroking
 * and two marks built from points.
 */
#include "ArtworkCanvas.h"

namespace artwork
{

namespace
{
    // Both stay null until loadFonts reads them, and every font helper below reads them.
    juce::Typeface::Ptr regularFace, boldFace;

    juce::Typeface::Ptr readFace (const juce::File& file)
    {
        juce::MemoryBlock data;
        // A missing or empty file gives null, and that makes loadFonts return false.
        if (! file.loadFileAsData (data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
    {
        // Catches, in debug builds, a font requested before its face was loaded.
        jassert (face != nullptr);
        return juce::Font (face).withHeight (height);
    }
}

juce::Image render (const Sheet& sheet, int scale)
{
    // A sheet without alpha gets an RGB image, and every image starts cleared. For example, the 36
    // x 36 knob with 121 stacked frames is 72 x 8712 at scale 2.
    juce::Image image (sheet.alpha ? juce::Image::ARGB : juce::Image::RGB,
                       sheet.width() * scale, sheet.height() * scale, true);

    for (int frame = 0; frame < sheet.frameCount; ++frame)
    {
        const int x = sheet.sideBySide ? frame * sheet.frameWidth : 0;
        const int y = sheet.sideBySide ? 0 : frame * sheet.frameHeight;

        // Each frame gets a fresh Graphics, so the clip and transform of one frame never carry
        // over to the next.
        juce::Graphics g (image);
        // The clip is in device pixels and keeps a painter inside its own slot. For example, frame
        // 3 of a stacked 36-high sheet at scale 2 is clipped to y 216, height 72.
        g.reduceClipRegion (x * scale, y * scale, sheet.frameWidth * scale, sheet.frameHeight * scale);
        // The transform scales first and then translates in device pixels, so the painter's (0, 0)
        // lands on the frame's top-left corner.
        g.addTransform (juce::AffineTransform::scale ((float) scale).translated ((float) (x * scale), (float) (y * scale)));
        sheet.paint (g, frame);
    }

    return image;
}

juce::Image renderCrop (const std::function<void (juce::Graphics&)>& paintWhole, juce::Rectangle<int> whole,
                        juce::Rectangle<int> area, int scale)
{
    // The inner scope ends the Graphics before the image is clipped and copied.
    juce::Image full (juce::Image::RGB, whole.getWidth() * scale, whole.getHeight() * scale, true);
    {
        juce::Graphics g (full);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        paintWhole (g);
    }

    // A real copy, not a view sharing the big picture's pixels.
    return full.getClippedImage (area * scale).createCopy();
}

bool loadFonts (const juce::File& folder)
{
    // Both faces are read on every call, and a failed read leaves that face null.
    regularFace = readFace (folder.getChildFile ("DejaVuSans.ttf"));
    boldFace = readFace (folder.getChildFile ("DejaVuSans-Bold.ttf"));
    return regularFace != nullptr && boldFace != nullptr;
}

juce::Font plainFont (float height) { return fontOf (regularFace, height); }
juce::Font boldFont (float height)  { return fontOf (boldFace, height); }

// For example, a kerning factor of 0.09 at height 10 takes 0.9 units off the measured width.
float textWidth (const juce::Font& font, const juce::String& text)
{
    // JUCE counts the letter spacing after the last letter too; it is not ink.
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight();
}

void drawText (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float baseline,
               Align align)
{
    const float width = textWidth (font, text);
    // For example, a width of 20 at x = 27 starts at 17 when centred and at 7 when right-aligned.
    const float left = align == Align::left ? x : align == Align::centre ? x - width * 0.5f : x - width;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, left, baseline);
    glyphs.draw (g);
}

juce::Font captionFont (float height, bool bold)
{
    // Each letter gets 0.09 of the height after it, which is 0.72 units at height 8.
    return (bold ? boldFont (height) : plainFont (height)).withExtraKerningFactor (0.09f);
}

void drawCaption (juce::Graphics& g, const juce::String& text, float x, float baseline, float height, bool bold,
                  juce::Colour colour, Align align)
{
    g.setColour (colour);
    // The text is upper-cased before drawText, so the width it measures for alignment is the width
    // of what is drawn.
    drawText (g, captionFont (height, bold), text.toUpperCase(), x, baseline, align);
}

void hline (juce::Graphics& g, int x, int y, int width, juce::Colour colour)
{
    g.setColour (colour);
    // This is a one-unit integer rectangle, so it is one pixel row at 1x and two rows at 2x.
    g.fillRect (x, y, width, 1);
}

void vline (juce::Graphics& g, int x, int y, int height, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (x, y, 1, height);
}

void strokePath (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour, bool roundEnds)
{
    g.setColour (colour);
    // Joins are curved. Without roundEnds the stroke stops flat at the path's ends.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                              roundEnds ? juce::PathStrokeType::rounded
                                                        : juce::PathStrokeType::butt));
}

juce::Path markWave (juce::Rectangle<float> box)
{
    // A sine whose swing grows and fades: an auto-pan in one glance.
    juce::Path path;
    // The path has 48 segments through 49 points. The envelope sin(pi t) is 0 at both ends and 1
    // in the middle. It scales 1.5 cycles of an inner sine whose reach is half the height, so the
    // curve stays inside the box.
    const int steps = 48;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float) i / (float) steps;
        const float swing = std::sin (t * juce::MathConstants<float>::pi);
        const float y = box.getCentreY() - 0.5f * box.getHeight() * swing
                                               * std::sin (t * juce::MathConstants<float>::twoPi * 1.5f);
        const float x = box.getX() + t * box.getWidth();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

juce::Path quillMark (juce::Rectangle<float> box)
{
    // A feather leaning right, its vane pointed at the top, with a short nib below.
    const float w = box.getWidth(), h = box.getHeight();
    // Maps fractions of the box to points, with (0, 0) at its top-left and (1, 1) at its
    // bottom-right.
    auto at = [&] (float fx, float fy) { return juce::Point<float> (box.getX() + fx * w, box.getY() + fy * h); };

    juce::Path path;
    path.startNewSubPath (at (0.22f, 0.80f));
    // The vane runs up to the box's top-right corner on one curve and comes back down on another,
    // and the subpath is then closed.
    path.cubicTo (at (0.20f, 0.45f), at (0.52f, 0.10f), at (1.0f, 0.0f));
    path.cubicTo (at (0.90f, 0.38f), at (0.66f, 0.70f), at (0.30f, 0.80f));
    path.closeSubPath();

    juce::Path nib;
    nib.startNewSubPath (at (0.27f, 0.74f));
    nib.lineTo (at (0.04f, 1.0f));
    // Replaces the nib line with its stroked outline, at least 1 unit wide, so one fill of path
    // draws both vane and nib.
    juce::PathStrokeType (juce::jmax (1.0f, w * 0.09f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (nib, nib);
    path.addPath (nib);
    return path;
}

} // namespace artwork
