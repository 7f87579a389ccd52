// The VST3 build on the audio thread: hosted in this process through JUCE's VST3 host,
// with automation and MIDI controllers in every block, not one heap allocation may happen
// after the warm-up. The host maps each controller to the plug-in's stand-in parameter,
// which the plug-in's wrapper turns back into MIDI: the path that once grew its buffer.
// The count covers the host's side of processBlock too, so zero here is zero inside the
// plug-in's process call.
#include "../support/AllocationCounter.h"
#include "PluginFormatHost.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kBlock = 512;

// Every controller of every channel, several times in one block, and a pitch bend.
void fillControllers (juce::MidiBuffer& midi, int round)
{
    midi.clear();

    for (int pass = 0; pass < 3; ++pass)
        for (int channel = 1; channel <= 16; ++channel)
            for (int cc = 0; cc < 120; ++cc)
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, (cc + round + pass) & 127),
                               (pass * 160 + cc) % kBlock);

    midi.addEvent (juce::MidiMessage::pitchWheel (1, (round * 97) & 0x3fff), 7);
}

TEST (Vst3AudioThread, NoAllocationWithAutomationAndControllersInEveryBlock)
{
    PluginFormatHost host;
    juce::String error;
    auto plugin = host.create (PluginFormatKind::vst3, 48000.0, kBlock, error);
    ASSERT_NE (plugin, nullptr) << error;

    TestPlayHead head;
    plugin->setPlayHead (&head);
    auto params = plugin->getParameters();
    ASSERT_GT (params.size(), 40);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);   // the host's own buffer; refilled below without growing
    long allocations = 0;
    int blocksWithAllocations = 0;

    for (int round = 0; round < 60; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.01f * (float) (i + c * 31 + round * kBlock)));

        // Warm-up blocks carry no controllers, so a buffer that grows on their first
        // arrival counts.
        if (round >= 10)
            fillControllers (midi, round);
        else
            midi.clear();

        // Automation: Speed, Mix and a wave point move in every block.
        for (int index : { 5, 16, 25 })
            params[index]->setValue ((float) ((round * 37 + index) % 100) / 100.0f);

        {
            AllocationCounter::Scope counting;
            const long before = AllocationCounter::count();
            plugin->processBlock (buffer, midi);
            const long made = AllocationCounter::count() - before;

            // The first blocks may set things up; from then on nothing may allocate.
            if (round >= 10 && made > 0)
            {
                allocations += made;
                ++blocksWithAllocations;
            }
        }

        head.samplePosition += kBlock;
    }

    EXPECT_EQ (allocations, 0) << "in " << blocksWithAllocations << " of 50 blocks";
}
} // namespace
