/*
 * Builds the list of a plug-in instance's parameters as a user names them, and turns name and
 * value settings into indices and normalised values for that list. The constructor drops the
 * bypass parameter and, for VST3, the hidden controller and program parameters, then for LV2
 * reorders the rest after the bundle's Turtle files. find and parseValue each throw a usage error
 * with a message that helps the user. resolve runs both of them for every setting, and apply later
 * sets the results on the instance, so every index refers to the filtered, reordered list.
 */
#include "ParameterResolver.h"
#include "RenderError.h"
#include "QuantityTexts.h"
#include "StepNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>

namespace
{
    // Every lookup failure in this file is raised with the kUsage code.
    [[noreturn]] void usageError (const std::string& message)
    {
        throw RenderError (message, RenderError::kUsage);
    }

    bool isIndex (const std::string& text)
    {
        // At most eight digits, so atoi cannot overflow an int. Signs, spaces and decimal points
        // make the text a name instead.
        return ! text.empty() && text.size() < 9 && text.find_first_not_of ("0123456789") == std::string::npos;
    }
}

ParameterResolver::ParameterResolver (juce::AudioPluginInstance& instance, const PluginLoader& loader,
                                      bool knowsStepNames)
    : stepNames (knowsStepNames)
{
    const auto format = loader.getFormat();
    const auto* bypass = instance.getBypassParameter();

    for (auto* p : instance.getParameters())
    {
        if (p == bypass)
            continue;

        if (format == PluginLoader::Format::vst3)
        {
            // JUCE's VST3 wrapper adds MIDI controllers as hidden, non-automatable
            // parameters, and a program switch with one step per program.
            if (! p->isAutomatable())
                continue;

            // A parameter named "Program" counts as the program switch only when it has exactly as
            // many steps as the instance has programs.
            if (p->getName (64) == "Program" && p->getNumSteps() == instance.getNumPrograms())
                continue;
        }

        parameters.push_back (p);
    }

    // Reordering comes after filtering, so only the kept parameters are moved.
    if (format == PluginLoader::Format::lv2)
        sortLikeBundle (loader.getPath());
}

void ParameterResolver::sortLikeBundle (const juce::File& bundle)
{
    // An LV2 host lists parameters in an order of its own; the bundle's description
    // declares them in the plug-in's order (JUCE writes "prefix:id" and then the rest).
    juce::String turtle;

    // All .ttl files of the bundle are joined in the order findChildFiles returns them. A
    // parameter's key is the offset of its first declaration in that text.
    for (const auto& f : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        turtle << f.loadFileAsString() << "\n";

    std::vector<std::pair<int, juce::AudioProcessorParameter*>> keyed;

    for (auto* p : parameters)
    {
        int key = std::numeric_limits<int>::max();

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            const auto id = hosted->getParameterID();
            // Example: an id "urn:plug:gain" or "urn:plug#gain" gives "gain", which is looked up
            // as ":gain" followed by a line break.
            const auto local = id.fromLastOccurrenceOf (":", false, false).fromLastOccurrenceOf ("#", false, false);

            if (local.isNotEmpty())
            {
                const int at = turtle.indexOf (":" + local + "\n");
                // A parameter that is not found, or is not a hosted parameter, keeps the largest
                // key.
                key = at >= 0 ? at : key;
            }
        }

        keyed.emplace_back (key, p);
    }

    // A stable sort keeps those unfound parameters at the end in the host's own order.
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t i = 0; i < keyed.size(); ++i)
        parameters[i] = keyed[i].second;
}

