#include "Font.h"

#include <WobblorImages.h>

namespace wobblor
{

namespace
{
juce::Typeface::Ptr loadEmbedded (const void* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

float Font::heightOf (int sizeCode) noexcept
{
    switch (sizeCode)
    {
        case 1:  return 11.4f;
        case 2:  return 13.8f;
        case 3:  return 13.8f;
        case 4:  return 14.8f;
        case 5:  return 12.8f;
        default: return 10.0f;
    }
}

bool Font::systemHasVerdana()
{
    static const bool found = juce::Font::findAllTypefaceNames().contains ("Verdana", true);
    return found;
}

juce::Typeface::Ptr Font::embeddedFallback (int styleFlags)
{
    // Loaded once per process; JUCE keeps typefaces reference-counted and thread-safe.
    static const auto regular = loadEmbedded (WobblorImages::DejaVuSans_ttf, WobblorImages::DejaVuSans_ttfSize);
    static const auto bold = loadEmbedded (WobblorImages::DejaVuSansBold_ttf, WobblorImages::DejaVuSansBold_ttfSize);
    return (styleFlags & juce::Font::bold) != 0 ? bold : regular;
}

Font::Font (int sizeCode, int styleFlags)
    : font (systemHasVerdana() ? juce::Font ("Verdana", 10.0f, styleFlags)
                               : juce::Font (embeddedFallback (styleFlags)))
{
    // Changing the style of a font made from a typeface would look the face up by name
    // again; only the underline is a flag of its own.
    if (! systemHasVerdana())
        font.setUnderline ((styleFlags & juce::Font::underlined) != 0);

    font.setHeight (heightOf (sizeCode));
}

}   // namespace wobblor
