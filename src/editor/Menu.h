#pragma once

#include "Artwork.h"
#include "AudioControl.h"

namespace wobblor
{

// A drop-down list for a stepped parameter, drawn over its own image strip (2 frames:
// normal, hovered; 4 frames: normal, hovered, disabled, disabled and hovered). Step k of
// the parameter is the item with id k + 1. The list opens asynchronously, as everything
// modal must in a plug-in.
class Menu : public AudioControl, public juce::ComboBox, public juce::ComboBox::Listener
{
public:
    Menu (AudioEditorBase* editor, int parameterIndex, const void* pngData, int pngSize, int stateCount);
    ~Menu() override;

    void addItem (const juce::String& text);

    void stepChanged (int step) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    const ArtworkImage& getStrip() const noexcept { return strip; }
    int getFrameOffset() const noexcept { return frameOffset; }

private:
    void selectFrame();

    ArtworkImage strip;
    int stateCount;
    int frameOffset = 0;
    bool hovered = false;
    int itemCount = 0;
};

}   // namespace wobblor
