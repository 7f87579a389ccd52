/*
 * Turns parameter values in 0..1 into the texts hosts and the editor show, and typed texts back
 * into values. Step parameters take their names from fixed arrays or from a per-step naming
 * function. Continuous ones go through a unit curve: exponential hertz, squared milliseconds,
 * decibels, degrees, percent or pan position. The readers invert the same curve. Readers parse
 * through ParameterTexts::readNumber, then check the unit. They return false and leave value
 * untouched on text they don't accept.
 */
#include "ValueFormatters.h"
#include "engine/core/EngineModel.h"
#include "engine/core/ParameterEntry.h"
#include "engine/core/ParameterTexts.h"
#include "engine/dsp/Crossover.h"
#include "engine/dsp/TriggerDetector.h"
#include "wavemodel/WavePoints.h"

#include <cmath>
#include <iterator>

namespace wobblor
{

namespace ValueFormatters
{
// Indexed by step. The static_assert below ties the array's length to kNumLoopLengths.
const char* const loopLengthNames[18] = { "1/128", "1/64", "1/32", "1/16", "1/8", "1/8d (3/16)", "1/4",
                                          "1/4d (3/8)", "1/2", "3/4", "1 Bar (4/4)", "1.5 Bars (6/4)",
                                          "2 Bars (8/4)", "3 Bars (12/4)", "4 Bars", "8 Bars", "16 Bars",
                                          "32 Bars" };

const char* const speedTypeNames[7] = { "Beat Synced", "Beat Retrig.", "Beat 1-Shot", "Hertz Synced",
                                        "Hertz Retrig.", "Hertz 1-Shot", "Pitch -> Rate" };

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A point enters the curve once, twice or three times: the more often, the sharper its corner.
const char* const pointTypeNames[4] = { "Empty", "Round", "Firm", "Sharp" };

// What restarts the wave: notes, hits in the input, or hits in the side-chain.
const char* const triggerNames[3] = { "Notes", "Input", "Side-chain" };

// Which part of the spectrum the hit detector listens to.
const char* const detectNames[3] = { "Full Range", "Lows", "Highs" };
} // namespace ValueFormatters

juce::String ValueFormatters::waveName (int step)
{
    // Steps are zero-based, so step 0 reads "Wave 1".
    return "Wave " + juce::String (step + 1);
}

juce::String ValueFormatters::channelName (int step)
{
    // Step 0 reads "All"; any other step reads as its own number, so step 1 is "1".
    return step <= 0 ? juce::String ("All") : juce::String (step);
}

juce::String ValueFormatters::octaveName (int step)
{
    // Steps after 0 are shifted down by three: step 1 reads "Octave -2" and step 3 reads "Octave
    // 0".
    return step <= 0 ? juce::String ("All Notes") : "Octave " + juce::String (step - 3);
}

juce::String ValueFormatters::pan (float p)
{
    // p runs from 0 (left) to 1 (right). The exact ends and the centre get single letters.
    if (p == 0.0f) return "L";
    if (p == 0.5f) return "C";
    if (p == 1.0f) return "R";

    // This is the distance from the centre in percent. p = 0.25 gives -50, which is negated to 50
    // on the left, so it reads "50L".
    float a = p * 200.0f - 100.0f;
    const char* side = "R";

    if (p < 0.5f)
    {
        a = -a;
        side = "L";
    }

    juce::String number;

    // Below ten one decimal is kept, so p = 0.52 reads "4.0R". A value that rounds up to "10.0" is
    // shortened to "10" to match the whole-number form.
    if (a < 10.0f)
    {
        number = juce::String (a, 1);
        if (number == "10.0")
            number = "10";
    }
    else
    {
        // Truncated, not rounded: 37.9 shows as 37.
        number = juce::String ((int) a);
    }

    return number + side;
}

juce::String ValueFormatters::speed (float v)
{
    // Speed spans 18 octaves from 0.02 Hz. v = 0 is 0.02 Hz, v = 0.5 is 0.02 * 512 = 10.24 Hz, and
    // v = 1 is 0.02 * 262144 = 5242.88 Hz.
    const double hertz = 0.02 * std::pow (2.0, 18.0 * (double) v);

    // Fewer decimals as the number grows keep about three significant digits: 10.24 Hz reads
    // "10.2Hz" and 5242.88 Hz reads "5.24kHz".
    if (hertz >= 10000.0) return juce::String (hertz / 1000.0, 1) + "kHz";
    if (hertz >= 1000.0)  return juce::String (hertz / 1000.0, 2) + "kHz";
    if (hertz >= 100.0)   return juce::String ((int) hertz) + "Hz";
    if (hertz >= 10.0)    return juce::String (hertz, 1) + "Hz";
    if (hertz >= 1.0)     return juce::String (hertz, 2) + "Hz";
    return juce::String (hertz, 3) + "Hz";
}

juce::String ValueFormatters::mix (float v)
{
    // Truncates, so 0.999 shows 99%.
    return juce::String ((int) (v * 100.0f)) + "%";
}

juce::String ValueFormatters::phase (float v)
{
    // Rounded to whole degrees, so 0.5 reads 180 followed by the unit sign.
    return juce::String (juce::roundToInt (v * 360.0f)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

juce::String ValueFormatters::smooth (float v)
{
    if (v <= 0.0f)
        return "Off";

    // The time is quadratic in v up to 50 ms. v = 0.1 gives 0.5 ms, shown with two decimals as
    // "0.50ms"; v = 1 gives "50.0ms".
    const double ms = 50.0 * (double) v * (double) v;
    return juce::String (ms, ms < 1.0 ? 2 : 1) + "ms";
}

juce::String ValueFormatters::zoom (float v)
{
    // 20 log10 (2^(13 v) / 32) = (13 v - 5) * 20 log10 (2)
    const double db = (13.0 * (double) v - 5.0) * 6.020599913279624;
    // v = 5/13, the editor's default, is 0 dB; v = 1 is 8 * 6.02, about "+48.2dB". The sign is
    // chosen apart from the number, so tiny negatives that print as 0.0 read "+0.0dB".
    const auto text = juce::String (std::abs (db), 1);
    return (db < -0.05 ? "-" : "+") + text + "dB";
}

juce::String ValueFormatters::threshold (float v)
{
    return juce::String (TriggerDetector::thresholdDbOfValue (v), 1) + "dB";
}

juce::String ValueFormatters::hold (float v)
{
    const double ms = 1000.0 * (double) TriggerDetector::holdSecondsOfValue (v);
    // Below 999.5 ms the text is in whole milliseconds, so rounding can never show "1000ms". From
    // there it is in seconds with two decimals: 1500 ms reads "1.50s".
    return ms < 999.5 ? juce::String (juce::roundToInt (ms)) + "ms" : juce::String (ms / 1000.0, 2) + "s";
}

juce::String ValueFormatters::lowKeep (float v)
{
    // Zero or less is the off position. Anything else is the crossover frequency rounded to whole
    // hertz.
    return v <= 0.0f ? juce::String ("Off") : juce::String (juce::roundToInt (Crossover::hzOfValue (v))) + "Hz";
}

juce::String ValueFormatters::pointTime (float v)
{
    // The step out of 8192 is divided by 8192 and reads as a fraction of the cycle with three
    // decimals.
    return juce::String ((double) stepOfValue (v, 8192) / 8192.0, 3);
}

juce::String ValueFormatters::pointValue (float v)
{
    // Y is stored inverted against pan: value 0 reads "R", 1 reads "L" and 0.5 reads "C".
    return pan (1.0f - v);
}

//==============================================================================
namespace
{
// One overload copies a fixed name array; the other calls a naming function for steps 0 to count -
// 1.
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

    // Text that readNumber rejects fails outright. A bare number with no unit is accepted whatever
    // units were listed.
    if (! ParameterTexts::readNumber (text, number, unit))
        return false;

    if (unit.isEmpty())
        return true;

    // Each allowed unit is read as UTF-8, so non-ASCII units compare as characters rather than
    // bytes.
    for (auto* allowed : units)
        if (unit.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (allowed))))
            return true;

    return false;
}

// A number in `unit` ("" too) or in thousands of it, `thousands`, given in `unit`: hertz
// and kilohertz, milliseconds and seconds. Units compare without case.
bool readInUnits (const juce::String& text, const char* unit, const char* thousands, double& number)
{
    juce::String given;

    if (! ParameterTexts::readNumber (text, number, given))
        return false;
    // The thousands unit scales the number: "2.5kHz" gives 2500 and "1.2s" gives 1200, in
    // milliseconds.
    if (given.equalsIgnoreCase (thousands))
        number *= 1000.0;
    else if (given.isNotEmpty() && ! given.equalsIgnoreCase (unit))
        return false;
    return true;
}

float clamped (double v)
{
    // Out-of-range text such as "150%" lands on the nearest end here instead of failing.
    return (float) juce::jlimit (0.0, 1.0, v);
}
}   // namespace

