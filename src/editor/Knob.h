#pragma once

#include "Artwork.h"
#include "MouseMovable.h"

#include <functional>

namespace wobblor
{

class Label;

// A MouseMovable drawn from a strip of square frames (121 for the product's knobs: the
// pointer sweeps the range), with a name below it and a value read-out below that.
class Knob : public MouseMovable
{
public:
    using Formatter = std::function<juce::String (float)>;

    Knob (AudioEditorBase* editor, int parameterIndex, const void* stripData, int stripSize,
          const void* disabledData, int disabledSize, float defaultValue);
    ~Knob() override;

    void setName (const juce::String& text) override;
    void setValueFormatter (Formatter f);

    void valueChanged (float v) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paintOverChildren (juce::Graphics&) override;

    int getFrame() const noexcept { return frameOffset / juce::jmax (1, frameSize); }
    Label* getNameLabel() const noexcept  { return nameLabel; }
    Label* getValueLabel() const noexcept { return valueLabel; }

private:
    void colourLabels();
    Label* addLabel (int sizeCode, int y, int height);

    int frameSize, frameCount, frameOffset = 0;
    ArtworkImage strip, disabledStrip;
    Label* nameLabel = nullptr;
    Label* valueLabel = nullptr;
    Formatter formatter;
    bool hovered = false;
};

}   // namespace wobblor
