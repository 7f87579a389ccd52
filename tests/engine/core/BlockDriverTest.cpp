#include "support/ProcessorProbe.h"
#include "engine/core/HostTransportSpeed.h"
#include "engine/dsp/WaveProcessor.h"
#include "engine/dsp/OscilloscopeProcessor.h"
#include "engine/dsp/Wave.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

using namespace wobblor;

namespace
{
// Records every slice the block driver hands on, with the song position it saw.
struct SliceRecorder : public ProcessorProbe
{
    struct Slice { int offset; int numSamples; double ppq; double seconds; };

    void processSubBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m, int offset, int n) override
    {
        slices.push_back ({ offset, n, context->ppqPosition, context->timeInSeconds });
        ProcessorProbe::processSubBlock (b, m, offset, n);
    }

    std::vector<Slice> slices;
};

struct SliceCase { int blockSize; std::vector<int> slices; };

TEST (BlockDriver, CutsBlocksIntoSlicesOfAtMost512)
{
    const SliceCase cases[] = {
        { 1000, { 512, 488 } },
        { 1024, { 512, 512 } },
        { 512, { 512 } },
        { 1, { 1 } },
        { 1537, { 512, 512, 512, 1 } },
        { 0, {} },
    };

    for (const auto& c : cases)
    {
        SliceRecorder p;
        p.processSilence (c.blockSize);

        ASSERT_EQ (p.slices.size(), c.slices.size()) << c.blockSize;
        int offset = 0;

        for (size_t i = 0; i < c.slices.size(); ++i)
        {
            EXPECT_EQ (p.slices[i].offset, offset);
            EXPECT_EQ (p.slices[i].numSamples, c.slices[i]);
            offset += c.slices[i];
        }
    }
}

TEST (BlockDriver, AdvancesTransportPerSlice)
{
    SliceRecorder p;
    p.prepareToPlay (48000.0, 1000);
    p.processSilence (1000);

    ASSERT_EQ (p.slices.size(), 2u);
    EXPECT_DOUBLE_EQ (p.slices[0].ppq, 0.0);
    EXPECT_DOUBLE_EQ (p.slices[1].ppq, 512 * 120.0 / (48000.0 * 60.0));
    EXPECT_DOUBLE_EQ (p.context->ppqPosition, 1000 * 120.0 / (48000.0 * 60.0));
    EXPECT_DOUBLE_EQ (p.context->timeInSeconds, 1000 / 48000.0);
}

TEST (BlockDriver, StoppedHostLetsPositionRunOn)
{
    ProcessorProbe p;
    FakePlayHead head;
    head.ppq = 100.0;   // ignored while stopped
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 480);

    for (int block = 1; block <= 5; ++block)
    {
        p.processSilence (480);
        EXPECT_NEAR (p.context->ppqPosition, 0.02 * block, 1e-12);
        EXPECT_NEAR (p.context->timeInSeconds, 0.01 * block, 1e-12);
    }

    p.setPlayHead (nullptr);
}

// An LV2 host reports the transport only when it changes, with its speed (time:speed):
// between reports the song position runs on at that speed, also through a host bypass.
TEST (BlockDriver, Lv2PositionRunsOnAtTheHostsSpeedAndThroughABypass)
{
    struct SpeedPlayHead : FakePlayHead, HostTransportSpeed
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            return std::exchange (reportOnce, false) ? FakePlayHead::getPosition() : juce::Optional<PositionInfo> {};
        }
        double getHostTransportSpeed() const noexcept override { return speed; }
        mutable bool reportOnce = true;
        double speed = 0.5;
    } head;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    ProcessorProbe p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    head.playing = true;
    head.ppq = 4.0;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 480);

    const double quartersPerBlock = 480 * 120.0 / (48000.0 * 60.0);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    for (int block = 1; block <= 6; ++block)
    {
        buffer.clear();
        if (block % 2 == 0)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);

        EXPECT_NEAR (p.context->ppqPosition, 4.0 + 0.5 * quartersPerBlock * block, 1e-9) << "block " << block;
    }

    // Backwards at full speed from a new report.
    head.reportOnce = true;
    head.speed = -1.0;
    head.ppq = 8.0;
    p.processSilence (480);
    p.processSilence (480);
    EXPECT_NEAR (p.context->ppqPosition, 8.0 - 2.0 * quartersPerBlock, 1e-9);

    p.setPlayHead (nullptr);
}

