#include "ValueFormatters.h"

#include <cmath>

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
