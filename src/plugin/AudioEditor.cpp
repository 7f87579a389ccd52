#include "AudioEditor.h"
#include "AudioProcessor.h"

AudioEditor::AudioEditor (AudioProcessor& owner)
    : AudioEditorBase (owner)
{
    setSize (kWidth, kHeight);
}

void AudioEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1f22));
    g.setColour (juce::Colour (0xfff5f5f5));
    g.setFont (15.0f);
    g.drawFittedText ("Wobblor2", getLocalBounds().reduced (20), juce::Justification::centredTop, 1);
}
