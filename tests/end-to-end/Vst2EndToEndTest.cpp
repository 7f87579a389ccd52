// Loads the built VST 2 library the way a DAW does and checks what a host sees.

#include "VstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#ifndef WOBBLOR_VST2_PATH
#error "WOBBLOR_VST2_PATH must name the built VST 2 library"
#endif

namespace
{
    constexpr int kNumParameters = 1224;
    constexpr int kMixIndex = 16;
    constexpr double kSampleRate = 44100.0;
    constexpr int kMaxBlockSize = 4096;

    std::vector<std::vector<float>> makeSine (int numSamples, double startSample)
    {
        std::vector<float> channel ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            channel[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (startSample + i) / kSampleRate);

        return { channel, channel };
    }

    class Vst2EndToEnd : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (host.load (WOBBLOR_VST2_PATH)) << host.getError();
            host.setSampleRate (kSampleRate);
            host.setBlockSize (kMaxBlockSize);
        }

        VstHost host;
    };
}

//==============================================================================
TEST_F (Vst2EndToEnd, ReportsItsIdentity)
{
    EXPECT_EQ (host.getEffectName(), "Wobblor2");
    EXPECT_EQ (host.getVendorString(), "Quillmark");
    EXPECT_EQ (host.getProductString(), "Wobblor2");
    EXPECT_EQ (host.getVendorVersion(), 131841); // 2.3.1
    EXPECT_EQ (host.getUniqueId(), ('K' << 24) | ('Z' << 16) | ('V' << 8) | '1');
    EXPECT_EQ (host.getNumInputs(), 2);
    EXPECT_EQ (host.getNumOutputs(), 2);
    EXPECT_EQ (host.getNumParameters(), kNumParameters);
    EXPECT_EQ (host.getNumPrograms(), 16);
    EXPECT_EQ (host.getInitialDelay(), 0);

    EXPECT_TRUE (host.hasEditor());
    EXPECT_TRUE (host.hasProgramChunks());
    EXPECT_TRUE (host.canReplacing());
    EXPECT_FALSE (host.isSynth());
    EXPECT_FALSE (host.canDoubleReplacing());
}

