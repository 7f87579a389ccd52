#pragma once

#include "Artwork.h"
#include "Control.h"

namespace wobblor
{

// A bitmap at its own size; the editor's background, on which every widget sits.
class ImagePanel : public Control, public juce::Component
{
public:
    ImagePanel (EditorEventEndpoint* owner, const void* pngData, int pngSize, bool opaque);
    ~ImagePanel() override;

    void paint (juce::Graphics&) override;

    const juce::Image& getImage() const noexcept { return image.getImage(); }

private:
    ArtworkImage image;
};

}   // namespace wobblor
