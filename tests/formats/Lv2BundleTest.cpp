// The LV2 bundle as lilv (the library under most LV2 hosts) and Debian's lilv-utils see
// it: found under its absolute URI, with stereo audio ports, MIDI input, an X11 UI and one
// distinct parameter IRI per parameter. (lv2apply and lv2bench cannot run a JUCE LV2:
// they support no atom ports, and lack features JUCE requires.)
#include "PluginFormatHost.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Runs a lilv-utils tool with LV2_PATH set to the folder that holds only our bundle.
juce::String runLilvTool (const juce::StringArray& arguments, int& exitCode)
{
    juce::StringArray command { "env", "LV2_PATH=" + PluginFormatHost::lv2Bundle().getParentDirectory().getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess process;
    exitCode = -1;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "cannot start " + arguments[0];

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    exitCode = (int) process.getExitCode();
    return output;
}

TEST (Lv2Bundle, Lv2lsFindsTheAbsoluteUri)
{
    int exitCode;
    const auto out = runLilvTool ({ "lv2ls" }, exitCode);
    ASSERT_EQ (exitCode, 0) << out;
    EXPECT_EQ (juce::StringArray::fromLines (out.trim()), juce::StringArray (PluginFormatHost::lv2Uri()));
}

TEST (Lv2Bundle, Lv2infoShowsPortsUiAndPresets)
{
    int exitCode;
    const auto out = runLilvTool ({ "lv2info", PluginFormatHost::lv2Uri() }, exitCode);
    ASSERT_EQ (exitCode, 0) << out;

    EXPECT_TRUE (out.contains ("Name:              Wobblor2")) << out;
    EXPECT_TRUE (out.contains ("Binary:            file://" + PluginFormatHost::lv2Bundle().getChildFile ("libWobblor2.so").getFullPathName()));
    EXPECT_TRUE (out.contains ("http://lv2plug.in/ns/extensions/ui#X11UI")) << "no X11 UI declared";

    for (auto* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" })
        EXPECT_TRUE (out.contains (juce::String ("Symbol:      ") + symbol)) << symbol;

    EXPECT_TRUE (out.contains ("Symbol:      in")) << "no event input port";
    EXPECT_TRUE (PluginFormatHost::lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString().contains ("atom:supports\n\t\t\tmidi:MidiEvent"))
        << "the event input takes no MIDI";
    EXPECT_TRUE (out.contains ("Left to Right Shy") && out.contains ("Init")) << "presets missing";

    // LV2 versions have a minor and a micro part only: 2.3.1 is declared as 3 and 1.
    const auto dsp = PluginFormatHost::lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("lv2:minorVersion 3 ;") && dsp.contains ("lv2:microVersion 1 ;"));

    // The maintainer has a name and a home page; an empty "foaf:mbox <>" would make hosts
    // show the bundle's own file as the author's e-mail.
    EXPECT_TRUE (dsp.contains ("foaf:name \"Quillmark\"")) << dsp;
    EXPECT_FALSE (dsp.contains ("foaf:mbox")) << dsp;
}

// lilv-utils list ports but not parameters: read them from the bundle's Turtle files.
// JUCE writes each one as "<prefixed IRI>\n\ta lv2:Parameter ;\n\trdfs:label \"name\" ;".
TEST (Lv2Bundle, EveryParameterHasItsOwnIri)
{
    std::map<juce::String, juce::String> prefixes;
    std::set<juce::String> iris;
    juce::StringArray labels;

    for (const auto& file : PluginFormatHost::lv2Bundle().findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        const auto lines = juce::StringArray::fromLines (file.loadFileAsString());

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();

            if (line.startsWith ("@prefix"))
            {
                auto tokens = juce::StringArray::fromTokens (line, " \t", "");
                tokens.removeEmptyStrings();
                if (tokens.size() >= 3)
                    prefixes[tokens[1].trimCharactersAtEnd (":")] = tokens[2].removeCharacters ("<>");
            }

            if (line == "a lv2:Parameter ;" && i > 0)
            {
                const auto subject = lines[i - 1].trim();
                const auto prefix = subject.upToFirstOccurrenceOf (":", false, false);
                const auto iri = subject.startsWith ("<") ? subject.removeCharacters ("<>")
                                                          : prefixes[prefix] + subject.fromFirstOccurrenceOf (":", false, false);
                EXPECT_TRUE (iris.insert (iri).second) << "IRI " << iri << " declared twice";
                labels.add (lines[i + 1].fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
            }
        }
    }

    EXPECT_EQ (iris.size(), 1224u);
    EXPECT_EQ (iris.count (PluginFormatHost::lv2Uri() + ":p0"), 1u);
    EXPECT_EQ (iris.count (PluginFormatHost::lv2Uri() + ":p1223"), 1u);
    ASSERT_EQ (labels.size(), 1224);
    EXPECT_EQ (labels[0], "Loop Length");
    EXPECT_EQ (labels[1223], "Wave10.40 Type");
}
} // namespace
