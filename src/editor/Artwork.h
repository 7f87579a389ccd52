#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

// One embedded picture at its own size and, where the tree has it, drawn again at twice
// the size. Widgets draw in their own (100 %) coordinates; when the window is scaled up
// the double-size picture is used, so the editor stays crisp on HiDPI screens.
class ArtworkImage
{
public:
    ArtworkImage() = default;
    ArtworkImage (const void* pngData, int pngSize);

    const juce::Image& getImage() const noexcept   { return normal; }
    const juce::Image& getHiRes() const noexcept   { return hiRes; }
    bool isValid() const noexcept                  { return normal.isValid(); }
    int getWidth() const noexcept                  { return normal.getWidth(); }
    int getHeight() const noexcept                 { return normal.getHeight(); }

    // Draws the source rectangle (in 100 % pixels) into the destination rectangle.
    void draw (juce::Graphics&, juce::Rectangle<int> destination, juce::Rectangle<int> source) const;
    void drawAt (juce::Graphics& g, int x, int y) const { draw (g, { x, y, getWidth(), getHeight() }, normal.getBounds()); }

    // A PNG decoded once and shared, cached under its content.
    static juce::Image load (const void* pngData, int pngSize);
    // The double-size version of an embedded picture, found by its file name.
    static juce::Image hiResOf (const void* pngData);
    // True where one pixel of this component's coordinates covers more than one device pixel.
    static bool isScaledUp (juce::Graphics&);

private:
    juce::Image normal, hiRes;
};

// A button picture that draws its double-size version when the window is scaled up.
class ArtworkDrawable : public juce::DrawableImage
{
public:
    ArtworkDrawable (const juce::Image& normal, const juce::Image& hiRes);

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;

private:
    juce::Image hiRes;
};

}   // namespace wobblor
