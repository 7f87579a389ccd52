// wobblor-render drives the VST 2, VST3 and LV2 builds of Wobblor2 alike: same output,
// same parameters and programs in the same order, one state chunk for all three; and it
// reads notes and audio from every kind of file it offers.

#include "ToolRunner.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <sstream>

namespace
{
    // One build of the plug-in. The name appears in the tool's output and in file names, and the
    // path is passed to --plugin.
    struct Format
    {
        const char* name;
        std::string path;
    };

    // VST 2 comes first, and the comparing tests use index 0 as the reference the other builds
    // must match.
    std::vector<Format> formats()
    {
        return { { "VST 2", ToolRunner::vst2() }, { "VST3", ToolRunner::vst3() }, { "LV2", ToolRunner::lv2() } };
    }

    // Splits text into lines and each line at tabs. std::getline drops an empty field after a
    // final tab, and an empty line gives no fields at all, so a column with empty text can be
    // missing from a line.
    std::vector<std::vector<std::string>> tabSeparatedLines (const std::string& text)
    {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in (text);

        for (std::string line; std::getline (in, line);)
        {
            std::vector<std::string> fields;
            std::istringstream fieldsIn (line);

            for (std::string field; std::getline (fieldsIn, field, '\t');)
                fields.push_back (field);

            lines.push_back (fields);
        }

        return lines;
    }

    // The parameter names in index order, from their layout: 24 general slots, then
    // points 1-20 of every wave, then points 21-40 of every wave, X, Y and Type each.
    std::vector<std::string> expectedParameterNames()
    {
        // Slots 3 and 19 to 23 keep the name "X (Reserved)". Six parameters share it, which is why
        // the error test expects a request by that name to be refused.
        std::vector<std::string> names (24, "X (Reserved)");
        const char* general[][2] = { { "0", "Loop Length" },     { "1", "Used Wave" },
                                     { "2", "Visible Wave" },    { "4", "Speed Type" },
                                     { "5", "Speed" },           { "6", "Phase" },
                                     { "7", "Trigger" },         { "8", "Midi In" },
                                     { "9", "Midi In Channel" }, { "10", "Midi In Octave" },
                                     { "11", "Midi In Note" },   { "12", "Detect" },
                                     { "13", "Threshold" },      { "14", "Oscilloscope Zoom" },
                                     { "15", "Hold" },           { "16", "Mix" },
                                     { "17", "Smooth" },         { "18", "Low Keep" } };

        for (const auto& g : general)
            names[(size_t) std::stoi (g[0])] = g[1];

        // The loop order fixes the indexes. 24 is Wave1.1 X, 25 is Wave1.1 Y and 84 is Wave2.1 X.
        // The second half starts at 24 + 10 × 20 × 3 = 624 with Wave1.21 X, giving 24 + 2 × 600 =
        // 1224 names in all.
        for (int half = 0; half < 2; ++half)
            for (int wave = 1; wave <= 10; ++wave)
                for (int point = 1 + half * 20; point <= 20 + half * 20; ++point)
                    for (const char* attribute : { "X", "Y", "Type" })
                        names.push_back ("Wave" + std::to_string (wave) + "." + std::to_string (point) + " " + attribute);

        return names;
    }

    // The order matters because the tests compare these names with the listing line by line. "Slow
    // Walker" is entry 7 and "Swoosh" entry 5, matching the numbers the other tests use.
    const std::vector<std::string> kProgramNames {
        "Left to Right", "Left to Right 2", "Hard Left", "Ryhthm", "Fast to Slow", "Swoosh", "Left to Right Shy",
        "Slow Walker", "Opponents", "I am Right", "Tonal Destruction", "Tonal Destruction 2", "Tonal Destruction 3",
        "Saw Destruction", "Shrill", "Init"
    };

