/*
 * Creates the editor's standard widgets, sets each one's tip, position and visibility, and adds it
 * to the background. Widgets tied to a parameter are also registered under the parameter's index
 * with addControl; the show-wave button is not.
 */
#include "StandardWidgetBuilder.h"
#include "Button.h"
#include "ButtonWithParameter.h"
#include "ImagePanel.h"
#include "Knob.h"
#include "Menu.h"
#include "engine/core/ParameterEntry.h"

#include <WobblorImages.h>

namespace wobblor
{

Menu* StandardWidgetBuilder::addMenu (const ParameterEntry& parameter, int x, int y, const void* pngData, int pngSize,
                                      int stateCount, const juce::String& tip)
{
    auto* menu = new Menu (this, parameter.index, pngData, pngSize, stateCount);
    // Layout draws the box from the menu's strip, so the menu needs this look and feel.
    menu->setLookAndFeel (&getLayout());
    // Item 0 is selected without notification, so building the menu does not write a step to the
    // parameter.
    menu->setSelectedItemIndex (0, juce::dontSendNotification);
    menu->setTip (tip);
    menu->setVisible (true);
    // addChildComponent keeps the visibility set just above.
    background->addChildComponent (menu);
    menu->setTopLeftPosition (x, y);
    addControl (parameter.index, menu);
    return menu;
}

Button* StandardWidgetBuilder::addShowWaveButton()
{
    auto* button = new Button (this, WobblorImages::show_wave_png, WobblorImages::show_wave_pngSize, 4);
    button->setTip ("Show current wave in waveform editor.");
    button->setTopLeftPosition (435, 34);
    button->setVisible (true);
    background->addChildComponent (button);
    return button;
}

Knob* StandardWidgetBuilder::addKnob (const ParameterEntry& parameter, const juce::String& name, int x, int y,
                                      std::function<juce::String (float)> formatter, const juce::String& tip,
                                      float defaultValue)
{
    using namespace WobblorImages;
    auto* knob = new Knob (this, parameter.index, knob_png, knob_pngSize, knob_disabled_png, knob_disabled_pngSize,
                           defaultValue);
    // An empty name leaves the knob without a name label text.
    if (name.isNotEmpty())
        knob->setName (name);
    knob->setValueFormatter (std::move (formatter));
    knob->setTip (tip);
    // The knob is placed 9 px left of and 2 px above the given point: (100, 50) puts its corner at
    // (91, 48).
    knob->setTopLeftPosition (x - 9, y - 2);
    knob->setVisible (true);
    background->addChildComponent (knob);
    addControl (parameter.index, knob);
    return knob;
}

ButtonWithParameter* StandardWidgetBuilder::addButtonWithParameter (int index, int x, int y, float defaultValue,
                                                                    const juce::String& tip)
{
    // Takes a plain parameter index rather than a ParameterEntry, and registers the button under
    // that index.
    auto* button = new ButtonWithParameter (this, index, defaultValue);
    button->setTip (tip);
    button->setTopLeftPosition (x, y);
    button->setVisible (true);
    background->addChildComponent (button);
    addControl (index, button);
    return button;
}

}   // namespace wobblor
