// Every way a render can be asked for wrongly ends with one clear line and a non-zero
// exit status: 2 for the command line, 1 for files and plug-ins. Never a crash, and never
// a half-written output file.

#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
    constexpr int kUsage = 2;
    constexpr int kFailure = 1;

    // One bad request. The label names the gtest case. The arguments are appended after the test's
    // defaults. exitCode is kUsage or kFailure. The message only has to appear somewhere in the
    // output, so it can be just part of the error line.
    struct ErrorCase
    {
        const char* label;
        std::vector<std::string> arguments;   // "{dir}" stands for the test's folder
        int exitCode;
        const char* message;
    };

    // Each case uses only files the test writes into its folder. text.wav and text.so hold plain
    // text; empty.bank, empty.vst3 and empty.lv2 are empty; library.so is a copy of the C library;
    // in.wav and in48k.wav differ in rate. The VST 2 build stays the plug-in unless a case names
    // another, and the side-chain cases rely on that. Labels must stay unique, because each one
    // becomes a test name.
    std::vector<ErrorCase> errorCases()
    {
        // clang-format off
        return {
            { "unknown option", { "--frobnicate" }, kUsage, "unknown option --frobnicate" },
            { "option without its value", { "--program" }, kUsage, "option --program needs a value" },
            { "option followed by another", { "--program", "--bpm", "100" }, kUsage, "option --program needs a value" },
            { "unknown parameter", { "--param", "Wobble=0.5" }, kUsage, "unknown parameter \"Wobble\"" },
            { "parameter index past the end", { "--param", "1224=0.5" }, kUsage, "no parameter with index 1224" },
            { "name shared by many parameters", { "--param", "X (Reserved)=0" }, kUsage, "give the index instead" },
            { "setting without a value", { "--param", "Mix" }, kUsage, "--param wants NAME=VALUE" },
            { "value out of range", { "--param", "Mix=1.5" }, kUsage, "out of range" },
            { "value that is no number", { "--param", "Speed=fast" }, kUsage, "is not a number from 0 to 1" },
            { "unknown speed type step", { "--param", "Speed Type=Hertz Retrig" }, kUsage, "unknown step \"Hertz Retrig\" for \"Speed Type\"" },
            { "unknown loop length step", { "--param", "Loop Length=1/5" }, kUsage, "unknown step \"1/5\" for \"Loop Length\"" },
            { "unknown program name", { "--program", "Rhythm" }, kUsage, "unknown program \"Rhythm\"" },
            { "program number past the end", { "--program", "16" }, kUsage, "no program 16" },
            { "unknown note name", { "--note", "1:H4" }, kUsage, "the note must be" },
            { "malformed note", { "--note", "C4" }, kUsage, "--note wants BEAT:NOTE[:VELOCITY]" },
            { "unsupported bit depth", { "--bits", "16" }, kUsage, "--bits wants 24" },
            { "test signal option with a file", { "{dir}/in.wav", "--sample-rate", "48000" }, kUsage, "cannot be used with an input file" },
            { "missing input file", { "{dir}/missing.wav" }, kFailure, "input file not found" },
            { "input that is no audio", { "{dir}/text.wav" }, kFailure, "not a WAV, AIFF or FLAC file" },
            { "missing plug-in", { "--plugin", "{dir}/missing.so" }, kFailure, "plug-in not found" },
            { "plug-in of no known kind", { "--plugin", "{dir}/text.wav" }, kFailure, "cannot tell the plug-in format" },
            { "library that does not load", { "--plugin", "{dir}/text.so" }, kFailure, "cannot load" },
            { "library that is no plug-in", { "--plugin", "{dir}/library.so" }, kFailure, "exports no VSTPluginMain" },
            { "empty VST3 bundle", { "--plugin", "{dir}/empty.vst3" }, kFailure, "no VST3 plug-in could be loaded" },
            { "LV2 folder without manifest", { "--plugin", "{dir}/empty.lv2" }, kFailure, "is not an LV2 bundle" },
            { "missing state file", { "--load-state", "{dir}/missing.bank" }, kFailure, "state file not found" },
            { "empty state file", { "--load-state", "{dir}/empty.bank" }, kFailure, "is empty" },
            { "state the plug-in refuses", { "--load-state", "{dir}/text.wav" }, kFailure, "did not accept the state" },
            { "missing MIDI file", { "--midi", "{dir}/missing.mid" }, kFailure, "MIDI file not found" },
            { "MIDI file that is none", { "--midi", "{dir}/text.wav" }, kFailure, "is not a standard MIDI file" },
            { "output folder missing", { "-o", "{dir}/no/such/folder/out.wav" }, kFailure, "the folder does not exist" },
            { "plot folder missing", { "--plot", "{dir}/no/such/folder/plot.png" }, kFailure, "the folder does not exist" },
            { "unknown trigger step", { "--param", "Trigger=Sidechain" }, kUsage, "unknown step \"Sidechain\" for \"Trigger\"" },
            { "missing side-chain file", { "--sidechain", "{dir}/missing.wav" }, kFailure, "side-chain file not found" },
            { "side-chain that is no audio", { "--sidechain", "{dir}/text.wav" }, kFailure, "cannot read side-chain file" },
            { "side-chain at another rate", { "{dir}/in.wav", "--sidechain", "{dir}/in48k.wav" }, kFailure, "they must match" },
            { "side-chain of the VST 2 build", { "--sidechain", "{dir}/in.wav" }, kFailure, "has no side-chain input" },
            { "plot of an audio trigger in VST 2", { "--param", "Trigger=Input", "--plot", "{dir}/plot.png" }, kFailure, "needs a side-chain input" },
        };
        // clang-format on
    }

    // A shared library that is certainly no plug-in: the C library this test runs on.
    std::string someSharedLibrary()
    {
        // Linux lists every mapping of this process here. The path is the last field and the only
        // part of a line that holds a slash, so the text from the first slash on is the file's
        // path.
        std::ifstream maps ("/proc/self/maps");

        for (std::string line; std::getline (maps, line);)
        {
            const auto slash = line.find ('/');

            // Stops at the first mapping that mentions libc.
            if (slash != std::string::npos && line.find ("/libc.so") != std::string::npos)
                return line.substr (slash);
        }

        // Empty when no libc mapping is found or the file cannot be read; the test treats that as
        // a failed setup.
        return {};
    }

    // Test names and failure messages show the case's label.
    void PrintTo (const ErrorCase& c, std::ostream* os) { *os << c.label; }

    // Runs once for each ErrorCase that errorCases returns.
    class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};
}

