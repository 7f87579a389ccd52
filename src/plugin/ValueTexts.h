#pragma once

#include <juce_core/juce_core.h>

namespace wobblor
{

// What hosts show for each of the product's parameters, and what they read back from
// typed text: the editor's texts (ValueFormatters) by parameter index. Text that reads as
// no value of the parameter is refused; a number out of range is held at the range's end.
class ValueTexts
{
public:
    // The names of the "Midi In" steps after "In From Host", as the editor's menu lists them.
    explicit ValueTexts (juce::StringArray midiInputNames);

    // False for the indices without a text of their own (the reserved slots).
    bool hasText (int index) const noexcept;
    juce::String text (int index, float value) const;
    bool read (int index, const juce::String& text, float& value) const;
    // The steps a host may list by name: not "Midi In", whose ports differ between machines.
    int namedStepCount (int index) const;

private:
    // The names of a stepped parameter's steps, or an empty list.
    juce::StringArray stepNames (int index) const;

    juce::StringArray midiInNames;
};

}   // namespace wobblor
