#pragma once

#include <juce_core/juce_core.h>

namespace wobblor
{

// What a host shows for any value of a parameter, and the value that text typed into a
// host's field stands for. Declared on its own so that the plug-in format wrappers can
// ask a processor for it without knowing anything else of it.
class ParameterTexts
{
public:
    virtual ~ParameterTexts() = default;

    // The text of `value` (0..1) of the parameter, as the editor shows it.
    virtual juce::String textOfValue (int index, float value) const = 0;

    // The value 0..1 that `text` stands for. False, with `value` untouched, when the text
    // reads as no value of this parameter.
    virtual bool valueOfText (int index, const juce::String& text, float& value) const = 0;

    // For a stepped parameter whose every step has a fixed name a host may list as a
    // choice, the number of steps; otherwise 0.
    virtual int namedStepCount (int /*index*/) const { return 0; }

    // Reads a decimal number at the start of `text` (spaces around it allowed) without
    // regard to the locale; `unit` gets what follows it, trimmed. False if there is none.
    static bool readNumber (const juce::String& text, double& number, juce::String& unit);
};

}   // namespace wobblor
