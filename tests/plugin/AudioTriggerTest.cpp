#include "support/DrumLoop.h"
#include "support/ProcessorProbe.h"
#include "engine/core/PresetBank.h"
#include "engine/dsp/Lookahead.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr float kFloor = 0.01f;   // -40 dB under everything: the pan position can be read

constexpr auto kNotes = kTriggerNotes;
constexpr auto kInput = kTriggerInput;
constexpr auto kSideChain = kTriggerSideChain;

// The factory "Left to Right" under "Beat Retrig.", Smooth off, with the given trigger.
void setUp (ProcessorProbe& p, TriggerSource source, bool sideChainBus = false)
{
    if (sideChainBus)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    p.setCurrentProgram (0);
    p.setParameter (ParameterTable::kSpeedType, valueOfStep (1, kNumSpeedTypes));
    p.setParameter (ParameterTable::kSmooth, 0.0f);
    p.setParameter (ParameterTable::kTrigger, valueOfStep (source, kNumTriggerSources));
    p.setParameter (ParameterTable::kThreshold, 0.6f);   // -24 dB
    p.setParameter (ParameterTable::kHold, kHoldDefault);
    p.prepareToPlay (kRate, kBlock);
}

// Plays `main` on both input channels (and `side` on the side-chain's, if given), with
// note-ons at `notes`; returns the pan position (-1 left .. 1 right) heard at each output
// sample, read off the gains against the input `latency` samples earlier, latency taken
// out. NaN where the input is too quiet to tell.
std::vector<float> panPositions (ProcessorProbe& p, const std::vector<float>& main, const std::vector<float>* side,
                                 const std::vector<int>& notes, int latency)
{
    const int total = (int) main.size();
    std::vector<float> left ((size_t) total), right ((size_t) total);

    for (int at = 0; at < total; at += kBlock)
    {
        const int n = std::min (kBlock, total - at);
        juce::AudioBuffer<float> buffer (side != nullptr ? 4 : 2, n);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            std::memcpy (buffer.getWritePointer (c), (c < 2 ? main : *side).data() + at, sizeof (float) * (size_t) n);

        juce::MidiBuffer midi;
        for (const int note : notes)
            if (note >= at && note < at + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), note - at);

        p.processBlock (buffer, midi);
        std::memcpy (left.data() + at, buffer.getReadPointer (0), sizeof (float) * (size_t) n);
        std::memcpy (right.data() + at, buffer.getReadPointer (1), sizeof (float) * (size_t) n);
    }

    std::vector<float> pan ((size_t) total, NAN);

    for (int i = 0; i + latency < total; ++i)
    {
        const float in = main[(size_t) i];
        if (std::abs (in) < 0.5f * kFloor)
            continue;

        // Full Mix: left gain sqrt (1 + p), right gain sqrt (1 - p).
        const float gl = left[(size_t) (i + latency)] / in;
        const float gr = right[(size_t) (i + latency)] / in;
        pan[(size_t) i] = 0.5f * ((gl * gl - 1.0f) + (1.0f - gr * gr));
    }

    return pan;
}

// The largest change from one readable sample to the next in [from, to).
float largestStep (const std::vector<float>& pan, int from, int to)
{
    float largest = 0.0f;
    for (int i = std::max (from, 1); i < to && i < (int) pan.size(); ++i)
        if (! std::isnan (pan[(size_t) i]) && ! std::isnan (pan[(size_t) i - 1]))
            largest = std::max (largest, std::abs (pan[(size_t) i] - pan[(size_t) i - 1]));
    return largest;
}

// How far `pan` from `start` on differs from the wave played from a restart, over n samples.
float distanceFromRestart (const std::vector<float>& pan, int start, const std::vector<float>& wave, int n)
{
    float worst = 0.0f;
    for (int k = 0; k < n && start + k < (int) pan.size(); ++k)
        if (! std::isnan (pan[(size_t) (start + k)]))
            worst = std::max (worst, std::abs (pan[(size_t) (start + k)] - wave[(size_t) k]));
    return worst;
}

