#include "ProgramList.h"
#include "BankChunk.h"
#include "PluginState.h"
#include "RenderError.h"

#include <map>

namespace
{
    // JUCE writes each program of an LV2 plug-in into the manifest as a preset with a
    // label and the program number it selects.
    std::map<int, std::string> lv2PresetLabels (const juce::File& bundle)
    {
        std::map<int, std::string> labels;
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

        juce::StringArray blocks;

        for (int start = 0;;)
        {
            const int at = manifest.indexOf (start, "\n\n");
            blocks.add (manifest.substring (start, at < 0 ? manifest.length() : at));

            if (at < 0)
                break;

            start = at + 2;
        }

        for (const auto& block : blocks)
        {
            if (! block.contains ("Preset"))
                continue;

            const auto label = block.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto program = block.fromFirstOccurrenceOf ("Program> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

            if (label.isNotEmpty() && program.containsOnly ("0123456789") && program.isNotEmpty())
                labels[program.getIntValue()] = label.toStdString();
        }

        return labels;
    }
}

ProgramList::ProgramList (juce::AudioPluginInstance& instance, PluginLoader::Format format, const juce::File& bundle,
                          const juce::MemoryBlock& bankChunk)
{
    const int count = instance.getNumPrograms();

    for (int i = 0; i < count; ++i)
        programs.push_back ({ instance.getProgramName (i).toStdString(), {}, i });

    if (format == PluginLoader::Format::lv2)
    {
        const auto labels = lv2PresetLabels (bundle);

        if ((int) labels.size() == count)
        {
            std::vector<Program> ordered;

            for (const auto& [number, label] : labels)
            {
                int host = -1;

                for (int i = 0; i < count; ++i)
                    if (instance.getProgramName (i).toStdString() == label)
                        host = host < 0 ? i : -2;   // -2: the label is not unique

                if (host < 0 || number != (int) ordered.size())
                {
                    ordered.clear();
                    break;
                }

                ordered.push_back ({ label, label, host });
            }

            if (! ordered.empty())
                programs = ordered;
        }
    }

    // The names in the bank are the current ones (a loaded bank brings its own).
    const auto names = BankChunk::names (bankChunk);

    if ((int) names.size() == size())
        for (size_t i = 0; i < names.size(); ++i)
            programs[i].name = names[i];
}

int ProgramList::find (const std::string& numberOrName) const
{
    if (programs.empty())
        throw RenderError ("the plug-in has no programs", RenderError::kUsage);

    if (! numberOrName.empty() && numberOrName.find_first_not_of ("0123456789") == std::string::npos)
    {
        const int n = numberOrName.size() < 9 ? std::atoi (numberOrName.c_str()) : size();

        if (n >= size())
            throw RenderError ("no program " + numberOrName + ": programs are numbered 0 to " + std::to_string (size() - 1),
                               RenderError::kUsage);

        return n;
    }

    const auto wanted = juce::String (numberOrName).trim();

    for (int i = 0; i < size(); ++i)
        if (juce::String (programs[(size_t) i].name).equalsIgnoreCase (wanted))
            return i;

    std::string list;

    for (int i = 0; i < size(); ++i)
        list += (i > 0 ? ", \"" : "\"") + programs[(size_t) i].name + "\"";

    throw RenderError ("unknown program \"" + numberOrName + "\"; the programs are " + list, RenderError::kUsage);
}

void ProgramList::select (juce::AudioPluginInstance& instance, int n) const
{
    const auto& program = programs[(size_t) n];

    // Each LV2 instance may list the presets in another order: find it by its label.
    if (! program.hostLabel.empty())
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            if (instance.getProgramName (i).toStdString() == program.hostLabel)
                return instance.setCurrentProgram (i);

    instance.setCurrentProgram (program.hostIndex);
}

int ProgramList::current (juce::AudioPluginInstance& instance, PluginLoader::Format format) const
{
    // An LV2 host only knows the last preset it applied itself; Wobblor2's own state names
    // its current program after the bank, and a plug-in that was never switched is still
    // on its first program.
    if (format == PluginLoader::Format::lv2)
        return juce::jmax (0, BankChunk::programAfterBank (PluginState::get (instance, format)));

    const int host = instance.getCurrentProgram();

    for (int i = 0; i < size(); ++i)
        if (programs[(size_t) i].hostIndex == host)
            return i;

    return 0;
}
