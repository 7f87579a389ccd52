/*
 * Draws a knob from a vertical strip of square frames, each as wide as the strip, choosing the
 * frame from the value and using an optional greyed strip when disabled. Name and value labels sit
 * under the frame, and paintOverChildren draws the frame above them. The labels are coloured by
 * enablement and, for the value label, by hover.
 */
#include "Knob.h"
#include "Label.h"
#include "Palette.h"

namespace wobblor
{

Knob::Knob (AudioEditorBase* e, int index, const void* stripData, int stripSize,
            const void* disabledData, int disabledSize, float defaultV)
    : MouseMovable (e, index, defaultV)
{
    strip = ArtworkImage (stripData, stripSize);
    frameSize = juce::jmax (1, strip.getWidth());
    // A strip 48 wide and 3072 tall holds 64 frames.
    frameCount = strip.getHeight() / frameSize;

    if (disabledData != nullptr)
        disabledStrip = ArtworkImage (disabledData, disabledSize);

    // Leaves 11 px for the name label and 10 px for the value label below the frame; the frame is
    // drawn 6 px in from the left.
    setSize (frameSize + 11, frameSize + 21);
    // -1 is never a value, so the call below passes the equality check in valueChanged and sets
    // frame 0.
    value = -1.0f;
    valueChanged (0.0f);
}

Knob::~Knob()
{
    delete valueLabel;
    delete nameLabel;
}

Label* Knob::addLabel (int sizeCode, int y, int height)
{
    auto* label = new Label (sizeCode, {});
    label->setJustificationType (juce::Justification::centredBottom);
    label->setBounds (0, y, getWidth(), height);
    // Hovering and dragging on the labels act on the knob itself.
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    return label;
}

void Knob::setName (const juce::String& text)
{
    juce::Component::setName (text);

    if (nameLabel == nullptr)
    {
        nameLabel = addLabel (1, frameSize, 11);
        // A name a little wider than the knob ("Threshold") is set narrower, not cut.
        nameLabel->setMinimumHorizontalScale (0.9f);
        colourLabels();
    }

    nameLabel->setText (text, juce::dontSendNotification);
}

void Knob::setValueFormatter (Formatter f)
{
    // Only the first non-empty formatter counts; later ones are ignored.
    if (valueLabel != nullptr || ! f)
        return;

    formatter = std::move (f);
    valueLabel = addLabel (0, frameSize + 11, 10);
    colourLabels();
    valueLabel->setText (formatter (value), juce::dontSendNotification);
}

void Knob::valueChanged (float x)
{
    if (x == value)
        return;

    MouseMovable::valueChanged (x);
    // For example, with 64 frames of 48 px and x = 0.5, (int) (63 * 0.5) = 31, so the frame starts
    // at 1488.
    frameOffset = (int) ((float) (frameCount - 1) * x) * frameSize;
    repaint();

    if (valueLabel != nullptr)
        valueLabel->setText (formatter (x), juce::dontSendNotification);
}

void Knob::colourLabels()
{
    const bool enabled = isEnabled();

    if (nameLabel != nullptr)
        nameLabel->setTextColour (enabled ? Palette::colourText : Palette::colourDisabled);

    if (valueLabel != nullptr)
        valueLabel->setTextColour (enabled ? (hovered ? Palette::colourAccent : Palette::colourValue)
                                           : (hovered ? Palette::colourAccentDark : Palette::colourDisabled));
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    colourLabels();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    colourLabels();
}

void Knob::enablementChanged()
{
    colourLabels();
    repaint();
}

void Knob::paintOverChildren (juce::Graphics& g)
{
    // The greyed strip is used only when the knob is disabled and that strip was given.
    const auto& source = isEnabled() || ! disabledStrip.isValid() ? strip : disabledStrip;
    g.setColour (juce::Colours::black);
    source.draw (g, { 6, 0, frameSize, frameSize }, { 0, frameOffset, frameSize, frameSize });
}

}   // namespace wobblor
