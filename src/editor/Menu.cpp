/*
 * Ties a stepped parameter to a combo box. Choosing the item with id k + 1 sets step k, and a step
 * pushed from the parameter selects that item silently. Hover and the enabled state choose which
 * frame of the image strip Layout draws behind the box.
 */
#include "Menu.h"
#include "TipClient.h"

namespace wobblor
{

// stateCount is at least 1, so the divisions here and in selectFrame never divide by zero. The
// menu is sized to one frame of the strip.
Menu::Menu (AudioEditorBase* e, int index, const void* pngData, int pngSize, int states)
    : AudioControl (e, index), juce::ComboBox ("Menu"), stateCount (juce::jmax (1, states))
{
    strip = ArtworkImage (pngData, pngSize);
    addListener (this);
    setSize (strip.getWidth(), strip.getHeight() / stateCount);
}

Menu::~Menu()
{
    removeListener (this);

    if (auto* tip = getTipClient())
        removeMouseListener (tip);
}

void Menu::addItem (const juce::String& text)
{
    // Ids count up from 1 because the combo box reserves 0 for no selection, so the first item
    // added stands for step 0.
    juce::ComboBox::addItem (text, ++itemCount);
}

void Menu::stepChanged (int step)
{
    // Sent without notification, so comboBoxChanged does not send the step straight back to the
    // parameter.
    setSelectedId (step + 1, juce::dontSendNotification);
    AudioControl::stepChanged (step);
}

void Menu::comboBoxChanged (juce::ComboBox*)
{
    // Id 0 means nothing is selected, and then no step is set.
    if (getSelectedId() > 0)
        setParameterStep (getSelectedId() - 1);
}

void Menu::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    selectFrame();
    juce::ComboBox::mouseEnter (e);
}

void Menu::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    selectFrame();
    juce::ComboBox::mouseExit (e);
}

void Menu::mouseDown (const juce::MouseEvent& e)
{
    // JUCE still delivers the pointer to a disabled component; a disabled menu must not open.
    if (isEnabled())
        juce::ComboBox::mouseDown (e);
}

void Menu::enablementChanged()
{
    selectFrame();
    juce::ComboBox::enablementChanged();
}

void Menu::selectFrame()
{
    // Example with 4 frames in an 80 px strip: normal at 0, hovered at 20, disabled at 40,
    // disabled and hovered at 60. With 2 frames, a disabled menu keeps its normal or hovered
    // frame.
    frameOffset = hovered ? strip.getHeight() / stateCount : 0;

    if (! isEnabled() && stateCount == 4)
        frameOffset += strip.getHeight() / 2;

    repaint();
}

void Menu::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    juce::ComboBox::paint (g);
}

}   // namespace wobblor