TEST_P (RenderErrors, EndWithAMessageAndAnExitCode)
{
    const auto& c = GetParam();
    const ToolRunner::Folder folder;
    const juce::File dir = folder.dir;

    // The decoy files are written for every case, whether it names them or not, so any case can
    // refer to any of them.
    dir.getChildFile ("text.wav").replaceWithText ("this is not audio\n");
    dir.getChildFile ("text.so").replaceWithText ("this is not a library\n");
    dir.getChildFile ("empty.bank").create();
    dir.getChildFile ("empty.vst3").createDirectory();
    dir.getChildFile ("empty.lv2").createDirectory();
    // A stereo file of 100 silent samples at 44100 Hz. The next file is mono at 48000 Hz, so using
    // one as input and the other as side-chain gives the rate mismatch.
    ToolRunner::writeWav (folder.path ("in.wav"), { std::vector<float> (100, 0.0f), std::vector<float> (100, 0.0f) }, 44100.0);
    ToolRunner::writeWav (folder.path ("in48k.wav"), { std::vector<float> (100, 0.0f) }, 48000.0);

    const auto library = someSharedLibrary();
    // Without a libc path the library case cannot be set up, so the case stops here.
    ASSERT_FALSE (library.empty());
    // library.so is a real, loadable shared object without VSTPluginMain, unlike text.so, which
    // cannot load at all.
    ASSERT_TRUE (juce::File (juce::String (library)).copyFileTo (dir.getChildFile ("library.so")));

    // The case's own words last: a later --plugin or -o wins, and an option missing its
    // value must be the last word.
    std::vector<std::string> args { "-q", "--plugin", ToolRunner::vst2(), "-o", folder.path ("out.wav") };

    // A leading "{dir}" is replaced by the folder's full path: substr (5) drops those five
    // characters, so "{dir}/in.wav" becomes the folder path followed by "/in.wav". Only a leading
    // occurrence is replaced.
    for (auto a : c.arguments)
        args.push_back (a.rfind ("{dir}", 0) == 0 ? dir.getFullPathName().toStdString() + a.substr (5) : a);

    const auto result = ToolRunner::run (args);

    EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
    // Every error line carries the tool's prefix before the case's own text.
    EXPECT_NE (result.output.find ("wobblor-render: error: "), std::string::npos) << result.output;
    EXPECT_NE (result.output.find (c.message), std::string::npos) << "expected \"" << c.message << "\" in:\n" << result.output;
    // out.wav is the default -o target, so its absence shows the tool stopped before writing. For
    // cases that pass their own -o, this check only shows that the default path was not used.
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << "no output after an error";
}

// Names each instance after its label, with spaces and hyphens turned into underscores because
// gtest names allow neither. For example, "side-chain at another rate" becomes
// side_chain_at_another_rate.
INSTANTIATE_TEST_SUITE_P (Cases, RenderErrors, ::testing::ValuesIn (errorCases()),
                          [] (const auto& testInfo)
                          {
                              return juce::String (testInfo.param.label).replaceCharacters (" -", "__").toStdString();
                          });

TEST (RenderHelp, ListsTheOptionsAndSucceeds)
{
    const auto result = ToolRunner::run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);

    // Each option only has to appear somewhere in the help text; the order and wording are not
    // checked.
    for (const char* option :
         { "--input", "--output", "--program", "--param", "--bpm", "--block-size", "--sample-rate", "--note", "--midi",
           "--load-state", "--save-state", "--list-params", "--list-programs", "--plot", "--sidechain" })
        EXPECT_NE (result.output.find (option), std::string::npos) << option;
}
