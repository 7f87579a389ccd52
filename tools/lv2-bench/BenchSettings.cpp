/*
 * Turns the command line into Settings. Options that take a value are parsed and range-checked.
 * Any other argument that starts with '-' is rejected, and every remaining argument is taken as a
 * plug-in, in the order given. Each failure prints one message to stderr and makes
 * parseCommandLine return false. Options that are not given leave their Settings fields unchanged.
 */
#include "BenchSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const std::string kLadspaPrefix = "ladspa:";

bool parseInt (const char* text, int minimum, int maximum, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol (text, &end, 10);
    // end == text means no digits were read, and a non-null *end means text followed them, as in
    // "48k". The range is checked on the long before it is narrowed to int.
    if (end == text || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;

    value = (int) parsed;
    return true;
}

bool parseSeconds (const char* text, double& value)
{
    char* end = nullptr;
    const double parsed = std::strtod (text, &end);
    // Written as !(parsed > 0.0) so that NaN is rejected along with zero and negative values.
    if (end == text || *end != '\0' || ! (parsed > 0.0) || parsed > 86400.0)
        return false;

    value = parsed;
    return true;
}

// NAME=VALUE, split at the last '=' as values never hold one. A repeated name takes the
// last value, as later options usually do.
bool parseControl (const std::string& text, std::vector<ControlSetting>& controls)
{
    const auto equals = text.rfind ('=');
    // Rejects "gain", "=1" and "gain=", so both the name and the value are non-empty.
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;

    const auto valueText = text.substr (equals + 1);
    char* end = nullptr;
    const float value = std::strtof (valueText.c_str(), &end);
    // A value such as "1x" is rejected by the end check, and "inf" or "nan" by isfinite.
    if (*end != '\0' || ! std::isfinite (value))
        return false;

    const auto name = text.substr (0, equals);
    const auto same = std::find_if (controls.begin(), controls.end(), [&] (const auto& c) { return c.name == name; });
    // A repeated name keeps its first position: "gain=1" then "gain=2" leaves a single gain=2
    // entry.
    if (same != controls.end())
        same->value = value;
    else
        controls.push_back ({ name, value });

    return true;
}

// ladspa:PATH:LABEL, split at the last ':' since a label has none but a path might.
bool parsePlugin (const std::string& text, PluginArgument& plugin)
{
    plugin.text = text;
    // rfind starting at position 0 works as a prefix test.
    plugin.isLadspa = text.rfind (kLadspaPrefix, 0) == 0;
    // A non-LADSPA argument keeps only its text; path and label are not set.
    if (! plugin.isLadspa)
        return true;

    const auto colon = text.rfind (':');
    // A last colon inside the prefix means there is no label separator: "ladspa:amp.so" finds the
    // colon at 6.
    if (colon < kLadspaPrefix.size())
        return false;

    // "ladspa:/usr/lib/a.so:amp" gives path "/usr/lib/a.so" and label "amp".
    plugin.path = text.substr (kLadspaPrefix.size(), colon - kLadspaPrefix.size());
    plugin.label = text.substr (colon + 1);
    // "ladspa::amp" fails here because its path is empty.
    return ! plugin.path.empty() && ! plugin.label.empty();
}
}   // namespace

void printUsage (FILE* out)
{
    std::fprintf (out, "usage: wobblor-lv2-bench [--rate 48000] [--block 512] [--seconds 20] [--repeat 3]\n"
                       "                         [--control NAME=VALUE]... PLUGIN [PLUGIN...]\n"
                       "PLUGIN is an LV2 URI, looked up in LV2_PATH, or ladspa:PATH:LABEL for a LADSPA plug-in.\n"
                       "--control sets the input control with that LV2 symbol or LADSPA port name on every\n"
                       "plug-in that has one; it may be repeated.\n");
}

bool parseCommandLine (int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;

        // If hasValue is false, && stops first, so i is not advanced, ok becomes false and the
        // "needs a valid value" message follows.
        if (arg == "--rate")
            ok = hasValue && parseInt (argv[++i], 1, 1536000, settings.sampleRate);
        else if (arg == "--block")
            ok = hasValue && parseInt (argv[++i], 1, 65536, settings.blockSize);
        else if (arg == "--seconds")
            ok = hasValue && parseSeconds (argv[++i], settings.seconds);
        else if (arg == "--repeat")
            ok = hasValue && parseInt (argv[++i], 1, 1000, settings.repeat);
        else if (arg == "--control")
            ok = hasValue && parseControl (argv[++i], settings.controls);
        else if (arg.rfind ("-", 0) == 0)
        {
            std::fprintf (stderr, "unknown option: %s\n", arg.c_str());
            return false;
        }
        else
        {
            // The entry is added before it is parsed. On failure the whole parse returns false.
            settings.plugins.emplace_back();
            if (! parsePlugin (arg, settings.plugins.back()))
            {
                std::fprintf (stderr, "%s: a LADSPA plug-in is given as ladspa:PATH:LABEL\n", arg.c_str());
                return false;
            }
        }

        // ok stays true for plug-in arguments, so only a failed option reaches this point.
        if (! ok)
        {
            std::fprintf (stderr, "%s needs a valid value%s\n", arg.c_str(), arg == "--control" ? " (NAME=VALUE)" : "");
            return false;
        }
    }

    // Fails even when every option was valid.
    if (settings.plugins.empty())
    {
        std::fprintf (stderr, "no plug-in given\n");
        return false;
    }

    return true;
}