struct AudioTriggerLoop : public ::testing::Test
{
    const DrumLoop loop = makeDrumLoop (kRate, 3.0, kFloor);
    const std::vector<float> floorOnly = std::vector<float> (loop.samples.size(), kFloor);
    const int latency = Lookahead::lengthAt (kRate);

    // The wave as a note-on starts it, with notes as the trigger (half a second in, once
    // the first blocks have built the wave's tables).
    std::vector<float> restartedWave()
    {
        ProcessorProbe p;
        setUp (p, kNotes);
        const int note = 24000;
        const auto pan = panPositions (p, floorOnly, nullptr, { note }, 0);
        return std::vector<float> (pan.begin() + note, pan.end());
    }
};
}   // namespace

TEST_F (AudioTriggerLoop, InputHitsRestartTheWaveWithinAMillisecondOfEachOnsetAndNowhereElse)
{
    ProcessorProbe p;
    setUp (p, kInput);
    ASSERT_EQ (p.getLatencySamples(), latency);
    const auto pan = panPositions (p, loop.samples, nullptr, {}, latency);
    const auto wave = restartedWave();
    const auto& onsets = loop.onsets;
    int latest = 0;

    for (size_t h = 0; h < onsets.size(); ++h)
    {
        SCOPED_TRACE ("hit " + std::to_string (h) + " at " + std::to_string (onsets[h]));
        // Up to where the next hit's glide begins, the wave must play on from the restart:
        // a second restart in the decay would show as a jump back to the wave's start.
        const int until = std::min (h + 1 < onsets.size() ? onsets[h + 1] - latency : (int) pan.size(),
                                    onsets[h] + (int) wave.size() - 100);

        int best = -1;
        float bestDistance = 1.0e9f;
        for (int s = onsets[h] - 96; s <= onsets[h] + 96; ++s)
            if (const float d = distanceFromRestart (pan, s, wave, 2000); d < bestDistance)
                bestDistance = d, best = s;

        EXPECT_LE (std::abs (best - onsets[h]), 48) << "restart at " << best;
        latest = std::max (latest, std::abs (best - onsets[h]));
        EXPECT_LT (distanceFromRestart (pan, best, wave, until - best), 1.0e-3f);
    }

    std::cout << onsets.size() << " hits, restarts at most " << latest << " samples from their onsets\n";
}

TEST_F (AudioTriggerLoop, AnAudioRestartGlidesOverTheLookaheadWhereANoteRestartJumps)
{
    const float fullSwingOverLookahead = 2.0f / (float) latency;

    ProcessorProbe heard;
    setUp (heard, kInput);
    const auto glided = panPositions (heard, loop.samples, nullptr, {}, latency);

    ProcessorProbe played;
    setUp (played, kNotes);
    const auto jumped = panPositions (played, floorOnly, nullptr, loop.onsets, 0);

    float largestGlide = 0.0f;
    float largestJump = 0.0f;
    for (const int onset : loop.onsets)
    {
        largestGlide = std::max (largestGlide, largestStep (glided, onset - latency - 100, onset + 100));
        largestJump = std::max (largestJump, largestStep (jumped, onset - 100, onset + 100));
    }

    std::cout << "largest pan step at a restart: notes " << largestJump << ", input " << largestGlide
              << " (a full swing over the lookahead: " << fullSwingOverLookahead << ")\n";
    EXPECT_LE (largestGlide, fullSwingOverLookahead + 1.0e-4f);
    EXPECT_GT (largestJump, 0.1f);
}

TEST_F (AudioTriggerLoop, TheSideChainsHitsRestartTheWaveAtTheSameSamplesAsTheInputs)
{
    ProcessorProbe fromInput;
    setUp (fromInput, kInput);
    const auto expected = panPositions (fromInput, loop.samples, nullptr, {}, latency);

    ProcessorProbe fromSideChain;
    setUp (fromSideChain, kSideChain, true);
    const auto side = panPositions (fromSideChain, floorOnly, &loop.samples, {}, latency);

    float worst = 0.0f;
    for (size_t i = 0; i < expected.size(); ++i)
        if (! std::isnan (expected[i]) && ! std::isnan (side[i]))
            worst = std::max (worst, std::abs (expected[i] - side[i]));

    EXPECT_LT (worst, 1.0e-3f);

    // Without the side-chain bus, "Side-chain" listens to the input.
    ProcessorProbe noBus;
    setUp (noBus, kSideChain);
    const auto fallback = panPositions (noBus, loop.samples, nullptr, {}, latency);
    EXPECT_LT (distanceFromRestart (fallback, 0, expected, (int) expected.size()), 1.0e-3f);
}

