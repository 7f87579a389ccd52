#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A --control NAME=VALUE: the LV2 symbol or LADSPA port name of an input control.
struct ControlSetting
{
    std::string name;
    float value = 0.0f;
};

// A plug-in to time: an LV2 URI, or a LADSPA library and label from ladspa:PATH:LABEL.
struct PluginArgument
{
    std::string text;   // as given; names the plug-in in the output
    bool isLadspa = false;
    std::string path, label;   // LADSPA only
};

// What every plug-in is timed with, whichever API hosts it.
struct Settings
{
    int sampleRate = 48000;
    int blockSize = 512;
    double seconds = 20.0;
    int repeat = 3;
    std::vector<ControlSetting> controls;   // each name once, in command-line order
    std::vector<PluginArgument> plugins;
};

void printUsage (FILE* out);

// Returns false (after saying why) for a command line that can't be run.
bool parseCommandLine (int argc, char** argv, Settings& settings);
