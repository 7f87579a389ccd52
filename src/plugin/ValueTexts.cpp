/*
 * Turns a parameter's value into the text a host shows, and typed text back into a value, by
 * parameter index. Stepped parameters go through their step names, and the rest through the format
 * and read functions of their table row. The Midi In names are built on each call from the port
 * names given at construction.
 */
#include "ValueTexts.h"
#include "ParameterTable.h"
#include "engine/core/ParameterEntry.h"

namespace wobblor
{

ValueTexts::ValueTexts (juce::StringArray midiInputNames) : midiInNames (std::move (midiInputNames))
{
}

juce::StringArray ValueTexts::stepNames (int index) const
{
    if (index == ParameterTable::kMidiIn)
    {
        juce::StringArray names ("In From Host");
        names.addArray (midiInNames);
        return names;
    }

    return ParameterTable::stepNamesOf (index);
}

int ValueTexts::namedStepCount (int index) const
{
    return index == ParameterTable::kMidiIn ? 0 : stepNames (index).size();
}

bool ValueTexts::hasText (int index) const noexcept
{
    return ParameterTable::rowAt (index).name != nullptr;
}

juce::String ValueTexts::text (int index, float value) const
{
    if (const auto names = stepNames (index); ! names.isEmpty())
        return names[stepOfValue (value, names.size())];

    if (const auto format = ParameterTable::rowAt (index).text.format)
        return format (value);

    // With neither step names nor a format, the bare number is shown with two decimals.
    return juce::String (value, 2);
}

bool ValueTexts::read (int index, const juce::String& typed, float& value) const
{
    const auto text = typed.trim();

    // Step names are tried before the row's read function. Case is ignored, and the first equal
    // name is taken.
    if (const auto names = stepNames (index); ! names.isEmpty())
        for (int s = 0; s < names.size(); ++s)
            if (text.equalsIgnoreCase (names[s]))
                return (value = valueOfStep (s, names.size()), true);

    const auto read = ParameterTable::rowAt (index).text.read;
    return read != nullptr && read (text, value);
}

}   // namespace wobblor