TEST (BlockDriver, PlayingHostSetsPositionEachBlock)
{
    ProcessorProbe p;
    FakePlayHead head;
    head.playing = true;
    head.bpm = 90.0;
    head.ppq = 16.0;
    head.seconds = 10.0;
    p.setPlayHead (&head);

    p.processSilence (441);
    EXPECT_DOUBLE_EQ (p.context->bpm, 90.0);
    EXPECT_DOUBLE_EQ (p.context->ppqPosition, 16.0 + 441 * 90.0 / (44100.0 * 60.0));
    EXPECT_DOUBLE_EQ (p.context->timeInSeconds, 10.01);

    head.answers = false;
    p.processSilence (441);
    EXPECT_DOUBLE_EQ (p.context->bpm, 120.0) << "no position: default tempo";
    EXPECT_NEAR (p.context->timeInSeconds, 10.02, 1e-12) << "runs on from its own advances";

    head.answers = true;
    head.bpm = 0.0;
    const double ppq = p.context->ppqPosition;
    head.playing = false;
    p.processSilence (441);
    EXPECT_DOUBLE_EQ (p.context->ppqPosition, ppq) << "tempo 0 stands still";
    p.setPlayHead (nullptr);
}

TEST (BlockDriver, PrepareSetsBothSampleRates)
{
    ProcessorProbe p;
    p.prepareToPlay (48000.0, 64);
    EXPECT_EQ (p.context->sampleRate, 48000.0);
    EXPECT_EQ (p.context->sampleRateF, 48000.0f);
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

TEST (Identity, WhatTheProcessorAnswers)
{
    ProcessorProbe p;
    EXPECT_EQ (p.getName(), juce::String ("Wobblor2"));
    EXPECT_EQ (p.getTailLengthSeconds(), 15.0);
    EXPECT_EQ (p.getInputChannelName (0), juce::String ("1"));
    EXPECT_EQ (p.getOutputChannelName (1), juce::String ("2"));
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getNumPrograms(), 16);
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (p.checkBusesLayoutSupported (mono)) << "hosts offered more instantiate 64 x 64";
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

TEST (IdleTimer, DrainsOnlyWhenTheHostHasStoppedCallingForAudio)
{
    ProcessorProbe p;
    p.expireAllHolds();
    p.processSilence (64);   // stamps lastBlockMs

    p.setParameter (ParameterTable::kMix, 0.5f);
    p.idleTick();
    EXPECT_EQ (*p.model->mix.target, 1.0f) << "blocks are arriving";

    p.lastBlockMs.store (p.lastBlockMs.load() - 1300);
    p.idleTick();
    EXPECT_EQ (*p.model->mix.target, 0.5f);
}

// "Is audio running" counts in the same 64-bit milliseconds as the holds, and a new
// instance has never seen a block: whatever the machine's uptime (past 2^31 ms, 24.9 days,
// a 32-bit counter compared by difference made a new instance look busy), edits made
// while the host is stopped take effect.
TEST (IdleTimer, ANewInstanceIsIdleWhateverTheUptime)
{
    for (const juce::int64 uptime : { (juce::int64) 5000, ((juce::int64) 1 << 31) + 5000,
                                      ((juce::int64) 1 << 32) + 5000, (juce::int64) 1 << 40 })
    {
        ProcessorProbe p;
        p.useFakeClock (uptime);
        p.expireAllHolds();

        p.setParameter (ParameterTable::kMix, 0.5f);
        p.idleTick();
        EXPECT_EQ (*p.model->mix.target, 0.5f) << uptime;

        p.processSilence (64);
        p.setParameter (ParameterTable::kMix, 0.25f);
        p.idleTick();
        EXPECT_EQ (*p.model->mix.target, 0.5f) << uptime << ": blocks are arriving";

        p.advanceClock (1300);
        p.idleTick();
        EXPECT_EQ (*p.model->mix.target, 0.25f) << uptime;
    }
}

// While the host sends no audio, the idle tick applies an edit and rebuilds the wave
// without holding the callback lock for the rebuild; the first block then finds nothing
// left to build and plays the new wave at once, as a block of a running host does once
// the rebuild is through.
TEST (IdleTimer, AnEditWhileStoppedIsPlayedWhollyByTheFirstBlock)
{
    auto editWave = [] (ProcessorProbe& p)
    {
        // Wave 1 becomes a single corner: its curve is its level throughout.
        for (int slot = 0; slot < kPointsPerWave; ++slot)
            p.changeParameter (ParameterTable::kFirstWavePoint + (slot < 20 ? 3 * slot : 600 + 3 * (slot - 20)) + 2,
                               0.0f, true);

        p.changeParameter (ParameterTable::kFirstWavePoint, valueOfStep (4000, kWaveXSteps), true);
        p.changeParameter (ParameterTable::kFirstWavePoint + 1, 0.875f, true);
        p.changeParameter (ParameterTable::kFirstWavePoint + 2, valueOfStep (3, kWaveTypeSteps), true);
    };

    FakePlayHead head;
    head.playing = true;

    auto firstBlockOutput = [&] (ProcessorProbe& p)
    {
        head.ppq = 0.0;
        p.processSilence (256);
        return std::vector<float> (p.model->lfoOutput.storage, p.model->lfoOutput.storage + 256);
    };

    ProcessorProbe stopped;
    stopped.setPlayHead (&head);
    stopped.prepareToPlay (48000.0, 256);
    stopped.useFakeClock (1000000);
    editWave (stopped);
    stopped.idleTick();

    auto& wave = *stopped.getWaveProcessor()->getWave (0);
    EXPECT_EQ (wave.dirty, 0);
    EXPECT_EQ (wave.buildStage, 0);
    EXPECT_EQ (wave.offLockBuild.load(), Wave::kNoBuild) << "built and swapped in by the idle tick";
    EXPECT_EQ (wave.displayUpdated.load(), 1);
    EXPECT_EQ (wave.displayTable[100].load(), 0.75f);

    // A host that keeps running: the edit, then blocks until the rebuild is through.
    ProcessorProbe running;
    running.setPlayHead (&head);
    running.prepareToPlay (48000.0, 256);
    running.processSilence (256);
    running.processSilence (256);
    editWave (running);
    running.processSilence (256);
    running.processSilence (256);

    const auto expected = firstBlockOutput (running);
    EXPECT_EQ (expected[0], 0.75f);
    EXPECT_EQ (firstBlockOutput (stopped), expected);
    EXPECT_EQ (wave.buildStage, 0) << "the first block had nothing to build";

    stopped.setPlayHead (nullptr);
    running.setPlayHead (nullptr);
}

// A wave the last block left half-built (its tables built, not yet swapped in) is
// finished by the idle tick once the host stops sending audio, and edits made while
// stopped keep reaching it.
TEST (IdleTimer, AWaveLeftHalfBuiltByTheLastBlockIsFinishedWhileStopped)
{
    ProcessorProbe p;
    p.useFakeClock (1000000);
    p.prepareToPlay (48000.0, 256);
    p.processSilence (256);
    p.processSilence (256);

    auto& wave = *p.getWaveProcessor()->getWave (0);
    const int y = ParameterTable::kFirstWavePoint + 1;

    // Wave 1 becomes a single corner: its curve is its level throughout.
    for (int slot = 0; slot < kPointsPerWave; ++slot)
        p.changeParameter (ParameterTable::kFirstWavePoint + (slot < 20 ? 3 * slot : 600 + 3 * (slot - 20)) + 2, 0.0f,
                           true);

    p.changeParameter (ParameterTable::kFirstWavePoint + 2, valueOfStep (3, kWaveTypeSteps), true);
    p.changeParameter (ParameterTable::kFirstWavePoint, valueOfStep (4000, kWaveXSteps), true);
    p.changeParameter (y, 0.875f, true);
    p.processSilence (256);
    ASSERT_EQ (wave.buildStage, 1) << "the host stops right after the first stage";

    p.advanceClock (1300);
    p.idleTick();
    EXPECT_EQ (wave.buildStage, 0);
    EXPECT_EQ (wave.displayTable[100].load(), 0.75f);

    p.changeParameter (y, 0.25f, true);
    p.advanceClock (100);
    p.idleTick();
    EXPECT_EQ (wave.displayTable[100].load(), -0.5f) << "a later edit while stopped";
}

// A host may leave the offline flag set long after an export; with no blocks coming the
// idle tick still carries the edits to the engine.
TEST (IdleTimer, AnOfflineFlagLeftSetDoesNotStopTheIdleTick)
{
    ProcessorProbe p;
    p.useFakeClock (1000000);
    p.setNonRealtime (true);
    p.processSilence (64);
    p.changeParameter (ParameterTable::kMix, 0.5f, false);

    p.advanceClock (1300);
    p.idleTick();
    EXPECT_EQ (*p.model->mix.target, 0.5f);
}

TEST (Lifecycle, SubProcessorsAndEditor)
{
    ProcessorProbe p;
    EXPECT_NE (p.getWaveProcessor(), nullptr);
    EXPECT_NE (p.getMidiPortsProcessor(), nullptr);
    EXPECT_NE (p.getOscilloscope(), nullptr);
    EXPECT_EQ (p.getWaveEditorState().displayTables[3], p.getWaveProcessor()->getWave (3)->displayTable)
        << "the editing state shows the waves' display tables";
    constexpr bool scopeBuildsWaves = std::is_base_of_v<WaveTableBuilder, OscilloscopeProcessor>;
    EXPECT_FALSE (scopeBuildsWaves) << "the scope builds no waves";

    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 525);
        EXPECT_EQ (editor->getHeight(), 633);
        EXPECT_NE (p.editorLink.peek(), nullptr);
        EXPECT_NE (p.dispatcher.getPeer(), nullptr) << "events reach the editor side";
        p.prepareToPlay (44100.0, 512);
        p.processSilence (700);
        editor.reset();
        EXPECT_EQ (p.editorLink.peek(), nullptr);
        EXPECT_EQ (p.dispatcher.getPeer(), nullptr);
        p.releaseResources();
    }
}
} // namespace
