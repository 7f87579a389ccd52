#pragma once

#include "BenchSettings.h"

#include <ladspa.h>

#include <string>

// Times a LADSPA plug-in from a ladspa:PATH:LABEL argument the way the LV2 ones are timed.
// Opening is apart from timing so every plug-in's controls are known before any is timed.
class LadspaBench
{
public:
    explicit LadspaBench (const PluginArgument& argument);
    ~LadspaBench();

    LadspaBench (const LadspaBench&) = delete;
    LadspaBench& operator= (const LadspaBench&) = delete;

    // Loads the library and finds the label; returns why not, or "".
    std::string open();

    bool hasInputControl (const std::string& name) const;

    // Instantiates, times and frees one instance. Returns false after printing why it failed.
    bool benchmark (const Settings& settings) const;

private:
    std::string checkDescriptor() const;

    PluginArgument argument;
    void* library = nullptr;
    const LADSPA_Descriptor* descriptor = nullptr;
};
