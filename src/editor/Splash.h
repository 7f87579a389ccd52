#pragma once

#include "ImagePanel.h"

namespace wobblor
{

// The about screen over the whole editor; a click anywhere hides it again.
class Splash : public ImagePanel
{
public:
    explicit Splash (EditorEventEndpoint* owner);

    void mouseUp (const juce::MouseEvent&) override;
};

}   // namespace wobblor
