/*
 * Three tests drive the processor's text conversions through ProcessorProbe. A table of
 * value-to-text cases checks textOfValue and the host calls getParameterText and getParameterName.
 * A table of typed strings checks valueOfText on both accepted and refused input. A sweep over
 * every parameter checks that the text of each named step reads back to exactly that step's value.
 * Each failure message carries the index and the input, so a failing case can be found in its
 * table.
 */
#include "ProcessorProbe.h"

#include <gtest/gtest.h>
#include <limits>

// The texts hosts show for values, and the values typed text stands for, through the
// processor's ParameterTexts: the same texts the editor shows.
namespace
{
// The tables hold raw UTF-8 bytes, such as the degree sign in the phase cases, so they are read as
// UTF-8 to compare equal to the processor's text.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// One expected rendering: the normalised value passed for the parameter at index, and the exact
// text it must produce.
struct TextCase
{
    int index;
    float value;
    const char* text;
};

// Continuous parameters are checked at their range ends and a midpoint, and stepped ones at chosen
// steps. Indices 3 and 23 are reserved slots with no texts of their own, so they get a plain
// two-decimal number: 0.333 shows as "0.33".
const TextCase textCases[] = {
    { AudioProcessor::kLoopLength, 0.0f, "1/128" },
    { AudioProcessor::kLoopLength, 12.0f / 18.0f, "2 Bars (8/4)" },
    { AudioProcessor::kLoopLength, 1.0f, "32 Bars" },
    { AudioProcessor::kUsedWave, 0.0f, "Wave 1" },
    { AudioProcessor::kVisibleWave, 1.0f, "Wave 10" },
    { AudioProcessor::kSpeedType, 6.0f / 7.0f, "Pitch -> Rate" },
    { AudioProcessor::kSpeed, 0.0f, "0.020Hz" },
    { AudioProcessor::kSpeed, 0.5f, "10.2Hz" },
    { AudioProcessor::kSpeed, 1.0f, "5.24kHz" },
    { AudioProcessor::kPhase, 0.0f, "0\xc2\xb0" },
    { AudioProcessor::kPhase, 0.25f, "90\xc2\xb0" },
    { AudioProcessor::kPhase, 1.0f, "360\xc2\xb0" },
    { AudioProcessor::kMidiIn, 0.0f, "In From Host" },
    { AudioProcessor::kMidiInChannel, 0.0f, "All" },
    { AudioProcessor::kMidiInChannel, 1.0f, "16" },
    { AudioProcessor::kMidiInOctave, 0.0f, "All Notes" },
    { AudioProcessor::kMidiInOctave, 1.0f / 12.0f, "Octave -2" },
    { AudioProcessor::kMidiInNote, 1.0f / 12.0f, "C#" },
    { AudioProcessor::kScopeZoom, 5.0f / 13.0f, "+0.0dB" },
    { AudioProcessor::kScopeZoom, 0.0f, "-30.1dB" },
    { AudioProcessor::kMix, 1.0f, "100%" },
    { AudioProcessor::kMix, 0.375f, "37%" },
    { AudioProcessor::kSmooth, 0.0f, "Off" },
    { AudioProcessor::kSmooth, 0.1f, "0.50ms" },
    { AudioProcessor::kSmooth, 1.0f, "50.0ms" },
    { AudioProcessor::kFirstWavePoint, 0.25f, "0.250" },         // Wave1.1 X
    { AudioProcessor::kFirstWavePoint + 1, 0.5f, "C" },          // Wave1.1 Y
    { AudioProcessor::kFirstWavePoint + 1, 1.0f, "L" },
    { AudioProcessor::kFirstWavePoint + 1, 0.25f, "50R" },
    { AudioProcessor::kFirstWavePoint + 2, 0.0f, "Empty" },      // Wave1.1 Type
    { AudioProcessor::kFirstWavePoint + 2, 1.0f, "Sharp" },
    { 1223, 0.25f, "Round" },                                     // Wave10.40 Type
    { 3, 0.333f, "0.33" },                                        // reserved: a plain number
    { 23, 1.0f, "1.00" },
};

// Text typed into a host's field: what it reads as, or nothing.
struct ReadCase
{
    // readable says whether valueOfText must accept the text; value is checked only when it does.
    int index;
    const char* text;
    bool readable;
    float value;
};

// The cases cover letter case and surrounding spaces, and out-of-range numbers: Speed, Phase and
// wave Y are held at a range end, while "33 Bars" and "11" for the stepped lists are refused. They
// also cover units that do not belong and empty input. For wave Y the side letter is required.
// "50R" reads as 0.5 - 50/200 = 0.25, "7.5 L" as 0.5 + 7.5/200 = 0.5375, and a bare "50" is
// refused.
const ReadCase readCases[] = {
    { AudioProcessor::kLoopLength, "1 bar (4/4)", true, 10.0f / 18.0f },   // case does not matter
    { AudioProcessor::kLoopLength, " 32 Bars ", true, 1.0f },
    { AudioProcessor::kLoopLength, "33 Bars", false, 0.0f },
    { AudioProcessor::kUsedWave, "3", true, 0.2f },
    { AudioProcessor::kUsedWave, "Wave 10", true, 1.0f },
    { AudioProcessor::kUsedWave, "11", false, 0.0f },
    { AudioProcessor::kUsedWave, "2.5", false, 0.0f },
    { AudioProcessor::kSpeed, "10.24 Hz", true, 0.5f },
    { AudioProcessor::kSpeed, "5.24288kHz", true, 1.0f },
    { AudioProcessor::kSpeed, "99 kHz", true, 1.0f },                     // held at the range's end
    { AudioProcessor::kSpeed, "0.001", true, 0.0f },
    { AudioProcessor::kSpeed, "fast", false, 0.0f },
    { AudioProcessor::kSpeed, "10 bpm", false, 0.0f },
    { AudioProcessor::kPhase, "90", true, 0.25f },
    { AudioProcessor::kPhase, "180\xc2\xb0", true, 0.5f },
    { AudioProcessor::kPhase, "270 deg", true, 0.75f },
    { AudioProcessor::kPhase, "-45", true, 0.0f },
    { AudioProcessor::kMix, "50%", true, 0.5f },
    { AudioProcessor::kMix, "50 %", true, 0.5f },
    { AudioProcessor::kMix, "", false, 0.0f },
    { AudioProcessor::kMix, "%", false, 0.0f },
    { AudioProcessor::kSmooth, "off", true, 0.0f },
    { AudioProcessor::kSmooth, "12.5 ms", true, 0.5f },
    { AudioProcessor::kSmooth, "0", true, 0.0f },
    { AudioProcessor::kSmooth, "1 s", false, 0.0f },
    { AudioProcessor::kScopeZoom, "0 dB", true, 5.0f / 13.0f },
    { AudioProcessor::kMidiInNote, "g#", true, 8.0f / 12.0f },
    { AudioProcessor::kMidiIn, "In From Host", true, 1.0f },   // the only step, without ports
    { AudioProcessor::kFirstWavePoint, "0.5", true, 0.5f },
    { AudioProcessor::kFirstWavePoint, "1", true, 1.0f },
    { AudioProcessor::kFirstWavePoint + 1, "50R", true, 0.25f },
    { AudioProcessor::kFirstWavePoint + 1, "7.5 L", true, 0.5375f },
    { AudioProcessor::kFirstWavePoint + 1, "c", true, 0.5f },
    { AudioProcessor::kFirstWavePoint + 1, "150R", true, 0.0f },
    { AudioProcessor::kFirstWavePoint + 1, "50X", false, 0.0f },
    { AudioProcessor::kFirstWavePoint + 1, "50", false, 0.0f },
    { AudioProcessor::kFirstWavePoint + 2, "sharp", true, 1.0f },
    { 3, "0.25", true, 0.25f },
    { 3, "0.25 ms", false, 0.0f },
};
} // namespace

