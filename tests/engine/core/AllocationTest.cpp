#include "support/AllocationCounter.h"
#include "support/ProcessorProbe.h"
#include "engine/dsp/OscilloscopeProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <iterator>
#include <thread>

using namespace wobblor;

namespace
{
// The audio path must never touch the heap: count allocations around processBlock.
TEST (AudioPath, AllocatesNothingAfterWarmUp)
{
    ProcessorProbe p;
    FakePlayHead head;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 4096);
    p.expireAllHolds();

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (7);

    auto fill = [&] (int numSamples)
    {
        buffer.setSize (2, numSamples, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    };

    for (int i = 0; i < 4; ++i)
    {
        fill (512);
        p.processBlock (buffer, midi);
    }

    // Many MIDI events: notes, velocity-0 note-ons, all-notes-off, some past the block end.
    juce::MidiBuffer busyMidi;
    for (int i = 0; i < 600; ++i)
    {
        const int note = 40 + i % 40;
        busyMidi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, note, (juce::uint8) (i % 3 == 0 ? 0 : 100)), (i * 7) % 1100);
        busyMidi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), (i * 13) % 1100);
    }

    // SysEx (long messages, which a juce::MidiMessage would hold on the heap) between them.
    juce::uint8 sysex[64];
    for (int i = 0; i < 64; ++i)
        sysex[i] = (juce::uint8) (i * 5 % 128);
    for (int i = 0; i < 40; ++i)
        busyMidi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 2 + i), (i * 29) % 1100);

    const int blockSizes[] = { 1, 64, 511, 512, 513, 1000, 4096, 0 };
    long allocations = 0;
    auto& traces = *p.getOscilloscope()->getScopeSource (0);
    const unsigned copiesBefore = traces.publications();
    const int speedTypes[] = { 0, 1, 2, 3, 4, 5, 6 };

    for (int round = 0; round < 7; ++round)
    {
        // Queue host changes, edits and point changes (which schedule wave rebuilds).
        p.setParameter (ParameterTable::kSpeedType, valueOfStep (speedTypes[round], 7));
        p.setParameter (ParameterTable::kMix, 0.1f * (float) round);
        // "Phase" and "Smooth" in use too, on and off.
        p.setParameter (ParameterTable::kPhase, 0.13f * (float) round);
        p.setParameter (ParameterTable::kSmooth, round % 3 == 0 ? 0.0f : 0.2f * (float) round);
        p.changeParameter (ParameterTable::kUsedWave, valueOfStep (round % 10, 10), false);
        // The audio trigger: every source and band, a threshold the noise crosses or not.
        p.setParameter (ParameterTable::kTrigger, valueOfStep (round % 3, kNumTriggerSources));
        p.setParameter (ParameterTable::kDetect, valueOfStep ((round / 3) % 3, kNumDetectBands));
        p.setParameter (ParameterTable::kThreshold, round % 2 == 0 ? 0.95f : 0.4f);
        // "Low Keep" off, fading, gliding and on.
        p.setParameter (ParameterTable::kLowKeep, round % 3 == 1 ? 0.0f : 0.15f * (float) round);
        for (int point = 0; point < 6; ++point)
        {
            const int base = ParameterTable::kFirstWavePoint + 60 * (round % 10) + 3 * point;
            p.setParameter (base, random.nextFloat());
            p.setParameter (base + 1, random.nextFloat());
            p.setParameter (base + 2, 0.25f * (float) (1 + point % 3));
        }

        for (int size : blockSizes)
        {
            fill (size);
            auto& events = size == 1000 ? busyMidi : midi;
            juce::MidiBuffer copy;
            copy.ensureSize (32768);
            copy.addEvents (events, 0, -1, 0);
            traces.takeSnapshot();   // an open view: the block ends with a copy of the traces

            const long before = AllocationCounter::count();
            {
                AllocationCounter::Scope scope;
                p.processBlock (buffer, copy);
            }
            allocations += AllocationCounter::count() - before;
        }
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (traces.publications() - copiesBefore, 7u * std::size (blockSizes)) << "every block copied";
    p.setPlayHead (nullptr);
}

// A host that restores a state or selects a program on its audio thread: nothing there
// allocates, old layouts converted included, and nothing waits for the bank.
TEST (AudioPath, StateAndProgramCallsOnTheAudioThreadAllocateNothingThere)
{
    ProcessorProbe source;
    source.setCurrentProgram (7);
    source.changeParameter (ParameterTable::kMix, 0.375f, false);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // Version 3: 16 presets of 624 values, converted through two newer layouts.
    std::vector<char> old (4 + 16 * (28 + 4 * 624), 0);
    const int32_t version = 3;
    std::memcpy (old.data(), &version, 4);
    for (int k = 0; k < 16; ++k)
        std::memcpy (old.data() + 4 + (size_t) k * (28 + 4 * 624), &version, 4);

    ProcessorProbe p;
    long allocations = -1;
    std::thread audio ([&]
    {
        p.processSilence (64);   // makes this the host's audio thread
        const long before = AllocationCounter::count();
        {
            AllocationCounter::Scope scope;
            p.setStateInformation (old.data(), (int) old.size());
            p.setStateInformation (state.getData(), (int) state.getSize());
            p.setCurrentProgram (7);
        }
        allocations = AllocationCounter::count() - before;
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.375f);
}

// While another thread reads the bank (a save), a host's audio thread does not wait for
// it: its program change and restore take effect at once for everything a host reads
// without the bank, and the bank follows, in order, as soon as the reader lets go.
TEST (AudioPath, TheAudioThreadNeverWaitsForTheBank)
{
    ProcessorProbe source;
    source.setCurrentProgram (4);
    source.changeParameter (ParameterTable::kMix, 0.625f, false);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ProcessorProbe p;
    const juce::String kept ("Kept");
    juce::int64 longestCallMs = 0;
    long allocations = -1;
    {
        const std::shared_lock<std::shared_mutex> saving (p.bankLockForTest());
        std::thread audio ([&]
        {
            p.processSilence (64);
            const long before = AllocationCounter::count();

            for (int k = 0; k < 3; ++k)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                {
                    AllocationCounter::Scope scope;
                    if (k == 0) p.setCurrentProgram (4);
                    if (k == 1) p.setStateInformation (state.getData(), (int) state.getSize());
                    if (k == 2) p.changeProgramName (2, kept);
                }
                longestCallMs = std::max (longestCallMs, (juce::int64) (juce::Time::getMillisecondCounterHiRes() - start));
            }

            allocations = AllocationCounter::count() - before;
        });
        audio.join();
    }

    EXPECT_LT (longestCallMs, 100) << "the audio thread waited for the bank";
    EXPECT_EQ (allocations, 0) << "keeping the requests allocated";
    EXPECT_EQ (p.getProgramName (2), "Kept");
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (p.getParameter (ParameterTable::kMix), 0.625f) << "program 4 of the restored bank";
}
} // namespace