    // Writes a 24-bit FLAC file with libFLAC.
    bool writeFlac (const std::string& path, const std::vector<std::vector<float>>& channels, unsigned sampleRate)
    {
        // libFLAC accepts settings only before init, so channels, depth and rate are set first.
        auto* encoder = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_channels (encoder, (unsigned) channels.size());
        FLAC__stream_encoder_set_bits_per_sample (encoder, 24);
        FLAC__stream_encoder_set_sample_rate (encoder, sampleRate);

        bool ok = FLAC__stream_encoder_init_file (encoder, path.c_str(), nullptr, nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
        std::vector<FLAC__int32> interleaved;

        // Samples go out frame by frame, one per channel in turn, as process_interleaved expects.
        // channels[0] sets the length, so the list must not be empty and every channel must be at
        // least that long. Scaling by 8388607 maps 1.0 to the largest 24-bit value.
        for (size_t i = 0; i < channels[0].size(); ++i)
            for (const auto& c : channels)
                interleaved.push_back ((FLAC__int32) std::lround (c[i] * 8388607.0f));

        ok = ok && FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) channels[0].size());
        // finish is called first so the encoder is finalized even after a failed init or write;
        // the file is complete only after this call.
        ok = FLAC__stream_encoder_finish (encoder) && ok;
        FLAC__stream_encoder_delete (encoder);
        return ok;
    }

    // A stereo signal that is exact in 24 bits, so every file format holds the same samples.
    std::vector<std::vector<float>> exact24BitSignal (int length)
    {
        std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) length));

        for (int i = 0; i < length; ++i)
        {
            // Each sample is a whole number of steps divided by 2^23, so a float holds it exactly.
            // The peaks of 4000000 and 3000000 steps stay below 2^22 = 4194304. writeFlac scales
            // by 8388607, which moves a step n by n / 8388608, under 0.48 here, so lround gives
            // back n.
            channels[0][(size_t) i] = (float) std::lround (std::sin (i * 0.05) * 4000000.0) / 8388608.0f;
            channels[1][(size_t) i] = (float) std::lround (std::cos (i * 0.031) * 3000000.0) / 8388608.0f;
        }

        return channels;
    }
}

