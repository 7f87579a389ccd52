// The embedded editor images: every one at its size and frame count, once plain and once
// at twice the size, and all of them exactly what the artwork generator draws today.

#include "Artwork.h"

#include <WobblorImages.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
    // One expected image: its frames are stacked top to bottom unless sideBySide is set, and alpha
    // says whether the decoded PNG must have an alpha channel.
    struct ExpectedImage
    {
        const char* name;
        int frameWidth, frameHeight, frames;
        bool sideBySide, alpha;
    };

    // clang-format off
    const ExpectedImage expectedImages[] = {
        { "background",     525, 633,   1, false, false },
        { "splash",         525, 633,   1, false, false },
        { "knob",            36,  36, 121, false, true },
        { "knob_disabled",   36,  36, 121, false, true },
        { "tick",            10,  10,   1, false, true },
        { "show_wave",       17,  16,   3, false, true },
        { "button_face",     19,  19,   1, false, true },
        { "switch",          16, 150,  10, true,  false },
        { "ok",              54,  19,   2, false, true },
        { "tool_delete",     19,  19,   1, false, true },
        { "tool_steps",      19,  24,   1, false, true },
        { "tool_snap",       19,  19,   1, false, true },
        { "tool_sine",       19,  19,   1, false, true },
        { "tool_triangle",   19,  19,   1, false, true },
        { "tool_randomize",  19,  19,   1, false, true },
        { "tool_earlier",    19,  19,   1, false, true },
        { "tool_later",      19,  19,   1, false, true },
        { "tool_undo",       19,  19,   1, false, true },
        { "tool_redo",       19,  19,   1, false, true },
        { "logo_maker",      56,  32,   1, false, false },
        { "logo_product",    90,  21,   1, false, false },
        { "menu_used_wave",  60,  15,   2, false, true },
        { "menu_wide",       84,  15,   4, false, true },
        { "menu_medium",     70,  15,   4, false, true },
        { "menu_narrow",     35,  15,   4, false, true },
        { "point",           16,  16,   1, false, true },
    };
    // clang-format on

    juce::String fileName (const char* name, int scale)
    {
        // Only scales 1 and 2 are used: "knob" becomes "knob.png" or "knob_2x.png".
        return juce::String (name) + (scale == 1 ? ".png" : "_2x.png");
    }

    // Linear search of the embedded resources by their file name. A missing name yields an empty
    // block, which the caller reports as "not embedded".
    juce::MemoryBlock embedded (const juce::String& originalName)
    {
        for (int i = 0; i < WobblorImages::namedResourceListSize; ++i)
            if (originalName == WobblorImages::originalFilenames[i])
            {
                int size = 0;
                const auto* data = WobblorImages::getNamedResource (WobblorImages::namedResourceList[i], size);
                return { data, (size_t) size };
            }
        return {};
    }

    // Names of all embedded resources ending in .png. They are used to reject images missing from
    // the table and to count the generator's output.
    juce::StringArray embeddedPngs()
    {
        juce::StringArray names;
        for (int i = 0; i < WobblorImages::namedResourceListSize; ++i)
            if (juce::String (WobblorImages::originalFilenames[i]).endsWith (".png"))
                names.add (WobblorImages::originalFilenames[i]);
        return names;
    }
}

TEST (ArtworkTest, EveryImageHasItsSizeFramesAndFormat)
{
    for (const auto& expected : expectedImages)
        for (const int scale : { 1, 2 })
        {
            const auto name = fileName (expected.name, scale);
            SCOPED_TRACE (name.toStdString());

            const auto data = embedded (name);
            ASSERT_GT (data.getSize(), 0u) << "not embedded";
            const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
            ASSERT_TRUE (image.isValid());

            // Frame sizes scale with the image. For example, "switch" at scale 2 has 32 x 300
            // frames laid side by side, so the image must be 320 x 300. "knob" at scale 1 must be
            // 36 wide and 36 x 121 = 4356 tall.
            const int frameWidth = expected.frameWidth * scale, frameHeight = expected.frameHeight * scale;
            EXPECT_EQ (image.getWidth(), expected.sideBySide ? frameWidth * expected.frames : frameWidth);
            EXPECT_EQ (image.getHeight(), expected.sideBySide ? frameHeight : frameHeight * expected.frames);
            // Integer division of the long side by one frame must give exactly the frame count.
            EXPECT_EQ (expected.sideBySide ? image.getWidth() / frameWidth : image.getHeight() / frameHeight,
                       expected.frames);
            EXPECT_EQ (image.hasAlphaChannel(), expected.alpha);
        }
}

// Every embedded PNG must appear in the table at one of the two scales, so a newly embedded image
// needs its row added there.
TEST (ArtworkTest, NoOtherImageIsEmbedded)
{
    juce::StringArray known;
    for (const auto& expected : expectedImages)
        known.add (fileName (expected.name, 1)), known.add (fileName (expected.name, 2));

    for (const auto& name : embeddedPngs())
        EXPECT_TRUE (known.contains (name)) << name;
}

TEST (ArtworkTest, GeneratorDrawsExactlyTheCommittedImages)
{
    // A fresh folder each run, so files left by an earlier run are never counted or compared.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("wobblor-artwork", "");
    const auto result = writeAllArtwork (folder);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto drawn = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    // Equal counts, together with the byte comparison below, mean the generator writes exactly the
    // embedded set: no file more and none fewer.
    EXPECT_EQ (drawn.size(), embeddedPngs().size());

    for (const auto& file : drawn)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // A drawn file with no embedded counterpart compares against the empty block and fails
        // here.
        EXPECT_TRUE (bytes == embedded (file.getFileName())) << file.getFileName() << " differs from the committed image";
    }

    folder.deleteRecursively();
}
