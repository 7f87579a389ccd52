/*
 * Renders every artwork sheet to PNG files in one folder. It loads the fonts first, then creates
 * the folder and gathers the panel, control and icon sheets into one list. Each sheet is then
 * rendered at scale 1 and at scale 2, along with the logo cutouts. The first failing step returns
 * its Result at once, so any files written before it stay on disk.
 */
#include "Artwork.h"

#include "ArtworkCanvas.h"
#include "ArtworkControls.h"
#include "ArtworkIcons.h"
#include "ArtworkPanels.h"

namespace
{
    // The image is encoded into memory first, so a failed encode returns before the file is
    // touched.
    juce::Result writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return juce::Result::fail ("Cannot encode " + file.getFileName());
        if (! file.replaceWithData (out.getData(), out.getDataSize()))
            return juce::Result::fail ("Cannot write " + file.getFullPathName());
        return juce::Result::ok();
    }

    // For example, ("knob", 1) gives "knob.png" and ("knob", 2) gives "knob_2x.png".
    juce::String fileName (const juce::String& name, int scale)
    {
        return name + (scale == 1 ? "" : "_" + juce::String (scale) + "x") + ".png";
    }
}

juce::Result writeAllArtwork (const juce::File& folder)
{
    // The fonts must load before any sheet is painted, because the font helpers assert on a face
    // that has not been read.
    if (! artwork::loadFonts (juce::File (WOBBLOR_ARTWORK_FONTS)))
        return juce::Result::fail ("Cannot read the fonts in " WOBBLOR_ARTWORK_FONTS);

    if (auto created = folder.createDirectory(); created.failed())
        return created;

    std::vector<artwork::Sheet> sheets;
    // Each group function is called once, and its sheets are moved out of the returned vector in
    // the order panels, controls, icons.
    for (auto* group : { artwork::panelSheets, artwork::controlSheets, artwork::iconSheets })
        for (auto& sheet : group())
            sheets.push_back (std::move (sheet));

    // Every 1x file is written before any 2x file, and the cutouts follow the sheets within each
    // scale.
    for (const int scale : { 1, 2 })
    {
        for (const auto& sheet : sheets)
            if (auto written = writePng (artwork::render (sheet, scale), folder.getChildFile (fileName (sheet.name, scale)));
                written.failed())
                return written;

        for (const auto& cutout : artwork::logoCutouts())
            if (auto written = writePng (artwork::renderCrop (cutout.paintWhole, cutout.whole, cutout.area, scale),
                                         folder.getChildFile (fileName (cutout.name, scale)));
                written.failed())
                return written;
    }

    return juce::Result::ok();
}
