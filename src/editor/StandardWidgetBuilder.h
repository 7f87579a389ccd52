#pragma once

#include "AudioEditorBase.h"

#include <functional>

namespace wobblor
{

class Button;
class ButtonWithParameter;
class Knob;
class Menu;
struct ParameterEntry;

// The construction operations of the standard widgets: each creates the widget, gives
// it its tip, places it on the background and registers it under its parameter.
class StandardWidgetBuilder : public AudioEditorBase
{
public:
    using AudioEditorBase::AudioEditorBase;

    Menu* addMenu (const ParameterEntry& parameter, int x, int y, const void* pngData, int pngSize,
                   int stateCount, const juce::String& tip);
    Button* addShowWaveButton();
    Knob* addKnob (const ParameterEntry& parameter, const juce::String& name, int x, int y,
                   std::function<juce::String (float)> formatter, const juce::String& tip, float defaultValue);
    ButtonWithParameter* addButtonWithParameter (int index, int x, int y, float defaultValue, const juce::String& tip);
};

}   // namespace wobblor