TEST_F (Vst2EndToEnd, TakesMidiButSendsNone)
{
    const struct { const char* feature; int expected; } cases[] = {
        { "receiveVstMidiEvent", 1 },
        { "receiveVstEvents", 1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstEvents", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (host.canDo (c.feature), c.expected) << c.feature;
}

//==============================================================================
// JUCE 7's wrapper answers effGetParamName with up to 32 characters (33 bytes with
// the terminator), not the SDK's nominal 8 (kVstMaxParamStrLen), and has no
// effGetParameterProperties; effGetParamDisplay and effGetParamLabel give up to 24.
// So a host with a buffer of 33 bytes or more sees the full names below; one that
// trusts the 8-character limit would have its buffer overrun by any plug-in built
// on JUCE 7. The host here passes 256 bytes.
TEST_F (Vst2EndToEnd, NamesParametersInRegistrationOrder)
{
    const struct { int index; const char* name; } cases[] = {
        { 0, "Loop Length" },
        { 3, "X (Reserved)" },
        { 5, "Speed" },
        { 16, "Mix" },
        { 24, "Wave1.1 X" },
        { 83, "Wave1.20 Type" },
        { 84, "Wave2.1 X" },
        { 624, "Wave1.21 X" },
        { 1223, "Wave10.40 Type" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (host.getParameterName (c.index), c.name) << "index " << c.index;
}

TEST_F (Vst2EndToEnd, NamesEveryWavePointParameter)
{
    // Points 1-20 of each wave first, then points 21-40 of each wave.
    const char* attributes[] = { "X", "Y", "Type" };
    int mismatches = 0;

    for (int index = 24; index < kNumParameters; ++index)
    {
        const int half = index < 624 ? 0 : 1;
        const int offset = index - (half == 0 ? 24 : 624);
        const int wave = offset / 60 + 1;
        const int point = (offset % 60) / 3 + 1 + half * 20;
        const std::string expected = "Wave" + std::to_string (wave) + "." + std::to_string (point)
                                   + " " + attributes[offset % 3];

        const auto actual = host.getParameterName (index);

        if (actual != expected && ++mismatches <= 5)
            ADD_FAILURE() << "index " << index << ": \"" << actual << "\", expected \"" << expected << "\"";
    }

    EXPECT_EQ (mismatches, 0);
}

// A VST 2 host shows the current value as the editor does: percent, degrees, step names;
// a slot without a text of its own with two decimals.
TEST_F (Vst2EndToEnd, ShowsParameterValuesAsTheEditorDoes)
{
    const struct { int index; float value; const char* text; } cases[] = {
        { kMixIndex, 0.5f, "50%" },
        { kMixIndex, 1.0f, "100%" },
        { kMixIndex, 0.333f, "33%" },
        { kMixIndex, 0.0f, "0%" },
        { 6, 0.25f, "90\xc2\xb0" },   // "Phase"
        { 17, 0.0f, "Off" },           // "Smooth"
        { 0, 10.0f / 18.0f, "1 Bar (4/4)" },
        { 3, 0.333f, "0.33" },
        { 3, 1.0f, "1.00" },
    };

    for (const auto& c : cases)
    {
        host.setParameter (c.index, c.value);
        EXPECT_FLOAT_EQ (host.getParameter (c.index), c.value);
        EXPECT_EQ (host.getParameterText (c.index), c.text) << "value " << c.value;
    }

    EXPECT_EQ (host.getParameterLabel (kMixIndex), "");
}

TEST_F (Vst2EndToEnd, InstancesDoNotShareParameters)
{
    VstHost second;
    ASSERT_TRUE (second.load (WOBBLOR_VST2_PATH)) << second.getError();

    host.setParameter (kMixIndex, 0.25f);
    second.setParameter (kMixIndex, 0.75f);

    EXPECT_EQ (host.getParameterText (kMixIndex), "25%");
    EXPECT_EQ (second.getParameterText (kMixIndex), "75%");
}

//==============================================================================
TEST_F (Vst2EndToEnd, ProcessesAnyBlockSizeWithTransportPlaying)
{
    VstHost::Transport transport;
    transport.playing = true;
    transport.tempo = 120.0;
    host.setTransport (transport);
    host.resume();

    // Odd sizes cross the plug-in's 512-sample slices in every way; 0 must be harmless.
    const int blockSizes[] = { 1, 7, 511, 512, 513, 0, 1000, 4096, 0, 1 };
    double position = 0.0;
    double outputEnergy = 0.0;

    for (int numSamples : blockSizes)
    {
        std::vector<std::vector<float>> output;
        ASSERT_TRUE (host.process (makeSine (numSamples, position), output));
        position += numSamples;

        ASSERT_EQ (output.size(), 2u);

        for (size_t channel = 0; channel < output.size(); ++channel)
        {
            ASSERT_EQ (output[channel].size(), (size_t) numSamples) << "block of " << numSamples;

            for (size_t i = 0; i < output[channel].size(); ++i)
            {
                const float sample = output[channel][i];
                ASSERT_TRUE (std::isfinite (sample)) << "block of " << numSamples << ", channel " << channel
                                                     << ", sample " << i;
                outputEnergy += (double) sample * sample;
            }
        }
    }

    // A panner moves the signal, it never removes it.
    EXPECT_GT (outputEnergy, 0.0);
    EXPECT_DOUBLE_EQ (host.getTransport().samplePosition, position);
    EXPECT_DOUBLE_EQ (host.getTransport().ppqPosition, position / kSampleRate * 2.0);
}

//==============================================================================
TEST (VstHostLoading, ExplainsAMissingLibrary)
{
    VstHost host;
    EXPECT_FALSE (host.load ("/nonexistent/NoSuchPlugin.so"));
    EXPECT_FALSE (host.isLoaded());
    EXPECT_NE (host.getError().find ("/nonexistent/NoSuchPlugin.so"), std::string::npos) << host.getError();
}

TEST (VstHostLoading, ExplainsALibraryWithoutEntryPoint)
{
    VstHost host;
    EXPECT_FALSE (host.load ("libm.so.6"));
    EXPECT_FALSE (host.isLoaded());
    EXPECT_NE (host.getError().find ("VSTPluginMain"), std::string::npos) << host.getError();
}