TEST (AudioTrigger, LatencyIsTheLookaheadOnlyWhileTheSoundTriggers)
{
    ProcessorProbe p;
    p.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (p.getLatencySamples(), 0);

    for (const auto& [source, expected] :
         { std::pair { kInput, 240 }, std::pair { kNotes, 0 }, std::pair { kSideChain, 240 } })
    {
        p.setParameter (ParameterTable::kTrigger, valueOfStep (source, kNumTriggerSources));
        p.idleTick();
        EXPECT_EQ (p.getLatencySamples(), expected) << "source " << source;
    }

    p.prepareToPlay (96000.0, kBlock);
    EXPECT_EQ (p.getLatencySamples(), 480);
}

TEST (AudioTrigger, AnOlderBankLoadsWithNotesWhateverItsReservedSlotsHeld)
{
    ProcessorProbe p;
    p.setParameter (ParameterTable::kTrigger, 1.0f);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);

    // A version 5 bank whose every program has the later trigger's slots set.
    auto* bank = static_cast<BankRecord*> (chunk.getData());
    bank->version = 5;
    for (auto& preset : bank->presets)
    {
        preset.version = 5;
        for (const int slot :
             { ParameterTable::kTrigger, ParameterTable::kDetect, ParameterTable::kThreshold, ParameterTable::kHold })
            preset.values[slot] = 0.9f;
    }

    ProcessorProbe q;
    q.setStateInformation (chunk.getData(), (int) chunk.getSize());
    q.prepareToPlay (kRate, kBlock);
    q.idleTick();
    EXPECT_EQ (q.getParameter (ParameterTable::kTrigger), 0.0f);
    EXPECT_EQ (q.getParameter (ParameterTable::kThreshold), 0.6f);
    EXPECT_EQ (q.getParameter (ParameterTable::kHold), kHoldDefault);
    EXPECT_EQ (q.getLatencySamples(), 0);
}

TEST (AudioTrigger, HitsOnASlicesFirstSampleWithAWaveThatHoldsStill)
{
    // "Hard Left": one point, so the oscillator writes a constant, and a hit at a slice's
    // first sample renders an empty segment before it.
    ProcessorProbe p;
    p.setCurrentProgram (2);
    p.setParameter (ParameterTable::kSpeedType, valueOfStep (1, kNumSpeedTypes));
    p.setParameter (ParameterTable::kTrigger, valueOfStep (kTriggerInput, kNumTriggerSources));
    p.setParameter (ParameterTable::kThreshold, 0.6f);
    p.setParameter (ParameterTable::kHold, 0.0f);
    p.prepareToPlay (kRate, kBlock);

    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        buffer.clear();
        if (block % 4 == 0)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, 0, 0.9f);

        p.process (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block;
    }
}
TEST (AudioTrigger, ABypassedBlockIsAsLateAsTheLatencySays)
{
    for (const auto source : { kTriggerNotes, kTriggerInput })
    {
        ProcessorProbe p;
        p.setParameter (ParameterTable::kTrigger, valueOfStep (source, kNumTriggerSources));
        p.processSilence (kBlock);   // the trigger reaches the engine
        p.prepareToPlay (kRate, kBlock);
        const int latency = p.getLatencySamples();

        juce::AudioBuffer<float> buffer (2, kBlock);
        buffer.clear();
        buffer.setSample (0, 10, 1.0f);
        buffer.setSample (1, 10, 1.0f);
        juce::MidiBuffer midi;
        p.processBlockBypassed (buffer, midi);

        EXPECT_EQ (latency, source == kTriggerNotes ? 0 : Lookahead::lengthAt (kRate));
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (buffer.getSample (c, 10 + latency), 1.0f) << "source " << source << ", channel " << c;
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
