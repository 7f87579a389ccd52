#pragma once

#include <juce_graphics/juce_graphics.h>

namespace wobblor
{

// The editor's one typeface at its handful of sizes, chosen by a size code:
// 0 read-outs (10.0), 1 labels and menus (11.4), 2 pop-up items (13.8), 3 tips (13.8),
// 4 message screen (14.8), 5 (12.8); any other code gives 10.0.
// (juce::Font is final in JUCE 7, so this holds one and converts to it.)
class Font
{
public:
    Font (int sizeCode, int styleFlags = juce::Font::plain);

    operator const juce::Font&() const noexcept { return font; }
    const juce::Font& get() const noexcept      { return font; }
    float getHeight() const noexcept            { return font.getHeight(); }

    static float heightOf (int sizeCode) noexcept;

    // "Verdana" where the system has it; otherwise our embedded face, so the editor
    // looks the same on every machine instead of taking whatever the system falls back to.
    static juce::Typeface::Ptr embeddedFallback (int styleFlags);
    static bool systemHasVerdana();

private:
    juce::Font font;
};

}   // namespace wobblor
