#pragma once

#include "PluginLoader.h"

#include <string>
#include <vector>

// The plug-in's programs in the plug-in's own numbering. The LV2 format lists a JUCE
// plug-in's programs as presets in an order of its own, which can differ from instance
// to instance; the bundle's manifest says which program each preset selects, so that
// program N is the same program in every format and every instance.
class ProgramList
{
public:
    // `bundle` is the LV2 bundle (ignored for other formats); `bankChunk` is the state
    // chunk, from which Wobblor2's current program names are read when it holds a bank.
    ProgramList (juce::AudioPluginInstance&, PluginLoader::Format, const juce::File& bundle,
                 const juce::MemoryBlock& bankChunk);

    int size() const noexcept                   { return (int) programs.size(); }
    const std::string& getName (int n) const    { return programs[(size_t) n].name; }

    // A program by number (from 0) or name (any case); throws RenderError.
    int find (const std::string& numberOrName) const;

    // Makes program n current on an instance.
    void select (juce::AudioPluginInstance&, int n) const;

    // The number of the instance's current program when no program was selected through
    // this list (0 if the format cannot tell).
    int current (juce::AudioPluginInstance&, PluginLoader::Format) const;

private:
    struct Program
    {
        std::string name;
        std::string hostLabel;   // LV2: the preset's label, by which it is found
        int hostIndex;
    };

    std::vector<Program> programs;
};