// The name arrays must match the engine's step counts, or the build fails.
static_assert (std::size (ValueFormatters::loopLengthNames) == kNumLoopLengths, "a name for every loop length");
static_assert (std::size (ValueFormatters::speedTypeNames) == kNumSpeedTypes, "a name for every speed type");
static_assert (std::size (ValueFormatters::noteNames) == kMidiNoteSteps, "a name for every note");

juce::StringArray ValueFormatters::loopLengthSteps()
{
    return namesOf (loopLengthNames);
}

juce::StringArray ValueFormatters::speedTypeSteps()
{
    return namesOf (speedTypeNames);
}

juce::StringArray ValueFormatters::noteSteps()
{
    return namesOf (noteNames);
}

juce::StringArray ValueFormatters::pointTypeSteps()
{
    return namesOf (pointTypeNames);
}

juce::StringArray ValueFormatters::waveSteps()
{
    // Wave, channel and octave names are generated from their step counts rather than stored.
    return namesOf (kNumWaves, waveName);
}

juce::StringArray ValueFormatters::channelSteps()
{
    return namesOf (kMidiChannelSteps, channelName);
}

juce::StringArray ValueFormatters::octaveSteps()
{
    return namesOf (kMidiOctaveSteps, octaveName);
}

juce::StringArray ValueFormatters::triggerSteps()
{
    return namesOf (triggerNames);
}

