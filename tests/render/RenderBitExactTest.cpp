// What wobblor-render writes for a constant signal is, sample for sample, what the
// processor itself produces for the same setting, block size and transport.

#include "ToolRunner.h"
#include "RenderPlayHead.h"
#include "plugin/AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // A constant non-zero level on each channel, with unequal magnitudes and opposite signs, so
    // panning shows up on both.
    constexpr float kLeft = 0.5f;
    constexpr float kRight = -0.25f;

    struct Param
    {
        // name and value are the tool's command-line form, and index and normalised are the same
        // setting as the processor takes it. The two must describe one setting for the comparison
        // to mean anything.
        const char* name;      // as the tool is given it
        const char* value;
        int index;             // as the processor takes it
        float normalised;
    };

    struct Note
    {
        double beat;
        int number;
        int velocity;
    };

    struct Case
    {
        const char* label;
        const char* program;   // by name for the tool; "" for none
        // −1 means no program change, matching an empty program name.
        int programNumber;
        std::vector<Param> params;
        std::vector<Note> notes;
        int blockSize;
        double bpm;
        double sampleRate;
        double seconds;
    };

    // Step s of n stored as s / n, the last step as 1.
    float step (int s, int n) { return s == n - 1 ? 1.0f : (float) s / (float) n; }

    // These cases vary the block size, tempo, rate, program and notes. Steps are stored with step.
    // For example, "Beat 1-Shot" is step(2, 7) = 2/7, "1/4" is 6/18, and "Pitch -> Rate", the last
    // speed type, is 1.0.
    std::vector<Case> cases()
    {
        return {
            { "first program, 512-sample blocks", "", -1, {}, {}, 512, 120.0, 44100.0, 2.5 },
            { "rhythm program, odd small blocks, odd tempo", "Ryhthm", 3, {}, {}, 100, 133.0, 44100.0, 2.5 },
            { "hertz-synced program, blocks cut into slices, mix moved", "Fast to Slow", 4,
              { { "Mix", "0.6", 16, 0.6f } }, {}, 1000, 90.0, 48000.0, 3.0 },
            { "one-shot with notes inside blocks", "Swoosh", 5,
              { { "Speed Type", "Beat 1-Shot", 4, step (2, 7) }, { "Loop Length", "1/4", 0, step (6, 18) } },
              { { 0.5, 60, 100 }, { 2.25, 64, 90 } }, 256, 120.0, 44100.0, 2.5 },
            { "pitch to rate from notes", "Left to Right", 0,
              { { "Speed Type", "Pitch -> Rate", 4, 1.0f }, { "Used Wave", "1", 1, 0.0f } },
              { { 0.0, 69, 100 }, { 3.0, 72, 100 } }, 64, 120.0, 44100.0, 2.0 },
            { "a wave point moved by index", "Hard Left", 2,
              { { "25", "0.25", 25, 0.25f } }, {}, 333, 100.0, 44100.0, 2.0 },
        };
    }

    // What a host does with the processor: offline, prepared, a few empty blocks with the
    // transport stopped after each change, then the blocks with notes and positions.
    std::vector<std::vector<float>> renderDirectly (const Case& c, juce::int64 length)
    {
        AudioProcessor processor;
        RenderPlayHead head (c.sampleRate, c.bpm);
        processor.setNonRealtime (true);
        processor.setPlayHead (&head);
        // Offline mode and the play head are set before prepareToPlay, so the processor is
        // prepared with them in place.
        processor.prepareToPlay (c.sampleRate, c.blockSize);

        // Three zero-length blocks with the transport stopped at 0 are run after each change,
        // mirroring what the tool is expected to do.
        const auto settle = [&]
        {
            juce::AudioBuffer<float> empty (2, 0);
            juce::MidiBuffer midi;
            head.setPosition (0, false);

            for (int i = 0; i < 3; ++i)
                processor.processBlock (empty, midi);
        };

        settle();

        if (c.programNumber >= 0)
        {
            processor.setCurrentProgram (c.programNumber);
            settle();
        }

        if (! c.params.empty())
        {
            for (const auto& p : c.params)
                processor.setParameter (p.index, p.normalised);

            settle();
        }

        juce::MidiBuffer events;
        // This converts beats to samples at the case's tempo. For example, beat 0.5 at 120 bpm and
        // 44100 Hz is 0.25 s, or sample 11025.
        const auto sampleOf = [&] (double beat) { return (int) std::llround (beat * 60.0 / c.bpm * c.sampleRate); };

        for (const auto& n : c.notes)
        {
            events.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) n.velocity), sampleOf (n.beat));
            // Each note ends one beat after it starts.
            events.addEvent (juce::MidiMessage::noteOff (1, n.number), sampleOf (n.beat + 1.0));
        }

        std::vector<std::vector<float>> out (2);

        for (juce::int64 position = 0; position < length; position += c.blockSize)
        {
            // The last block may be shorter than blockSize.
            const int n = (int) std::min<juce::int64> (c.blockSize, length - position);
            juce::AudioBuffer<float> buffer (2, n);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), kLeft, n);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), kRight, n);

            juce::MidiBuffer midi;
            // Only the events that fall inside this block are copied, shifted by −position, so
            // their timestamps are relative to the block.
            midi.addEvents (events, (int) position, n, -(int) position);

            // The transport is marked as playing at the block's first sample.
            head.setPosition (position, true);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        }

        processor.releaseResources();
        return out;
    }

    // Test names and failure messages show the case's label.
    void PrintTo (const Case& c, std::ostream* os) { *os << c.label; }

    class RenderBitExact : public ::testing::TestWithParam<Case> {};
}

