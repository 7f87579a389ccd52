#include "ValueFormatters.h"
#include "engine/core/ParameterEntry.h"

#include <cmath>

namespace ValueFormatters
{
const char* const loopLengthNames[18] = { "1/128", "1/64", "1/32", "1/16", "1/8", "1/8d (3/16)", "1/4",
                                          "1/4d (3/8)", "1/2", "3/4", "1 Bar (4/4)", "1.5 Bars (6/4)",
                                          "2 Bars (8/4)", "3 Bars (12/4)", "4 Bars", "8 Bars", "16 Bars",
                                          "32 Bars" };

const char* const speedTypeNames[7] = { "Beat Synced", "Beat Retrig.", "Beat 1-Shot", "Hertz Synced",
                                        "Hertz Retrig.", "Hertz 1-Shot", "Pitch -> Rate" };

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A point enters the curve once, twice or three times: the more often, the sharper its corner.
const char* const pointTypeNames[4] = { "Empty", "Round", "Firm", "Sharp" };
} // namespace ValueFormatters

juce::String ValueFormatters::waveName (int step)
{
    return "Wave " + juce::String (step + 1);
}

juce::String ValueFormatters::channelName (int step)
{
    return step <= 0 ? juce::String ("All") : juce::String (step);
}

juce::String ValueFormatters::octaveName (int step)
{
    return step <= 0 ? juce::String ("All Notes") : "Octave " + juce::String (step - 3);
}

juce::String ValueFormatters::pan (float p)
{
    if (p == 0.0f) return "L";
    if (p == 0.5f) return "C";
    if (p == 1.0f) return "R";

    float a = p * 200.0f - 100.0f;
    const char* side = "R";

    if (p < 0.5f)
    {
        a = -a;
        side = "L";
    }

    juce::String number;

    if (a < 10.0f)
    {
        number = juce::String (a, 1);
        if (number == "10.0")
            number = "10";
    }
    else
    {
        number = juce::String ((int) a);
    }

    return number + side;
}

juce::String ValueFormatters::speed (float v)
{
    const double hertz = 0.02 * std::pow (2.0, 18.0 * (double) v);

    if (hertz >= 10000.0) return juce::String (hertz / 1000.0, 1) + "kHz";
    if (hertz >= 1000.0)  return juce::String (hertz / 1000.0, 2) + "kHz";
    if (hertz >= 100.0)   return juce::String ((int) hertz) + "Hz";
    if (hertz >= 10.0)    return juce::String (hertz, 1) + "Hz";
    if (hertz >= 1.0)     return juce::String (hertz, 2) + "Hz";
    return juce::String (hertz, 3) + "Hz";
}

juce::String ValueFormatters::mix (float v)
{
    return juce::String ((int) (v * 100.0f)) + "%";
}

juce::String ValueFormatters::phase (float v)
{
    return juce::String (juce::roundToInt (v * 360.0f)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

juce::String ValueFormatters::smooth (float v)
{
    if (v <= 0.0f)
        return "Off";

    const double ms = 50.0 * (double) v * (double) v;
    return juce::String (ms, ms < 1.0 ? 2 : 1) + "ms";
}

juce::String ValueFormatters::zoom (float v)
{
    // 20 log10 (2^(13 v) / 32) = (13 v - 5) * 20 log10 (2)
    const double db = (13.0 * (double) v - 5.0) * 6.020599913279624;
    const auto text = juce::String (std::abs (db), 1);
    return (db < -0.05 ? "-" : "+") + text + "dB";
}

juce::String ValueFormatters::pointTime (float v)
{
    return juce::String ((double) stepOfValue (v, 8192) / 8192.0, 3);
}
