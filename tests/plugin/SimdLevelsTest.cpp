/*
 * These tests check that every SIMD level in SimdKernels renders the same audio, bit for bit.
 * renderAll feeds pink noise through a fresh ProcessorProbe for each program, speed type and block
 * size, with two notes and a Mix change, and hashes each result. The test renders once at the
 * baseline level, then again at each wider level that SimdKernels::use accepts, and compares the
 * hashes in render order. SimdKernels' chosen level is shared state for the whole process. The
 * test therefore saves the initial choice and restores it afterwards.
 */
#include "support/ProcessorProbe.h"
#include "support/Signals.h"
#include "engine/dsp/SimdKernels.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using namespace wobblor;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLength = 24000;

std::uint64_t fingerprint (const juce::AudioBuffer<float>& audio)
{
    // This is 64-bit FNV-1a over the raw bytes of each channel in turn. Any bit that differs, even
    // the sign of a zero, changes the result.
    std::uint64_t h = 14695981039346656037ull;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (audio.getReadPointer (c));

        for (size_t i = 0; i < (size_t) audio.getNumSamples() * sizeof (float); ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }

    return h;
}

// Every factory program under every speed type, in blocks of 512 and of an odd 300, with
// two notes and a "Mix" move on the way: one fingerprint each.
std::vector<std::uint64_t> renderAll()
{
    std::vector<std::uint64_t> prints;
    const auto input = testsignals::pinkNoise (kLength, 7);

    // The loop covers programs 0 to 15.
    for (int program = 0; program < 16; ++program)
    {
        for (int type = 0; type < kNumSpeedTypes; ++type)
        {
            // 24000 samples make 80 blocks of 300. In blocks of 512 they make 46 full blocks and a
            // last block of 448.
            for (const int block : { 512, 300 })
            {
                ProcessorProbe p;
                p.setCurrentProgram (program);
                p.setParameter (ParameterTable::kSpeedType, valueOfStep (type, kNumSpeedTypes));
                p.prepareToPlay (kRate, block);

                juce::AudioBuffer<float> audio (2, kLength);
                audio.copyFrom (0, 0, input.data(), kLength);
                // The right channel is the input scaled by −0.5, so the two channels carry
                // different data.
                audio.copyFrom (1, 0, input.data(), kLength, -0.5f);

                for (int at = 0; at < kLength; at += block)
                {
                    const int n = std::min (block, kLength - at);
                    juce::MidiBuffer midi;

                    // A note is placed in whichever block contains absolute sample 3000, at the
                    // offset within that block. For example, in blocks of 512 it lands in the
                    // block at 2560, at offset 440. In blocks of 300 it lands at offset 0 of the
                    // block at 3000.
                    if (at <= 3000 && 3000 < at + n)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3000 - at);

                    if (at <= 15000 && 15000 < at + n)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 15000 - at);

                    // The Mix change comes at the start of block 9, which is sample 4608 or 2700.
                    if (at == 9 * block)
                        p.setParameter (ParameterTable::kMix, 0.4f);

                    // The slice refers to audio's channels starting at sample at, so processing
                    // writes into audio directly.
                    juce::AudioBuffer<float> slice (audio.getArrayOfWritePointers(), 2, at, n);
                    p.processBlock (slice, midi);
                }

                prints.push_back (fingerprint (audio));
            }
        }
    }

    return prints;
}
}   // namespace

// The instruction sets differ in the width of every loop of the audio path; the sound must
// not differ by a bit.
TEST (SimdLevels, EveryInstructionSetPlaysTheSameBits)
{
    // The kernels SimdKernels picked on its own are saved so they can be restored below.
    const auto* widest = &SimdKernels::chosen();
    ASSERT_TRUE (SimdKernels::use (SimdKernels::kBaseline));
    const auto baseline = renderAll();

    int compared = 0;

    for (const auto level : { SimdKernels::kAvx2, SimdKernels::kAvx512 })
    {
        // Levels this machine cannot run are skipped.
        if (! SimdKernels::use (level))
            continue;

        const auto wider = renderAll();
        ++compared;

        for (size_t i = 0; i < baseline.size(); ++i)
            EXPECT_EQ (wider[i], baseline[i])
                << SimdKernels::chosen().name << ": render " << i << " (program " << i / 14 << ", speed type "
                << i / 2 % 7 << ", block " << (i % 2 == 0 ? 512 : 300) << ")";
    }

    // Back to what the library chose, for the tests after this one.
    for (int level = SimdKernels::kNumLevels - 1; level >= 0; --level)
        if (SimdKernels::atLevel ((SimdKernels::Level) level) == widest)
            SimdKernels::use ((SimdKernels::Level) level);

    // The skip comes after the baseline render, so a baseline-only machine still exercises every
    // render once.
    if (compared == 0)
        GTEST_SKIP() << "this machine runs only the baseline";
}