TEST (ValueTexts, HostsSeeTheEditorsTextOfEveryValue)
{
    ProcessorProbe p;

    for (const auto& c : textCases)
        EXPECT_EQ (p.textOfValue (c.index, c.value), utf8 (c.text)) << c.index << " at " << c.value;

    // The host's text of the current value is the same.
    p.setParameter (AudioProcessor::kSmooth, 0.5f);
    // Setting Smooth to 0.5 must give the same text that readCases maps back to 0.5, so the host
    // text and the table agree on this value.
    EXPECT_EQ (p.getParameterText (AudioProcessor::kSmooth), "12.5ms");
    EXPECT_EQ (p.getParameterName (AudioProcessor::kSmooth), "Smooth");
    EXPECT_EQ (p.getParameterName (AudioProcessor::kPhase), "Phase");

    // An index outside the table gets a plain number, whatever int the host passes.
    for (const int index : { -1, kNumParameters, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (p.getParameterText (index), "0.00") << index;
}

TEST (ValueTexts, TypedTextReadsBackOrIsRefusedUntouched)
{
    ProcessorProbe p;

    for (const auto& c : readCases)
    {
        // The sentinel -7 lies outside 0..1, so a refused text that wrote anything, even a clamped
        // value, fails the untouched check below.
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
        // A count of 0 skips the parameter. The checks at the end show two such cases: Midi In,
        // whose ports differ between machines, and the wave X times.
        const int steps = p.namedStepCount (index);

        for (int s = 0; s < steps; ++s)
        {
            // ASSERT_EQ below demands exact equality, not a tolerance, so the text of a step must
            // parse back to the very same float.
            const float value = valueOfStep (s, steps);
            float read = -1.0f;
            // ASSERT stops at the first failing step, so one broken parameter reports once instead
            // of once per step.
            ASSERT_TRUE (p.valueOfText (index, p.textOfValue (index, value), read)) << index << " step " << s;
            ASSERT_EQ (read, value) << index << " step " << s;
        }
    }

    EXPECT_EQ (p.namedStepCount (AudioProcessor::kMidiIn), 0) << "ports differ between machines";
    EXPECT_EQ (p.namedStepCount (AudioProcessor::kLoopLength), 18);
    EXPECT_EQ (p.namedStepCount (AudioProcessor::kFirstWavePoint), 0) << "8192 times have no names";
    EXPECT_EQ (p.namedStepCount (AudioProcessor::kFirstWavePoint + 2), 4);
}
