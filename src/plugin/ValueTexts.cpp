#include "ValueTexts.h"
#include "AudioProcessor.h"
#include "ValueFormatters.h"
#include "engine/core/ParameterEntry.h"
#include "engine/core/ParameterTexts.h"
#include "wavemodel/PointParameter.h"

#include <cmath>

namespace
{
using P = AudioProcessor;

constexpr int kPointXSteps = 8192;

template <size_t N>
juce::StringArray namesOf (const char* const (&names)[N])
{
    return juce::StringArray (names, (int) N);
}

template <typename NameOfStep>
juce::StringArray namesOf (int count, NameOfStep&& nameOfStep)
{
    juce::StringArray names;
    for (int s = 0; s < count; ++s)
        names.add (nameOfStep (s));
    return names;
}

// A number and a unit out of the ones allowed (compared without case); "" is always allowed.
bool readQuantity (const juce::String& text, std::initializer_list<const char*> units, double& number)
{
    juce::String unit;

    if (! ParameterTexts::readNumber (text, number, unit))
        return false;

    if (unit.isEmpty())
        return true;

    for (auto* allowed : units)
        if (unit.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (allowed))))
            return true;

    return false;
}

float clamped (double v)
{
    return (float) juce::jlimit (0.0, 1.0, v);
}

// The wave point a parameter index belongs to, if any: its field (0 X, 1 Y, 2 Type).
bool pointField (int index, int& field)
{
    PointParameter point;

    if (! PointParameter::fromIndex (P::kFirstWavePoint, index, point))
        return false;

    field = point.field;
    return true;
}
} // namespace

ValueTexts::ValueTexts (juce::StringArray midiInputNames) : midiInNames (std::move (midiInputNames))
{
}

juce::StringArray ValueTexts::stepNames (int index) const
{
    switch (index)
    {
        case P::kLoopLength: return namesOf (ValueFormatters::loopLengthNames);
        case P::kSpeedType: return namesOf (ValueFormatters::speedTypeNames);
        case P::kMidiInNote: return namesOf (ValueFormatters::noteNames);

        case P::kUsedWave:
        case P::kVisibleWave: return namesOf (10, ValueFormatters::waveName);
        case P::kMidiInChannel: return namesOf (17, ValueFormatters::channelName);
        case P::kMidiInOctave: return namesOf (12, ValueFormatters::octaveName);

        case P::kMidiIn:
        {
            juce::StringArray names ("In From Host");
            names.addArray (midiInNames);
            return names;
        }

        default: break;
    }

    if (int field = 0; pointField (index, field) && field == PointParameter::kType)
        return namesOf (ValueFormatters::pointTypeNames);

    return {};
}

int ValueTexts::namedStepCount (int index) const
{
    return index == P::kMidiIn ? 0 : stepNames (index).size();
}

bool ValueTexts::hasText (int index) const noexcept
{
    int field = 0;
    return (index >= P::kLoopLength && index <= P::kSmooth && index != 3 && index != 7 && index != 12
            && index != 13 && index != 15)
           || pointField (index, field);
}

juce::String ValueTexts::text (int index, float value) const
{
    if (const auto names = stepNames (index); ! names.isEmpty())
        return names[stepOfValue (value, names.size())];

    switch (index)
    {
        case P::kSpeed: return ValueFormatters::speed (value);
        case P::kPhase: return ValueFormatters::phase (value);
        case P::kScopeZoom: return ValueFormatters::zoom (value);
        case P::kMix: return ValueFormatters::mix (value);
        case P::kSmooth: return ValueFormatters::smooth (value);
        default: break;
    }

    if (int field = 0; pointField (index, field))
        return field == PointParameter::kX ? ValueFormatters::pointTime (value)
                                           : ValueFormatters::pan (1.0f - value);

    return juce::String (value, 2);
}

bool ValueTexts::read (int index, const juce::String& typed, float& value) const
{
    const auto text = typed.trim();
    double number = 0.0;

    if (const auto names = stepNames (index); ! names.isEmpty())
    {
        for (int s = 0; s < names.size(); ++s)
            if (text.equalsIgnoreCase (names[s]))
                return (value = valueOfStep (s, names.size()), true);

        // The waves also by their number alone.
        if ((index == P::kUsedWave || index == P::kVisibleWave) && readQuantity (text, {}, number)
            && number >= 1.0 && number <= 10.0 && number == std::floor (number))
            return (value = valueOfStep ((int) number - 1, 10), true);

        return false;
    }

    switch (index)
    {
        case P::kSpeed:
        {
            juce::String unit;
            if (! ParameterTexts::readNumber (text, number, unit))
                return false;
            if (unit.equalsIgnoreCase ("khz"))
                number *= 1000.0;
            else if (unit.isNotEmpty() && ! unit.equalsIgnoreCase ("hz"))
                return false;
            value = number > 0.02 ? clamped (std::log2 (number / 0.02) / 18.0) : 0.0f;
            return true;
        }

        case P::kPhase:
            if (! readQuantity (text, { "\xc2\xb0", "deg" }, number))
                return false;
            value = clamped (number / 360.0);
            return true;

        case P::kMix:
            if (! readQuantity (text, { "%" }, number))
                return false;
            value = clamped (number / 100.0);
            return true;

        case P::kSmooth:
            if (text.equalsIgnoreCase ("off"))
                return (value = 0.0f, true);
            if (! readQuantity (text, { "ms" }, number))
                return false;
            value = number > 0.0 ? clamped (std::sqrt (number / 50.0)) : 0.0f;
            return true;

        case P::kScopeZoom:
            if (! readQuantity (text, { "db" }, number))
                return false;
            value = clamped ((number / 6.020599913279624 + 5.0) / 13.0);
            return true;

        default: break;
    }

    if (int field = 0; pointField (index, field))
    {
        if (field == PointParameter::kX)
        {
            if (! readQuantity (text, {}, number))
                return false;
            const int step = juce::jlimit (0, kPointXSteps - 1, (int) std::lround (number * kPointXSteps));
            return (value = valueOfStep (step, kPointXSteps), true);
        }

        // A pan position: "C", "L", "R" or a distance from the centre with its side.
        double distance = 100.0;
        juce::String side = text;

        if (! text.equalsIgnoreCase ("C") && ! text.equalsIgnoreCase ("L") && ! text.equalsIgnoreCase ("R"))
            if (! ParameterTexts::readNumber (text, distance, side) || distance < 0.0)
                return false;

        double p = 0.5;
        if (side.equalsIgnoreCase ("L"))
            p = 0.5 - juce::jmin (distance, 100.0) / 200.0;
        else if (side.equalsIgnoreCase ("R"))
            p = 0.5 + juce::jmin (distance, 100.0) / 200.0;
        else if (! side.equalsIgnoreCase ("C") && ! (side.isEmpty() && distance == 0.0))
            return false;

        value = clamped (1.0 - p);
        return true;
    }

    return false;
}
