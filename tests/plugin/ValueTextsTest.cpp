/*
 * These tests check the texts that hosts and the editor show for parameter values, and the values
 * that typed text reads as, through ProcessorProbe. textCases pairs normalised values with the
 * display text expected for them. readCases pairs typed text with whether it is accepted and, if
 * so, the value it reads as. A third test converts every named step to text and back and expects
 * the exact value.
 */
#include "support/ProcessorProbe.h"

#include <gtest/gtest.h>
#include <limits>

using namespace wobblor;

// The texts hosts show for values, and the values typed text stands for, through the
// processor's ParameterTexts: the same texts the editor shows.
namespace
{
juce::String utf8 (const char* text)
{
    // The text is decoded as UTF-8, so the multi-byte sequences in the tables compare as single
    // characters.
    return juce::String (juce::CharPointer_UTF8 (text));
}

struct TextCase
{
    int index;
    float value;
    const char* text;
};

// Some entries can be traced through the mappings. Speed 0.5 is 0.02 × 2^9 = 10.24 Hz, shown as
// "10.2Hz". Low keep 0.5 is 40 × (500 / 40)^0.5 ≈ 141 Hz. Smooth 0.1 is 50 × 0.1² = 0.50 ms. Phase
// 0.25 is 90 of 360.
const TextCase textCases[] = {
    { ParameterTable::kLoopLength, 0.0f, "1/128" },
    { ParameterTable::kLoopLength, 12.0f / 18.0f, "2 Bars (8/4)" },
    { ParameterTable::kLoopLength, 1.0f, "32 Bars" },
    { ParameterTable::kUsedWave, 0.0f, "Wave 1" },
    { ParameterTable::kVisibleWave, 1.0f, "Wave 10" },
    { ParameterTable::kSpeedType, 6.0f / 7.0f, "Pitch -> Rate" },
    { ParameterTable::kSpeed, 0.0f, "0.020Hz" },
    { ParameterTable::kSpeed, 0.5f, "10.2Hz" },
    { ParameterTable::kSpeed, 1.0f, "5.24kHz" },
    { ParameterTable::kPhase, 0.0f, "0\xc2\xb0" },
    { ParameterTable::kPhase, 0.25f, "90\xc2\xb0" },
    { ParameterTable::kPhase, 1.0f, "360\xc2\xb0" },
    { ParameterTable::kMidiIn, 0.0f, "In From Host" },
    { ParameterTable::kMidiInChannel, 0.0f, "All" },
    { ParameterTable::kMidiInChannel, 1.0f, "16" },
    { ParameterTable::kMidiInOctave, 0.0f, "All Notes" },
    { ParameterTable::kMidiInOctave, 1.0f / 12.0f, "Octave -2" },
    { ParameterTable::kMidiInNote, 1.0f / 12.0f, "C#" },
    { ParameterTable::kScopeZoom, 5.0f / 13.0f, "+0.0dB" },
    { ParameterTable::kScopeZoom, 0.0f, "-30.1dB" },
    { ParameterTable::kMix, 1.0f, "100%" },
    { ParameterTable::kMix, 0.375f, "37%" },
    { ParameterTable::kSmooth, 0.0f, "Off" },
    { ParameterTable::kSmooth, 0.1f, "0.50ms" },
    { ParameterTable::kSmooth, 1.0f, "50.0ms" },
    { ParameterTable::kLowKeep, 0.0f, "Off" },
    { ParameterTable::kLowKeep, 1.0e-6f, "40Hz" },
    { ParameterTable::kLowKeep, 0.5f, "141Hz" },
    { ParameterTable::kLowKeep, 1.0f, "500Hz" },
    { ParameterTable::kFirstWavePoint, 0.25f, "0.250" },   // Wave1.1 X
    { ParameterTable::kFirstWavePoint + 1, 0.5f, "C" },    // Wave1.1 Y
    { ParameterTable::kFirstWavePoint + 1, 1.0f, "L" },
    { ParameterTable::kFirstWavePoint + 1, 0.25f, "50R" },
    { ParameterTable::kFirstWavePoint + 2, 0.0f, "Empty" },   // Wave1.1 Type
    { ParameterTable::kFirstWavePoint + 2, 1.0f, "Sharp" },
    { 1223, 0.25f, "Round" },   // Wave10.40 Type
    { 3, 0.333f, "0.33" },      // reserved: a plain number
    { 23, 1.0f, "1.00" },
};

// Text typed into a host's field: what it reads as, or nothing.
struct ReadCase
{
    int index;
    const char* text;
    // value is checked only when readable is true. Otherwise the test expects the output argument
    // to be left untouched.
    bool readable;
    float value;
};

// These entries follow the same mappings in reverse. Wave 3 of 10 is step 2 of 10, which is 0.2.
// "12.5 ms" is √(12.5 / 50) = 0.5. "7.5 L" is 0.5 + 7.5 / 200 = 0.5375. Values outside a range,
// such as "150R" or "-45", are held at its end rather than refused.
const ReadCase readCases[] = {
    { ParameterTable::kLoopLength, "1 bar (4/4)", true, 10.0f / 18.0f },   // case does not matter
    { ParameterTable::kLoopLength, " 32 Bars ", true, 1.0f },
    { ParameterTable::kLoopLength, "33 Bars", false, 0.0f },
    { ParameterTable::kUsedWave, "3", true, 0.2f },
    { ParameterTable::kUsedWave, "Wave 10", true, 1.0f },
    { ParameterTable::kUsedWave, "11", false, 0.0f },
    { ParameterTable::kUsedWave, "2.5", false, 0.0f },
    { ParameterTable::kSpeed, "10.24 Hz", true, 0.5f },
    { ParameterTable::kSpeed, "5.24288kHz", true, 1.0f },
    { ParameterTable::kSpeed, "99 kHz", true, 1.0f },   // held at the range's end
    { ParameterTable::kSpeed, "0.001", true, 0.0f },
    { ParameterTable::kSpeed, "fast", false, 0.0f },
    { ParameterTable::kSpeed, "10 bpm", false, 0.0f },
    { ParameterTable::kPhase, "90", true, 0.25f },
    { ParameterTable::kPhase, "180\xc2\xb0", true, 0.5f },
    { ParameterTable::kPhase, "270 deg", true, 0.75f },
    { ParameterTable::kPhase, "-45", true, 0.0f },
    { ParameterTable::kMix, "50%", true, 0.5f },
    { ParameterTable::kMix, "50 %", true, 0.5f },
    { ParameterTable::kMix, "", false, 0.0f },
    { ParameterTable::kMix, "%", false, 0.0f },
    { ParameterTable::kSmooth, "off", true, 0.0f },
    { ParameterTable::kSmooth, "12.5 ms", true, 0.5f },
    { ParameterTable::kSmooth, "0", true, 0.0f },
    { ParameterTable::kSmooth, "1 s", false, 0.0f },
    { ParameterTable::kScopeZoom, "0 dB", true, 5.0f / 13.0f },
    { ParameterTable::kLowKeep, "Off", true, 0.0f },
    { ParameterTable::kLowKeep, "0", true, 0.0f },
    { ParameterTable::kLowKeep, "500 Hz", true, 1.0f },
    { ParameterTable::kLowKeep, "0.5kHz", true, 1.0f },
    { ParameterTable::kLowKeep, "2 kHz", true, 1.0f },   // held at the top
    { ParameterTable::kLowKeep, "10", true, 1.0e-6f },   // held at 40 Hz, never off
    { ParameterTable::kLowKeep, "150 ms", false, 0.0f },
    { ParameterTable::kHold, "100 ms", true, 0.5f },
    { ParameterTable::kHold, "0.1 S", true, 0.5f },
    { ParameterTable::kHold, "2 Hz", false, 0.0f },
    { ParameterTable::kMidiInNote, "g#", true, 8.0f / 12.0f },
    { ParameterTable::kMidiIn, "In From Host", true, 1.0f },   // the only step, without ports
    { ParameterTable::kFirstWavePoint, "0.5", true, 0.5f },
    { ParameterTable::kFirstWavePoint, "1", true, 1.0f },
    { ParameterTable::kFirstWavePoint + 1, "50R", true, 0.25f },
    { ParameterTable::kFirstWavePoint + 1, "7.5 L", true, 0.5375f },
    { ParameterTable::kFirstWavePoint + 1, "c", true, 0.5f },
    { ParameterTable::kFirstWavePoint + 1, "150R", true, 0.0f },
    { ParameterTable::kFirstWavePoint + 1, "50X", false, 0.0f },
    { ParameterTable::kFirstWavePoint + 1, "50", false, 0.0f },
    { ParameterTable::kFirstWavePoint + 2, "sharp", true, 1.0f },
    { 3, "0.25", true, 0.25f },
    { 3, "0.25 ms", false, 0.0f },
};
}   // namespace