TEST_P (RenderBitExact, ToolOutputEqualsTheProcessorsOwn)
{
    const auto& c = GetParam();
    const ToolRunner::Folder folder;
    // For example, 2.5 s at 44100 Hz is 110250 samples.
    const auto length = (juce::int64) std::llround (c.seconds * c.sampleRate);

    ToolRunner::writeWav (folder.path ("constant.wav"),
                          { std::vector<float> ((size_t) length, kLeft), std::vector<float> ((size_t) length, kRight) },
                          c.sampleRate);

    std::vector<std::string> args { folder.path ("constant.wav"), "-o", folder.path ("out.wav"), "--float", "-q",
                                    "--plugin", ToolRunner::vst2(), "--block-size", std::to_string (c.blockSize),
                                    "--bpm", juce::String (c.bpm).toStdString() };

    // A non-empty program name adds --program.
    if (*c.program != 0)
        args.insert (args.end(), { "--program", c.program });

    for (const auto& p : c.params)
        args.insert (args.end(), { "--param", std::string (p.name) + "=" + p.value });

    for (const auto& n : c.notes)
        args.insert (args.end(), { "--note", juce::String (n.beat).toStdString() + ":" + std::to_string (n.number) + ":"
                                             + std::to_string (n.velocity) });

    const auto result = ToolRunner::run (args);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto tool = ToolRunner::readAudio (folder.path ("out.wav"));
    const auto direct = renderDirectly (c, length);

    ASSERT_EQ (tool.size(), 2u);
    ASSERT_EQ (tool[0].size(), (size_t) length);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        size_t firstDifference = 0;

        // Samples are compared by their bytes, so 0 and −0, or differently encoded NaNs, count as
        // different. The loop stops at the first mismatch.
        while (firstDifference < tool[ch].size() && std::memcmp (&tool[ch][firstDifference], &direct[ch][firstDifference], sizeof (float)) == 0)
            ++firstDifference;

        // std::min keeps the printed index inside the vectors when no sample differs.
        EXPECT_EQ (firstDifference, tool[ch].size())
            << "channel " << ch << " first differs at sample " << firstDifference << ": tool "
            << tool[ch][std::min (firstDifference, tool[ch].size() - 1)] << ", processor "
            << direct[ch][std::min (firstDifference, tool[ch].size() - 1)];
    }

    // The setting must have done something, or the comparison proves little.
    EXPECT_TRUE (std::any_of (tool[0].begin(), tool[0].end(), [] (float v) { return v != kLeft; })
                 || std::any_of (tool[1].begin(), tool[1].end(), [] (float v) { return v != kRight; }));
}

INSTANTIATE_TEST_SUITE_P (Settings, RenderBitExact, ::testing::ValuesIn (cases()),
                          [] (const auto& testInfo)
                          {
                              // Only letters, digits and spaces are kept, and spaces become
                              // underscores. For example, "rhythm program, odd small blocks, odd
                              // tempo" becomes rhythm_program_odd_small_blocks_odd_tempo.
                              auto name = juce::String (testInfo.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
