#pragma once

#include "PluginLoader.h"
#include "RenderOptions.h"

#include <string>
#include <vector>

// The plug-in's own parameters as a host sees them (without the extras a format adds:
// bypass, VST3's program switch and MIDI-controller stand-ins), found by name or index,
// with values read from numbers or step names.
class ParameterResolver
{
public:
    // `knowsStepNames`: the plug-in is Wobblor2, whose step names this tool knows.
    ParameterResolver (juce::AudioPluginInstance&, const PluginLoader&, bool knowsStepNames);

    int size() const noexcept                               { return (int) parameters.size(); }
    juce::AudioProcessorParameter& operator[] (int i) const { return *parameters[(size_t) i]; }
    juce::String getName (int i) const                      { return parameters[(size_t) i]->getName (1024); }

    // The index of a parameter given by name (any case) or by index; throws RenderError.
    int find (const std::string& nameOrIndex) const;

    // A value 0..1 from a step name (for parameters that have them; tried first) or a
    // number; throws RenderError.
    float parseValue (int index, const std::string& text) const;

    // The step name `value` falls on, or "".
    std::string stepName (int index, float value) const;

    struct Resolved
    {
        int index;
        float value;
    };

    std::vector<Resolved> resolve (const std::vector<RenderOptions::ParamSetting>&) const;

    // Sets the values on this resolver's instance.
    void apply (const std::vector<Resolved>&) const;

private:
    void sortLikeBundle (const juce::File& bundle);

    std::vector<juce::AudioProcessorParameter*> parameters;
    bool stepNames;
};
