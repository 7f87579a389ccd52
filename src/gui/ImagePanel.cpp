/*
 * Shows one PNG at its natural size and deletes the widgets placed on it when it goes; opaque lets
 * the renderer skip what lies behind.
 */
#include "ImagePanel.h"

ImagePanel::ImagePanel (ControlEditor* owner, const void* pngData, int pngSize, bool opaque)
    : Control (owner)
{
    image = juce::ImageCache::getFromMemory (pngData, pngSize);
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
    // An image that failed to load draws nothing.
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}
