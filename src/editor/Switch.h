#pragma once

#include "Artwork.h"
#include "AudioControl.h"

#include <vector>

namespace wobblor
{

// Selects one of ten steps by pointing: the step under the pointer is chosen at mouse-up,
// or continuously while dragging. Its picture holds one frame per step, side by side.
class Switch : public AudioControl, public juce::Component
{
public:
    Switch (AudioEditorBase* editor, int parameterIndex);

    void stepChanged (int k) override;
    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int getStep() const noexcept { return step; }

private:
    void select (juce::Point<int> position);

    bool vertical = true;
    ArtworkImage picture;
    int frameCount = 10;
    std::vector<int> boundaries;
    int step = 0;
};

}   // namespace wobblor