TEST (ValueTexts, HostsSeeTheEditorsTextOfEveryValue)
{
    ProcessorProbe p;

    for (const auto& c : textCases)
        EXPECT_EQ (p.textOfValue (c.index, c.value), utf8 (c.text)) << c.index << " at " << c.value;

    // The host's text of the current value is the same.
    p.setParameter (ParameterTable::kSmooth, 0.5f);
    // The host's text for the current value matches the table's style for 0.5, without a space.
    EXPECT_EQ (p.getParameterText (ParameterTable::kSmooth), "12.5ms");
    EXPECT_EQ (p.getParameterName (ParameterTable::kSmooth), "Smooth");
    EXPECT_EQ (p.getParameterName (ParameterTable::kPhase), "Phase");

    // An index outside the table gets a plain number, whatever int the host passes.
    for (const int index : { -1, kNumParameters, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (p.getParameterText (index), "0.00") << index;
}

TEST (ValueTexts, TypedTextReadsBackOrIsRefusedUntouched)
{
    ProcessorProbe p;

    for (const auto& c : readCases)
    {
        // value starts at −7, which no table value uses, so any write made by a refused read shows
        // up.
        float value = -7.0f;
        EXPECT_EQ (p.valueOfText (c.index, utf8 (c.text), value), c.readable) << c.index << " \"" << c.text << "\"";

        if (c.readable)
            EXPECT_NEAR (value, c.value, 1e-6f) << c.index << " \"" << c.text << "\"";
        else
            EXPECT_EQ (value, -7.0f) << "refused text left the value alone";
    }
}

TEST (ValueTexts, EveryNamedStepReadsBackAsItsExactValue)
{
    ProcessorProbe p;

    for (int index = 0; index < kNumParameters; ++index)
    {
        const int steps = p.namedStepCount (index);

        for (int s = 0; s < steps; ++s)
        {
            // valueOfStep gives each step's stored value. The read must return that exact float,
            // not merely a close one.
            const float value = valueOfStep (s, steps);
            float read = -1.0f;
            ASSERT_TRUE (p.valueOfText (index, p.textOfValue (index, value), read)) << index << " step " << s;
            ASSERT_EQ (read, value) << index << " step " << s;
        }
    }

    // These pin the step counts the loop above relies on.
    EXPECT_EQ (p.namedStepCount (ParameterTable::kMidiIn), 0) << "ports differ between machines";
    EXPECT_EQ (p.namedStepCount (ParameterTable::kLoopLength), 18);
    EXPECT_EQ (p.namedStepCount (ParameterTable::kFirstWavePoint), 0) << "8192 times have no names";
    EXPECT_EQ (p.namedStepCount (ParameterTable::kFirstWavePoint + 2), 4);
}
