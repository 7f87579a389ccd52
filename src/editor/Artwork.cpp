/*
 * Decodes embedded PNGs through a cache keyed by their content and pairs each with its "_2x"
 * resource. The double-size picture is drawn whenever the graphics context maps a pixel to more
 * than one device pixel. ArtworkImage holds both images for direct drawing, and ArtworkDrawable
 * makes the same choice for button pictures.
 */
#include "Artwork.h"

#include <WobblorImages.h>

#include <map>

namespace wobblor
{

ArtworkImage::ArtworkImage (const void* pngData, int pngSize)
    : normal (load (pngData, pngSize)),
      hiRes (hiResOf (pngData))
{
}

juce::Image ArtworkImage::load (const void* pngData, int pngSize)
{
    // JUCE's getFromMemory keys its cache by the data's address, which a freed buffer
    // passes on to other pictures; the content's hash (FNV-1a) cannot mix them up.
    auto hash = (juce::uint64) 14695981039346656037ull;
    for (int i = 0; i < pngSize; ++i)
        hash = (hash ^ static_cast<const juce::uint8*> (pngData)[i]) * 1099511628211ull;

    // The length is mixed into the hash, and the result is cast to the signed key type ImageCache
    // takes.
    const auto key = (juce::int64) (hash ^ (juce::uint64) pngSize);
    auto image = juce::ImageCache::getFromHashCode (key);

    // On a miss, an undecodable buffer yields a null image that is not cached, so it is decoded
    // again on each call.
    if (image.isNull())
    {
        image = juce::ImageFileFormat::loadFrom (pngData, (size_t) juce::jmax (0, pngSize));
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}

juce::Image ArtworkImage::hiResOf (const void* pngData)
{
    // Built once, on the message thread: from each picture's data to its double-size data.
    static const auto pairs = []
    {
        std::map<const void*, std::pair<const char*, int>> result;
        std::map<juce::String, const char*> byName;

        for (int i = 0; i < WobblorImages::namedResourceListSize; ++i)
            byName[WobblorImages::originalFilenames[i]] = WobblorImages::namedResourceList[i];

        for (int i = 0; i < WobblorImages::namedResourceListSize; ++i)
        {
            const juce::String file (WobblorImages::originalFilenames[i]);
            // For "knob.png" this looks up "knob_2x.png". Files not ending in .png, and files
            // without a partner, are skipped.
            const auto it = byName.find (file.upToLastOccurrenceOf (".png", false, false) + "_2x.png");

            if (! file.endsWith (".png") || it == byName.end())
                continue;

            int size = 0, hiSize = 0;
            const auto* data = WobblorImages::getNamedResource (WobblorImages::namedResourceList[i], size);
            const auto* hiData = WobblorImages::getNamedResource (it->second, hiSize);
            // The key is the pointer getNamedResource returns, so only callers passing that same
            // pointer find a match.
            result[data] = { hiData, hiSize };
        }

        return result;
    }();

    const auto it = pairs.find (pngData);
    return it == pairs.end() ? juce::Image() : load (it->second.first, it->second.second);
}

bool ArtworkImage::isScaledUp (juce::Graphics& g)
{
    // A factor up to 1.01 still counts as unscaled.
    return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.01f;
}

void ArtworkImage::draw (juce::Graphics& g, juce::Rectangle<int> d, juce::Rectangle<int> s) const
{
    // Source coordinates double: a 10x10 source at (4, 4) reads 20x20 at (8, 8), drawn into the
    // same destination.
    if (hiRes.isValid() && isScaledUp (g))
        g.drawImage (hiRes, d.getX(), d.getY(), d.getWidth(), d.getHeight(),
                     s.getX() * 2, s.getY() * 2, s.getWidth() * 2, s.getHeight() * 2);
    else
        g.drawImage (normal, d.getX(), d.getY(), d.getWidth(), d.getHeight(),
                     s.getX(), s.getY(), s.getWidth(), s.getHeight());
}

ArtworkDrawable::ArtworkDrawable (const juce::Image& normal, const juce::Image& hi)
    : hiRes (hi)
{
    setImage (normal);
}

void ArtworkDrawable::paint (juce::Graphics& g)
{
    if (! hiRes.isValid() || ! ArtworkImage::isScaledUp (g))
    {
        juce::DrawableImage::paint (g);
        return;
    }

    // Opacity is applied by hand, and the picture fills the normal image's bounds.
    g.setOpacity (getOpacity());
    g.drawImage (hiRes, getImage().getBounds().toFloat());
}

std::unique_ptr<juce::Drawable> ArtworkDrawable::createCopy() const
{
    // The copy keeps the double-size picture, opacity, overlay colour and bounding box.
    auto copy = std::make_unique<ArtworkDrawable> (getImage(), hiRes);
    copy->setOpacity (getOpacity());
    copy->setOverlayColour (getOverlayColour());
    copy->setBoundingBox (getBoundingBox());
    return copy;
}

}   // namespace wobblor