int ParameterResolver::find (const std::string& nameOrIndex) const
{
    if (isIndex (nameOrIndex))
    {
        // isIndex rules out negative numbers, so only the upper bound needs a check. With 3
        // parameters, "3" is rejected with the range 0 to 2.
        const int index = std::atoi (nameOrIndex.c_str());

        if (index >= size())
            usageError ("no parameter with index " + nameOrIndex + ": the plug-in has "
                        + std::to_string (size()) + " (0 to " + std::to_string (size() - 1) + ")");

        return index;
    }

    // Names are compared trimmed and without regard to case. A name shared by several parameters
    // is an error rather than a guess, and the error lists at most five of their indices.
    const auto wanted = juce::String (nameOrIndex).trim();
    std::vector<int> matches;

    for (int i = 0; i < size(); ++i)
        if (getName (i).equalsIgnoreCase (wanted))
            matches.push_back (i);

    if (matches.size() == 1)
        return matches.front();

    if (matches.size() > 1)
    {
        std::string list;

        for (size_t k = 0; k < matches.size() && k < 5; ++k)
            list += (k > 0 ? ", " : "") + std::to_string (matches[k]);

        usageError ("\"" + nameOrIndex + "\" names " + std::to_string (matches.size()) + " parameters (" + list
                    + (matches.size() > 5 ? ", ..." : "") + "): give the index instead");
    }

    std::string similar;
    int shown = 0;

    // For an unknown name, up to five names that contain the text are suggested; if there are
    // none, the message points to --list-params.
    for (int i = 0; i < size() && shown < 5; ++i)
    {
        if (getName (i).containsIgnoreCase (wanted))
        {
            similar += (shown > 0 ? ", \"" : " \"") + getName (i).toStdString() + "\"";
            ++shown;
        }
    }

    usageError ("unknown parameter \"" + nameOrIndex + "\""
                + (shown > 0 ? "; did you mean" + similar + "?" : " (--list-params shows them all)"));
}

float ParameterResolver::parseValue (int index, const std::string& text) const
{
    const auto name = getName (index).toStdString();

    // When step names are known, a step name and then a quantity text are tried before the text is
    // read as a plain number.
    if (stepNames)
    {
        const auto& steps = StepNames::forParameter (name);
        const int step = StepNames::findStep (name, text);

        if (step >= 0)
            return StepNames::valueOfStep (step, (int) steps.size());

        if (const auto quantity = QuantityTexts::read (name, text))
            return *quantity;
    }

    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    // The whole text must be used up and give a finite value, so "0.5x", "inf" and "nan" are not
    // numbers. "0.25" gives 0.25, "1.5" is out of range, and "fast" falls through to the step or
    // not-a-number message.
    const bool isNumber = ! text.empty() && end == text.c_str() + text.size() && std::isfinite (v);

    if (isNumber && v >= 0.0 && v <= 1.0)
        return (float) v;

    if (isNumber)
        usageError ("value " + text + " for \"" + name + "\" is out of range: values are normalised, 0 to 1");

    // For a parameter that has steps, the error lists all of them.
    if (stepNames && ! StepNames::forParameter (name).empty())
    {
        std::string list;

        for (const auto& s : StepNames::forParameter (name))
            list += (list.empty() ? "\"" : ", \"") + s + "\"";

        usageError ("unknown step \"" + text + "\" for \"" + name + "\"; its steps are " + list);
    }

    usageError ("value \"" + text + "\" for \"" + name + "\" is not a number from 0 to 1");
}

std::string ParameterResolver::stepName (int index, float value) const
{
    // Returns an empty string when step names are not known.
    return stepNames ? StepNames::nameOfValue (getName (index).toStdString(), value) : std::string();
}

std::vector<ParameterResolver::Resolved> ParameterResolver::resolve (const std::vector<RenderOptions::ParamSetting>& settings) const
{
    std::vector<Resolved> result;

    for (const auto& s : settings)
    {
        const int index = find (s.name);
        // Settings are resolved in order, and the first bad one throws, so a partial result is
        // never returned.
        result.push_back ({ index, parseValue (index, s.value) });
    }

    return result;
}

void ParameterResolver::apply (const std::vector<Resolved>& values) const
{
    // Values are set one at a time in the order given, and each one notifies the host. The indices
    // come from find, which keeps them in range.
    for (const auto& v : values)
        parameters[(size_t) v.index]->setValueNotifyingHost (v.value);
}