TEST (RenderFormats, AllThreeBuildsGiveTheSameOutputAndPlot)
{
    const ToolRunner::Folder folder;
    std::vector<std::vector<std::vector<float>>> outputs;
    std::vector<juce::Image> plots;

    for (const auto& f : formats())
    {
        const auto wav = folder.path (std::string (f.name) + ".wav");
        const auto png = folder.path (std::string (f.name) + ".png");
        // Every build gets the same words, with only --plugin and the file names changing, so any
        // difference in output comes from the build.
        const auto result = ToolRunner::run ({ "--plugin", f.path, "-o", wav, "--float", "-q", "--plot", png,
                                               "--program", "Ryhthm", "--param", "Speed Type=Beat Retrig.",
                                               "--param", "Mix=0.8", "--note", "1.5:C4", "--note", "5:E4:64",
                                               "--sample-rate", "48000", "--bpm", "128", "--block-size", "300" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;
        // The tool names the build in brackets, such as "(VST3)", which shows the requested format
        // was loaded.
        EXPECT_NE (result.output.find ("(" + std::string (f.name) + ")"), std::string::npos) << result.output;

        outputs.push_back (ToolRunner::readAudio (wav));
        plots.push_back (juce::ImageFileFormat::loadFrom (juce::File (juce::String (png))));
        ASSERT_EQ (outputs.back().size(), 2u) << f.name;
        ASSERT_TRUE (plots.back().isValid()) << f.name;
    }

    // == on the sample vectors needs every sample to be exactly equal, with no tolerance.
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_TRUE (outputs[i] == outputs[0]) << formats()[i].name << " output differs from VST 2";

    // The plot comes from a second instance: it must get the same setting in every
    // format. Below the title (which names the format) the pictures are the same.
    for (size_t i = 1; i < plots.size(); ++i)
    {
        ASSERT_EQ (plots[i].getBounds(), plots[0].getBounds());
        int differing = 0;

        // Compares every pixel from row 64 down and counts the ones that differ, so a failure
        // reports how large the difference is.
        for (int y = 64; y < plots[0].getHeight(); ++y)
            for (int x = 0; x < plots[0].getWidth(); ++x)
                differing += plots[i].getPixelAt (x, y) != plots[0].getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << formats()[i].name << " plot differs from VST 2";
    }
}

TEST (RenderFormats, ListParamsShowsThe1224NamesInOrder)
{
    const auto expected = expectedParameterNames();
    ASSERT_EQ (expected.size(), 1224u);

    for (const auto& f : formats())
    {
        const auto result = ToolRunner::run ({ "--plugin", f.path, "--list-params" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;

        // Fields are index, name, value and text. The text can be missing (see tabSeparatedLines),
        // so only three fields are required.
        const auto lines = tabSeparatedLines (result.output);
        ASSERT_EQ (lines.size(), expected.size()) << f.name;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            ASSERT_GE (lines[i].size(), 3u) << f.name << " line " << i;
            ASSERT_EQ (lines[i][0], std::to_string (i)) << f.name;
            ASSERT_EQ (lines[i][1], expected[i]) << f.name << " index " << i;
        }

        // The first program's values: "2 Bars (8/4)", wave 1, "Beat Synced", Mix 1.
        EXPECT_EQ (lines[0][3], "2 Bars (8/4)") << f.name;
        EXPECT_EQ (lines[1][3], "1") << f.name;
        EXPECT_EQ (lines[4][3], "Beat Synced") << f.name;
        // Column 2 is the normalized value; column 3 is the text the plug-in shows for it.
        EXPECT_EQ (lines[16][2], "1") << f.name;
    }
}

TEST (RenderFormats, ListProgramsShowsTheSixteenProgramsInOrder)
{
    for (const auto& f : formats())
    {
        const auto result = ToolRunner::run ({ "--plugin", f.path, "--list-programs" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;
        const auto lines = tabSeparatedLines (result.output);
        ASSERT_EQ (lines.size(), kProgramNames.size()) << f.name;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            ASSERT_EQ (lines[i].size(), 2u);
            EXPECT_EQ (lines[i][0], std::to_string (i)) << f.name;
            EXPECT_EQ (lines[i][1], kProgramNames[i]) << f.name;
        }
    }
}

TEST (RenderFormats, StepNamesAndProgramsSetTheValuesTheyName)
{
    struct Expectation
    {
        // An index into the listing, with the normalized value and the shown text expected on that
        // line.
        int index;
        const char* value;
        const char* text;
    };

    // Program 7 ("Slow Walker") first, then the parameters over it.
    const Expectation expected[] = {
        { 0, "0.333333", "1/4" },              // Loop Length step 6 of 18
        { 4, "0.571429", "Hertz Retrig." },    // Speed Type step 4 of 7
        { 1, "1", "10" },                      // Used Wave: the last step is exactly 1
        { 2, "0.1", "2" },                     // Visible Wave step 1 of 10
        { 5, "0.115", "0.12" },                // Speed: from the program
        { 16, "0.25", "0.25" },                // Mix by index
    };

    for (const auto& f : formats())
    {
        // Program, parameter names and steps are matched regardless of case, as "slow walker" and
        // "speed type=hertz retrig." show.
        const auto result = ToolRunner::run ({ "--plugin", f.path, "--program", "slow walker",
                                               "--param", "Loop Length=1/4", "--param", "speed type=hertz retrig.",
                                               "--param", "Used Wave=10", "--param", "Visible Wave=2",
                                               "--param", "16=0.25", "--list-params" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;
        const auto lines = tabSeparatedLines (result.output);
        ASSERT_EQ (lines.size(), 1224u) << f.name;

        for (const auto& e : expected)
        {
            // Compared as the exact strings the tool prints, not as numbers.
            EXPECT_EQ (lines[(size_t) e.index][2], e.value) << f.name << " index " << e.index;
            EXPECT_EQ (lines[(size_t) e.index][3], e.text) << f.name << " index " << e.index;
        }
    }
}

TEST (RenderFormats, OneStateChunkServesAllThreeBuilds)
{
    const ToolRunner::Folder folder;
    const auto bank = folder.path ("setting.bank");

    // The VST 2 build writes the bank after picking program 5 and editing four parameters on it.
    auto result = ToolRunner::run ({ "--plugin", ToolRunner::vst2(), "--program", "5", "--param", "Mix=0.7",
                                     "--param", "Wave1.1 Y=0.3", "--param", "Phase=0.25", "--param", "Smooth=0.5",
                                     "--save-state", bank, "--list-programs" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (juce::String (bank)).loadFileAsData (saved));
    // 78788 bytes of bank followed by 8 more, as the message says.
    ASSERT_EQ (saved.getSize(), 78788u + 8u) << "the bank, then the current program";
    // The first 21 bytes and the 8 bytes after the bank must match fixed patterns, so the layout
    // is pinned and not only the size.
    EXPECT_EQ (std::memcmp (saved.getData(), "\x07\0\0\0\x07\0\0\0Left to Right", 21), 0);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (saved.getData()) + 78788, "WbPg\x05\0\0\0", 8), 0);

    for (const auto& f : formats())
    {
        const auto again = folder.path (std::string (f.name) + ".bank");
        // Each build, VST 2 included, must load the bank and save it back byte for byte.
        result = ToolRunner::run ({ "--plugin", f.path, "--load-state", bank, "--save-state", again, "--list-programs" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;

        juce::MemoryBlock reloaded;
        ASSERT_TRUE (juce::File (juce::String (again)).loadFileAsData (reloaded));
        EXPECT_TRUE (reloaded == saved) << f.name << " does not give back the bank it was given";

        // It reopens on the saved program with its edits live.
        result = ToolRunner::run ({ "--plugin", f.path, "--load-state", bank, "--list-params" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;
        const auto reopened = tabSeparatedLines (result.output);
        ASSERT_EQ (reopened.size(), 1224u);
        // Index 16 is Mix, 25 is Wave1.1 Y, 6 is Phase and 17 is Smooth, per
        // expectedParameterNames, so each edit must come back with its saved value.
        EXPECT_EQ (reopened[16][2], "0.7") << f.name;
        EXPECT_EQ (reopened[25][2], "0.3") << f.name;
        EXPECT_EQ (reopened[6][2], "0.25") << f.name;
        EXPECT_EQ (reopened[17][2], "0.5") << f.name;

        // Swoosh is entry 5, the program that was edited. Picking it by name after loading still
        // shows the edited Mix and Wave1.1 Y.
        result = ToolRunner::run ({ "--plugin", f.path, "--load-state", bank, "--program", "Swoosh", "--list-params" });
        ASSERT_EQ (result.exitCode, 0) << f.name << ": " << result.output;
        const auto lines = tabSeparatedLines (result.output);
        ASSERT_EQ (lines.size(), 1224u);
        EXPECT_EQ (lines[16][2], "0.7") << f.name;
        EXPECT_EQ (lines[25][2], "0.3") << f.name;
    }
}

TEST (RenderFormats, MidiFileNotesEqualCommandLineNotes)
{
    const ToolRunner::Folder folder;
    const auto midiPath = folder.path ("notes.mid");

    {
        // 480 ticks per quarter note; a tempo event the tool must ignore (it renders at --bpm).
        juce::MidiMessageSequence track;
        // 1000000 microseconds per quarter note is 60 bpm. If the tool followed it, the notes
        // would land elsewhere and the two renders would differ.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
        // At 480 ticks per quarter, tick 480 is beat 1 and tick 2040 is beat 4.25. Keys 60 and 69
        // with velocities 100 and 80 match the --note words C4 and A4 below.
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
        track.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 80), 2040.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 69), 2520.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);
        // The stream closes when the block ends, so the file is complete before the tool reads it.
        juce::FileOutputStream out { juce::File (juce::String (midiPath)) };
        ASSERT_TRUE (file.writeTo (out));
    }

    // The three runs share these words and differ only in where the notes come from.
    const std::vector<std::string> common { "--plugin", ToolRunner::vst2(), "--float", "-q",
                                            "--param", "Speed Type=Pitch -> Rate", "--bars", "2" };
    auto fromFile = common;
    fromFile.insert (fromFile.end(), { "--midi", midiPath, "-o", folder.path ("file.wav") });
    auto fromOptions = common;
    fromOptions.insert (fromOptions.end(), { "--note", "1:C4:100", "--note", "4.25:A4:80", "-o", folder.path ("options.wav") });
    auto withoutNotes = common;
    withoutNotes.insert (withoutNotes.end(), { "-o", folder.path ("none.wav") });

    for (const auto& args : { fromFile, fromOptions, withoutNotes })
    {
        const auto result = ToolRunner::run (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }

    const auto file = ToolRunner::readAudio (folder.path ("file.wav"));
    ASSERT_FALSE (file.empty());
    EXPECT_TRUE (file == ToolRunner::readAudio (folder.path ("options.wav")));
    // The run without notes rules out a setting where notes change nothing, which would make the
    // equality above meaningless.
    EXPECT_FALSE (file == ToolRunner::readAudio (folder.path ("none.wav"))) << "the notes had no effect";
}

TEST (RenderFormats, WavAiffAndFlacInputsGiveTheSameOutput)
{
    const ToolRunner::Folder folder;
    const auto signal = exact24BitSignal (44100);

    ToolRunner::writeWav (folder.path ("in.wav"), signal, 44100.0, 24);
    ASSERT_TRUE (writeFlac (folder.path ("in.flac"), signal, 44100));

    {
        juce::File aiff (juce::String (folder.path ("in.aiff")));
        // createWriterFor takes over the stream only when it succeeds. The unique_ptr keeps
        // ownership until the writer exists, so a failure still frees the stream.
        auto stream = std::make_unique<juce::FileOutputStream> (aiff);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const float* channels[] = { signal[0].data(), signal[1].data() };
        // The writer is destroyed at the end of the block, which finishes the AIFF file before any
        // run reads it.
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) signal[0].size()));
    }

    std::vector<std::vector<std::vector<float>>> outputs;

    for (const char* input : { "in.wav", "in.aiff", "in.flac" })
    {
        const auto out = folder.path (std::string (input) + ".out.wav");
        const auto result = ToolRunner::run ({ folder.path (input), "-o", out, "--float", "-q", "--plugin", ToolRunner::vst2(),
                                               "--program", "Opponents" });
        ASSERT_EQ (result.exitCode, 0) << input << ": " << result.output;
        outputs.push_back (ToolRunner::readAudio (out));
        ASSERT_EQ (outputs.back().size(), 2u) << input;
        ASSERT_EQ (outputs.back()[0].size(), signal[0].size()) << input;
    }

    EXPECT_TRUE (outputs[1] == outputs[0]) << "AIFF input differs from WAV";
    EXPECT_TRUE (outputs[2] == outputs[0]) << "FLAC input differs from WAV";
    // The output differs from the unprocessed input, so the equal outputs come from real
    // processing.
    EXPECT_FALSE (outputs[0] == signal) << "the plug-in did nothing";
}

TEST (RenderFormats, LowKeepReadsInHertzAndOffRendersAsWithoutIt)
{
    const ToolRunner::Folder folder;

    for (const auto& f : formats())
    {
        SCOPED_TRACE (f.name);
        // Renders one bar of program 0 with the extra words and returns the tool's text and the
        // audio. A failed run is recorded without stopping, so the other renders still run.
        auto render = [&] (const std::string& name, std::vector<std::string> extra) {
            const auto wav = folder.path (std::string (f.name) + name + ".wav");
            std::vector<std::string> args { "--plugin", f.path, "-o", wav, "--float", "--bars", "1", "--program", "0" };
            args.insert (args.end(), extra.begin(), extra.end());
            const auto result = ToolRunner::run (args);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            return std::pair { result.output, ToolRunner::readAudio (wav) };
        };

        const auto [plainText, plain] = render ("plain", {});
        const auto [offText, off] = render ("off", { "--param", "Low Keep=Off" });
        const auto [onText, on] = render ("on", { "--param", "Low Keep=150 Hz" });
        const auto [lowText, low] = render ("low", { "--param", "Low Keep=0.02kHz" });

        // The tool echoes each parameter it sets as "name" = value. "Off" gives 0 and 150 Hz gives
        // about 0.5233. 0.02 kHz, which is 20 Hz, gives 1e-06 rather than 0, as the message about
        // 40 Hz says.
        EXPECT_NE (offText.find ("\"Low Keep\" = 0\n"), std::string::npos) << offText;
        EXPECT_NE (onText.find ("\"Low Keep\" = 0.5233"), std::string::npos) << onText;
        EXPECT_NE (lowText.find ("\"Low Keep\" = 1e-06"), std::string::npos) << "held at 40 Hz, never off: " << lowText;
        // Low Keep set to Off renders exactly like program 0 left alone, while 150 Hz changes the
        // sound.
        EXPECT_TRUE (off == plain);
        EXPECT_FALSE (on == plain);
    }
}
