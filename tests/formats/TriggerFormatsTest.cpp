// The audio trigger as hosts see it through JUCE's hosting: the lookahead's latency
// while the sound triggers, and the side-chain of the VST3 and LV2 builds, which restarts
// the wave on the same samples as the same drums on the main input.
#include "../support/DrumLoop.h"
#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kTrigger = 7, kSpeedType = 4, kThreshold = 13;
constexpr int kBlock = 512;

// What the host reads after the message loop and a few blocks: formats pass a latency on
// from the plug-in's idle tick, a message, or a block.
int latencyAfterBlocks (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (juce::jmax (plugin.getTotalNumInputChannels(), 2), kBlock);
    juce::MidiBuffer midi;

    for (int round = 0; round < 10; ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        silence.clear();
        plugin.processBlock (silence, midi);
    }

    return plugin.getLatencySamples();
}

// What the host reads once it prepared the plug-in again, as hosts do on a latency change.
int latencyAfterNewStart (juce::AudioPluginInstance& plugin, double rate)
{
    plugin.releaseResources();
    plugin.prepareToPlay (rate, kBlock);
    return latencyAfterBlocks (plugin);
}

class TriggerLatency : public FormatFixture
{
};

// "Notes" needs no delay; "Input" and "Side-chain" delay by the lookahead, round (0.005 fs).
TEST_P (TriggerLatency, HostsSeeTheLookaheadWhileTheSoundTriggers)
{
    const auto kind = GetParam();

    for (const double rate : { 48000.0, 44100.0 })
    {
        auto plugin = load (kind, rate, kBlock);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getLatencySamples(), 0);
        const int lookahead = (int) std::lround (0.005 * rate);

        const struct
        {
            const char* step;
            float value;
            int latency;
        } steps[] = { { "Input", 1.0f / 3.0f, lookahead },
                      { "Side-chain", 1.0f, lookahead },
                      { "Notes", 0.0f, 0 },
                      { "Input", 1.0f / 3.0f, lookahead } };

        for (size_t i = 0; i < std::size (steps); ++i)
        {
            const auto& s = steps[i];
            SCOPED_TRACE (juce::String (rate) + " Hz, Trigger=" + s.step);
            setFromHost (*plugin, kind, kTrigger, s.value);
            const int seen = latencyAfterBlocks (*plugin);

            // The VST 2 host hears at once (audioMasterIOChanged), the LV2 host from the
            // latency port after the next block. Our VST3 wrapper sends its restart through
            // a run loop the host lends, which JUCE's host lends only to an open editor:
            // without one it reads the latency only as it prepares the plug-in, and
            // keeps the last prepare's value until then (recorded, not required).
            if (kind != PluginFormatKind::vst3)
            {
                EXPECT_EQ (seen, s.latency) << "without a new start";
            }
            else
                RecordProperty ("vst3LatencyWithoutNewStart" + std::to_string ((int) rate) + "_" + std::to_string (i),
                                seen);

            EXPECT_EQ (latencyAfterNewStart (*plugin, rate), s.latency) << "after a new start";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllFormats, TriggerLatency,
                          ::testing::Values (PluginFormatKind::vst2, PluginFormatKind::vst3, PluginFormatKind::lv2),
                          [] (const auto& info) { return std::string (PluginFormatHost::nameOf (info.param)); });

//==============================================================================
class TriggerSideChain : public FormatFixture
{
protected:
    static constexpr double kRate = 48000.0;

    // The left gain (out / in, latency taken off) of program "Left to Right" at "Beat
    // Retrig." and -24 dB, with the loop on the main input (Trigger "Input") or on the
    // side-chain (Trigger "Side-chain", the main input only the loop's quiet floor).
    std::vector<double> leftGain (const DrumLoop& loop, bool sideChain)
    {
        const auto kind = GetParam();
        auto plugin = load (kind, kRate, kBlock);

        if (plugin == nullptr)
            return {};

        plugin->setCurrentProgram (programIndex (*plugin, "Left to Right"));
        setFromHost (*plugin, kind, kSpeedType, 1.0f / 7.0f);
        setFromHost (*plugin, kind, kThreshold, 0.6f);
        setFromHost (*plugin, kind, kTrigger, sideChain ? 1.0f : 1.0f / 3.0f);
        latencyAfterBlocks (*plugin);   // the values reach the plug-in with blocks

        plugin->releaseResources();

        if (sideChain)
        {
            auto layout = plugin->getBusesLayout();
            EXPECT_EQ (layout.inputBuses.size(), 2) << "a side-chain bus";

            if (layout.inputBuses.size() < 2)
                return {};

            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE (plugin->setBusesLayout (layout));
            EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
        }

        plugin->prepareToPlay (kRate, kBlock);
        const int latency = latencyAfterBlocks (*plugin);
        EXPECT_EQ (latency, 240);

        const auto length = (int) loop.samples.size();
        const float floor = loop.samples.front();
        const auto* bus = sideChain ? plugin->getBus (true, 1) : nullptr;
        const int sideChainFirst = bus != nullptr ? bus->getChannelIndexInProcessBlockBuffer (0) : -1;
        const auto inputAt = [&] (int i) {
            return i < length ? (sideChain ? floor : loop.samples[(size_t) i]) : 0.0f;
        };

        TestPlayHead head;
        head.sampleRate = kRate;
        plugin->setPlayHead (&head);
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), 2), kBlock);
        juce::MidiBuffer midi;
        std::vector<double> gain ((size_t) length, std::nan (""));

        for (int start = 0; start < length + latency; start += kBlock)
        {
            buffer.clear();

            for (int i = 0; i < kBlock; ++i)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, inputAt (start + i));

                for (int c = 0; sideChainFirst >= 0 && c < bus->getNumberOfChannels(); ++c)
                    buffer.setSample (sideChainFirst + c, i,
                                      start + i < length ? loop.samples[(size_t) (start + i)] : 0.0f);
            }

            head.samplePosition = start;
            plugin->processBlock (buffer, midi);

            for (int i = 0; i < kBlock; ++i)
            {
                const int at = start + i - latency;   // the input sample this output lines up with

                if (at >= 0 && at < length && std::abs (inputAt (at)) > 1.0e-3f)
                    gain[(size_t) at] = (double) buffer.getSample (0, i) / (double) inputAt (at);
            }
        }

        plugin->releaseResources();
        return gain;
    }
};