juce::StringArray ValueFormatters::detectSteps()
{
    return namesOf (detectNames);
}

bool ValueFormatters::readSpeed (const juce::String& text, float& value)
{
    double hertz = 0.0;
    if (! readInUnits (text, "Hz", "kHz", hertz))
        return false;
    // This is the inverse of speed(): "10.24Hz" gives log2(512) / 18 = 0.5. Speeds at or below
    // 0.02 Hz, zero and negatives included, go to 0 without taking a log.
    value = hertz > 0.02 ? clamped (std::log2 (hertz / 0.02) / 18.0) : 0.0f;
    return true;
}

bool ValueFormatters::readPhase (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readQuantity (text, { "\xc2\xb0", "deg" }, number))
        return false;
    // 360 or more clamps to 1 and negatives to 0; there is no wrap-around.
    value = clamped (number / 360.0);
    return true;
}

bool ValueFormatters::readMix (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readQuantity (text, { "%" }, number))
        return false;
    value = clamped (number / 100.0);
    return true;
}

bool ValueFormatters::readSmooth (const juce::String& text, float& value)
{
    double number = 0.0;
    // "Off" is accepted because smooth() shows it for 0.
    if (text.equalsIgnoreCase ("off"))
        return (value = 0.0f, true);
    if (! readQuantity (text, { "ms" }, number))
        return false;
    // This inverts the square law: "12.5ms" gives sqrt(0.25) = 0.5. Zero or less goes to off.
    value = number > 0.0 ? clamped (std::sqrt (number / 50.0)) : 0.0f;
    return true;
}

bool ValueFormatters::readZoom (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readQuantity (text, { "db" }, number))
        return false;
    // This is the inverse of zoom(): "0dB" gives 5/13, the editor's default.
    value = clamped ((number / 6.020599913279624 + 5.0) / 13.0);
    return true;
}

bool ValueFormatters::readThreshold (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readQuantity (text, { "db" }, number))
        return false;
    value = TriggerDetector::valueOfThresholdDb (number);
    return true;
}

bool ValueFormatters::readHold (const juce::String& text, float& value)
{
    double milliseconds = 0.0;
    if (! readInUnits (text, "ms", "s", milliseconds))
        return false;
    // Typed milliseconds or seconds are both passed on as seconds.
    value = TriggerDetector::valueOfHoldSeconds (milliseconds / 1000.0);
    return true;
}

bool ValueFormatters::readLowKeep (const juce::String& text, float& value)
{
    double hertz = 0.0;
    // The text is trimmed, so "off" with spaces around it still switches the crossover off.
    if (text.trim().equalsIgnoreCase ("off"))
        return (value = 0.0f, true);
    if (! readInUnits (text, "Hz", "kHz", hertz))
        return false;
    value = Crossover::valueOfHz (hertz);
    return true;
}

bool ValueFormatters::readPointTime (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readQuantity (text, {}, number))
        return false;
    // The number is rounded to the nearest of kWaveXSteps steps and held inside them, so 1.0 or
    // more picks the last step rather than wrapping to the start.
    const int step = juce::jlimit (0, kWaveXSteps - 1, (int) std::lround (number * kWaveXSteps));
    return (value = valueOfStep (step, kWaveXSteps), true);
}

bool ValueFormatters::readPointValue (const juce::String& text, float& value)
{
    // A pan position: "C", "L", "R" or a distance from the centre with its side.
    double distance = 100.0;
    // The distance starts at 100 so that a bare "L" or "R" means fully left or right; for those
    // the whole text is the side.
    juce::String side = text;

    if (! text.equalsIgnoreCase ("C") && ! text.equalsIgnoreCase ("L") && ! text.equalsIgnoreCase ("R"))
        if (! ParameterTexts::readNumber (text, distance, side) || distance < 0.0)
            return false;

    // Distances past 100 are held at the edge. A bare number passes only when it is 0, meaning
    // centre. "25L" gives p = 0.375, stored inverted as 0.625.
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

bool ValueFormatters::readWaveNumber (const juce::String& text, float& value)
{
    double number = 0.0;
    // Only whole numbers from 1 to kNumWaves pass: "3" picks step 2, while "2.5" and "0" fail.
    if (readQuantity (text, {}, number) && number >= 1.0 && number <= (double) kNumWaves
        && number == std::floor (number))
        return (value = valueOfStep ((int) number - 1, kNumWaves), true);
    return false;
}

}   // namespace wobblor
