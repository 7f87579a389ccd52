#include "ImagePanel.h"

namespace wobblor
{

ImagePanel::ImagePanel (EditorEventEndpoint* owner, const void* pngData, int pngSize, bool opaque) : Control (owner)
{
    image = ArtworkImage (pngData, pngSize);
    setSize (image.getWidth(), image.getHeight());
    setOpaque (opaque);
}

ImagePanel::~ImagePanel()
{
    // The widgets on the panel belong to it, newest first.
    while (getNumChildComponents() > 0)
        delete getChildComponent (getNumChildComponents() - 1);
}

void ImagePanel::paint (juce::Graphics& g)
{
    if (image.isValid())
        image.drawAt (g, 0, 0);
}

}   // namespace wobblor