TEST_P (TriggerSideChain, RestartsTheWaveWhereTheSameDrumsOnTheInputDo)
{
    const DrumLoop loop = makeDrumLoop (kRate, 2.5, 0.01f);
    const auto fromInput = leftGain (loop, false);
    const auto fromSideChain = leftGain (loop, true);
    ASSERT_EQ (fromInput.size(), loop.samples.size());
    ASSERT_EQ (fromSideChain.size(), loop.samples.size());

    // Found a few samples after a drum starts; from then on both play the same curve.
    const int after = loop.onsets[0] + 40;
    int compared = 0;

    for (size_t i = (size_t) after; i < fromInput.size(); ++i)
        if (! std::isnan (fromInput[i]) && ! std::isnan (fromSideChain[i]))
        {
            ASSERT_NEAR (fromSideChain[i], fromInput[i], 1.0e-5) << "sample " << i;
            ++compared;
        }

    EXPECT_GT (compared, (int) fromInput.size() / 2);

    // Each kick restarts the wave: the curve after it is the one after the first kick,
    // while before the next kick the wave has moved on.
    for (size_t k = 2; k < loop.onsets.size(); k += 2)
    {
        for (int j = 40; j < 4000; ++j)
            ASSERT_NEAR (fromSideChain[(size_t) (loop.onsets[k] + j)], fromSideChain[(size_t) (loop.onsets[0] + j)],
                         1.0e-5)
                << "kick " << k << ", sample " << j;

        EXPECT_GT (std::abs (fromSideChain[(size_t) loop.onsets[k] - 400]
                             - fromSideChain[(size_t) loop.onsets[0] + 40]),
                   0.01);
    }
}

INSTANTIATE_TEST_SUITE_P (SideChainFormats, TriggerSideChain,
                          ::testing::Values (PluginFormatKind::vst3, PluginFormatKind::lv2),
                          [] (const auto& info) { return std::string (PluginFormatHost::nameOf (info.param)); });
}   // namespace
