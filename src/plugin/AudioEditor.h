#pragma once

#include "../gui/AudioEditorBase.h"

class AudioProcessor;

// The plug-in window.
class AudioEditor : public AudioEditorBase
{
public:
    static constexpr int kWidth = 525;
    static constexpr int kHeight = 633;

    explicit AudioEditor (AudioProcessor& owner);

    void paint (juce::Graphics& g) override;
};
