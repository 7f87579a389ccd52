// The built VST 2, VST3 and LV2 plug-ins, loaded through JUCE's hosting classes: each must
// show the same identity, parameters and programs, keep its state through a save and
// restore, and sound exactly like the VST 2 build for the same setting.
#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>

namespace
{

// The names every host must show, by index.
juce::StringArray expectedParameterNames()
{
    juce::StringArray names;
    const char* general[24] = { "Loop Length",    "Used Wave",    "Visible Wave", nullptr,     "Speed Type",
                                "Speed",          "Phase",        "Trigger",      "Midi In",   "Midi In Channel",
                                "Midi In Octave", "Midi In Note", "Detect",       "Threshold", "Oscilloscope Zoom",
                                "Hold",           "Mix",          "Smooth",       "Low Keep" };

    for (auto* n : general)
        names.add (n != nullptr ? n : "X (Reserved)");

    for (int firstSlot : { 1, 21 })
        for (int w = 1; w <= 10; ++w)
            for (int p = firstSlot; p < firstSlot + 20; ++p)
                for (auto* field : { "X", "Y", "Type" })
                    names.add ("Wave" + juce::String (w) + "." + juce::String (p) + " " + field);

    return names;
}

class Formats : public FormatFixture {};

TEST_P (Formats, Identity)
{
    juce::String error;
    const auto d = host.describe (GetParam(), error);
    ASSERT_TRUE (error.isEmpty()) << error;

    EXPECT_EQ (d.manufacturerName, "Quillmark");

    if (GetParam() == PluginFormatKind::vst2)
    {
        // JUCE's VST host names a plug-in after its file on Linux; the effect name is the
        // descriptive name. It prints the vendor version 0x020301 in four parts.
        EXPECT_EQ (d.descriptiveName, "Wobblor2");
        EXPECT_EQ (d.version, "2.3.1.0");
    }
    else
    {
        EXPECT_EQ (d.name, "Wobblor2");
    }

    // LV2 has only a minor and micro version (the bundle declares 3 and 1); JUCE's LV2 host
    // reports none.
    if (GetParam() == PluginFormatKind::vst3)
    {
        EXPECT_EQ (d.version, "2.3.1");
    }
    EXPECT_FALSE (d.isInstrument);
    // JUCE's LV2 host counts the side-chain's ports among the inputs; the others see the
    // main pair, the side-chain being off until a host turns it on (VST 2 has none).
    EXPECT_EQ (d.numInputChannels, GetParam() == PluginFormatKind::lv2 ? 4 : 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    if (GetParam() == PluginFormatKind::vst2)
    {
        EXPECT_EQ (d.uniqueId, 0x4b5a5631) << "'KZV1'";
    }
    if (GetParam() == PluginFormatKind::lv2)
    {
        EXPECT_EQ (d.fileOrIdentifier, PluginFormatHost::lv2Uri());
    }

    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Wobblor2");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_P (Formats, ParameterCountNamesAndIds)
{
    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr);

    const auto expected = expectedParameterNames();
    const auto own = ownParameters (*plugin, GetParam());
    const auto all = plugin->getParameters();
    ASSERT_EQ ((int) own.size(), kParameters) << "IDs seen: " << idOf (all.getFirst()) << " ... " << idOf (all.getLast());

    for (int i = 0; i < kParameters; ++i)
    {
        EXPECT_EQ (own[(size_t) i]->getName (100), expected[i]) << "parameter " << i;
        EXPECT_TRUE (own[(size_t) i]->isAutomatable()) << "parameter " << i;

        // VST 2 and VST3 hosts list them in index order.
        if (GetParam() != PluginFormatKind::lv2)
        {
            EXPECT_EQ (own[(size_t) i]->getParameterIndex(), i);
        }
    }

    // Every ID the host sees is distinct, the format's own additions included. The IDs
    // are the ones hosts store automation under: fixed forever.
    std::set<juce::String> ids;

    for (auto* p : all)
        EXPECT_TRUE (ids.insert (idOf (p)).second) << "ID " << idOf (p) << " seen twice";

    RecordProperty ("parametersSeenByHost", all.size());
    EXPECT_EQ (idOf (own[0]), GetParam() == PluginFormatKind::lv2 ? "des:" + PluginFormatHost::lv2Uri() + ":p0" : "0");
    EXPECT_EQ (idOf (own[1223]), GetParam() == PluginFormatKind::lv2 ? "des:" + PluginFormatHost::lv2Uri() + ":p1223" : "1223");
}

TEST_P (Formats, ProgramNames)
{
    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), kPrograms);

    std::set<juce::String> names;

    for (int p = 0; p < kPrograms; ++p)
        names.insert (plugin->getProgramName (p));

    EXPECT_EQ (names, std::set<juce::String> (std::begin (kProgramNames), std::end (kProgramNames)));

    if (GetParam() != PluginFormatKind::lv2)
        for (int p = 0; p < kPrograms; ++p)
        {
            EXPECT_EQ (plugin->getProgramName (p), kProgramNames[p]) << "program " << p;
        }
}

// A project saved and loaded again: the state of an edited program comes back exactly.
// The host selects the program itself first, as VST 2 hosts do.
TEST_P (Formats, StateSurvivesSaveAndRestore)
{
    const auto kind = GetParam();
    auto a = load (kind);
    ASSERT_NE (a, nullptr);
    const int program = programIndex (*a, "Fast to Slow");
    a->setCurrentProgram (program);
    TestPlayHead head;
    renderTestSignal (*a, head, 2, 512);

    setFromHost (*a, kind, 16, 0.3f);     // "Mix"
    setFromHost (*a, kind, 5, 0.77f);     // "Speed"
    setFromHost (*a, kind, 25, 0.125f);   // "Wave1.1 Y"
    setFromHost (*a, kind, 6, 0.375f);    // "Phase"
    setFromHost (*a, kind, 17, 0.625f);   // "Smooth"
    renderTestSignal (*a, head, 2, 512);
    const auto saved = stateOf (*a);
    ASSERT_GT (saved.getSize(), 0u);

    auto b = load (kind);
    ASSERT_NE (b, nullptr);
    b->setCurrentProgram (program);
    TestPlayHead headB;
    renderTestSignal (*b, headB, 2, 512);
    ASSERT_FALSE (stateOf (*b) == saved) << "the edits did not reach the state";

    b->setStateInformation (saved.getData(), (int) saved.getSize());
    renderTestSignal (*b, headB, 2, 512);
    EXPECT_TRUE (stateOf (*b) == saved) << "the restored instance holds another state";

    // What the host reads (JUCE's LV2 host hears of restored values only later).
    if (kind != PluginFormatKind::lv2)
    {
        const auto restored = ownParameters (*b, kind);
        EXPECT_EQ (restored[6]->getValue(), 0.375f) << "Phase";
        EXPECT_EQ (restored[17]->getValue(), 0.625f) << "Smooth";
    }
}

// Hosts show the editor's texts: VST3 for any value, VST 2 for the current one, LV2 for
// the named steps (as choices); VST3 and LV2 read typed text back.
TEST_P (Formats, HostsShowTheEditorsTexts)
{
    const auto kind = GetParam();
    auto plugin = load (kind);
    ASSERT_NE (plugin, nullptr);
    const auto own = ownParameters (*plugin, kind);

    const struct
    {
        int index;
        float value;
        const char* text;
        bool named;   // a named step, which LV2 lists
    } cases[] = {
        { 0, 10.0f / 18.0f, "1 Bar (4/4)", true },
        { 1, 0.2f, "Wave 3", true },
        { 4, 3.0f / 7.0f, "Hertz Synced", true },
        { 11, 1.0f, "B", true },
        { 26, 1.0f, "Sharp", true },   // "Wave1.1 Type"
        { 5, 0.0f, "0.020Hz", false },
        { 6, 0.25f, "90\xc2\xb0", false },
        { 16, 0.5f, "50%", false },
        { 17, 0.0f, "Off", false },
        { 17, 0.5f, "12.5ms", false },
        { 25, 0.75f, "50L", false },   // "Wave1.1 Y"
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (c.text));
        auto* parameter = own[(size_t) c.index];

        if (kind == PluginFormatKind::vst2)
        {
            setFromHost (*plugin, kind, c.index, c.value);
            EXPECT_EQ (parameter->getCurrentValueAsText(), text) << c.index;
            continue;
        }

        if (kind == PluginFormatKind::lv2 && ! c.named)
            continue;

        EXPECT_EQ (parameter->getText (c.value, 64), text) << c.index;
        EXPECT_EQ (parameter->getValueForText (text), c.value) << c.index;
    }

    // A reserved slot stays a plain number.
    if (kind == PluginFormatKind::vst3)
    {
        EXPECT_EQ (own[3]->getText (0.333f, 64), "0.33");
    }
}

// A project saved with an edited program current reopens on that program with its edits,
// sounds exactly as it did, and the host shows its values. VST3 and LV2 hosts never
// restore the program themselves, so their state carries its index after the bank; a
// VST 2 host keeps the number itself and gets the bare bank.
TEST_P (Formats, RestoredInstanceReopensOnTheSavedProgram)
{
    const auto kind = GetParam();
    if (kind == PluginFormatKind::vst2)
        GTEST_SKIP() << "a VST 2 host restores the program number itself";

    auto a = load (kind);
    ASSERT_NE (a, nullptr);
    const int program = programIndex (*a, kProgramNames[6]);
    a->setCurrentProgram (program);
    TestPlayHead head;
    renderTestSignal (*a, head, 2, 512);
    setFromHost (*a, kind, 16, 0.3f);     // "Mix"
    setFromHost (*a, kind, 25, 0.125f);   // "Wave1.1 Y"
    // The program load holds host changes of every parameter for 1.2 s; then the edits
    // play, long enough for the Mix glide to end (a restored instance starts at its value).
    juce::Thread::sleep (1300);
    renderTestSignal (*a, head, 60, 512);
    const auto saved = stateOf (*a);

    auto expected = valuesOfProgram (host, kProgramNames[6]);
    ASSERT_EQ ((int) expected.size(), kParameters);
    expected[16] = 0.3f;
    expected[25] = 0.125f;

    // A new instance that starts on another program, as a new project's instance does.
    auto b = load (kind);
    ASSERT_NE (b, nullptr);
    HostEars ears;
    b->addListener (&ears);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    letTheHostCatchUp (*b, kind, expected);
    b->removeListener (&ears);

    EXPECT_TRUE (stateOf (*b) == saved) << "the restored instance holds another program or other values";
    const int stale = firstStaleValue (hostValues (*b, kind), expected);
    EXPECT_EQ (stale, -1) << "the host shows a stale value of parameter " << stale;
    EXPECT_EQ (ears.gestures.load(), 0) << "a restore is no automation";
    // JUCE's LV2 host keeps its own program number; the state above tells the program.
    if (kind == PluginFormatKind::vst3)
    {
        EXPECT_EQ (b->getCurrentProgram(), program);
    }

    TestPlayHead h1, h2;
    EXPECT_EQ (renderSettled (*a, h1, 8, 512), renderSettled (*b, h2, 8, 512)) << "the restored instance sounds different";
}

// JUCE's hosts keep the plug-in's chunk inside a state of their own: VST3 as the base64
// component state in an XML element (the chunk, then JUCE's private data and its size and
// tag), LV2 as JUCE's base64 of the chunk in a Turtle string. Returns the host's state
// with the chunk replaced by edit (chunk), or nothing when the layout is not found.
using ChunkEdit = std::function<juce::MemoryBlock (const juce::MemoryBlock&)>;

juce::MemoryBlock withEditedChunk (const juce::MemoryBlock& hostState, PluginFormatKind kind, const ChunkEdit& edit)
{
    if (kind == PluginFormatKind::vst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};

        juce::MemoryBlock whole;
        whole.fromBase64Encoding (component->getAllSubText());
        const size_t tag = std::strlen ("JUCEPrivateData");
        uint64_t privateSize = 0;
        if (whole.getSize() < tag + 16)
            return {};
        std::memcpy (&privateSize, static_cast<const char*> (whole.getData()) + whole.getSize() - tag - 8, 8);
        const size_t chunkSize = whole.getSize() - tag - 16 - (size_t) privateSize;

        auto rebuilt = edit (juce::MemoryBlock (whole.getData(), chunkSize));
        rebuilt.append (static_cast<const char*> (whole.getData()) + chunkSize, whole.getSize() - chunkSize);
        component->deleteAllTextElements();
        component->addTextElement (rebuilt.toBase64Encoding());

        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
        return out;
    }

    // JUCE's base64 starts with the byte count and a dot; the chunk is the only such string.
    const auto text = hostState.toString();
    const int open = text.indexOf ("StateString>");
    const int first = open < 0 ? -1 : text.indexOfChar (open, '"') + 1;
    const int last = first <= 0 ? -1 : text.indexOfChar (first, '"');
    if (last < 0)
        return {};

    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding (text.substring (first, last)))
        return {};

    const auto edited = text.substring (0, first) + edit (chunk).toBase64Encoding() + text.substring (last);
    return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
}

// The plug-in's chunk inside a host's state.
juce::MemoryBlock chunkIn (const juce::MemoryBlock& hostState, PluginFormatKind kind)
{
    juce::MemoryBlock chunk;
    withEditedChunk (hostState, kind, [&chunk] (const juce::MemoryBlock& c) { return chunk = c; });
    return chunk;
}

// A state without the program, or with a damaged one, still loads its bank and keeps the
// instance on its program; it never crashes.
TEST_P (Formats, StateWithoutAValidProgramLoadsTheBank)
{
    const auto kind = GetParam();
    if (kind == PluginFormatKind::vst2)
        GTEST_SKIP() << "the VST 2 chunk is the bare bank";

    auto a = load (kind);
    ASSERT_NE (a, nullptr);
    a->setCurrentProgram (programIndex (*a, kProgramNames[6]));
    setFromHost (*a, kind, 16, 0.3f);
    const auto saved = stateOf (*a);

    const auto savedChunk = chunkIn (saved, kind);
    ASSERT_GT (savedChunk.getSize(), 8u) << "no chunk found in the host's state";
    const size_t bankSize = savedChunk.getSize() - 8;
    ASSERT_EQ (std::memcmp (static_cast<const char*> (savedChunk.getData()) + bankSize, "WbPg", 4), 0);

    auto bankThen = [&] (std::initializer_list<uint8_t> trailer)
    {
        return [&, trailer] (const juce::MemoryBlock&)
        {
            juce::MemoryBlock c (savedChunk.getData(), bankSize);
            for (auto byte : trailer)
                c.append (&byte, 1);
            return c;
        };
    };

    const std::pair<const char*, ChunkEdit> cases[] = {
        { "no trailer (an older state)", bankThen ({}) },
        { "cut short", bankThen ({ 'W', 'b', 'P', 'g', 6, 0 }) },
        { "program 16", bankThen ({ 'W', 'b', 'P', 'g', 16, 0, 0, 0 }) },
        { "program -1", bankThen ({ 'W', 'b', 'P', 'g', 0xff, 0xff, 0xff, 0xff }) },
        { "another tag", bankThen ({ 'W', 'b', 'P', 'h', 6, 0, 0, 0 }) },
    };

    for (const auto& [name, edit] : cases)
    {
        auto b = load (kind);
        ASSERT_NE (b, nullptr);
        b->setCurrentProgram (2);
        const auto before = chunkIn (stateOf (*b), kind);
        ASSERT_EQ (before.getSize(), savedChunk.getSize()) << name;

        const auto state = withEditedChunk (saved, kind, edit);
        ASSERT_GT (state.getSize(), 0u) << name;
        b->setStateInformation (state.getData(), (int) state.getSize());

        const auto chunk = chunkIn (stateOf (*b), kind);
        ASSERT_EQ (chunk.getSize(), savedChunk.getSize()) << name;

        // The saved bank, and the trailer still names the program the instance was on.
        juce::MemoryBlock expected (savedChunk.getData(), bankSize);
        expected.append (static_cast<const char*> (before.getData()) + bankSize, 8);
        EXPECT_TRUE (chunk == expected) << name << ": the bank did not load as saved";
    }
}

// After a program change the host shows the new program's values, told in one notice and
// never as gestures, which a host would record as automation.
TEST_P (Formats, HostSeesTheValuesOfALoadedProgram)
{
    const auto kind = GetParam();
    const auto expected = valuesOfProgram (host, "Fast to Slow");
    ASSERT_EQ ((int) expected.size(), kParameters);

    auto plugin = load (kind);
    ASSERT_NE (plugin, nullptr);
    ASSERT_GE (firstStaleValue (hostValues (*plugin, kind), expected), 0) << "program 0 shows the same values";

    HostEars ears;
    plugin->addListener (&ears);
    plugin->setCurrentProgram (programIndex (*plugin, "Fast to Slow"));
    letTheHostCatchUp (*plugin, kind, expected);
    plugin->removeListener (&ears);

    const int stale = firstStaleValue (hostValues (*plugin, kind), expected);
    EXPECT_EQ (stale, -1) << "the host shows a stale value of parameter " << stale;
    EXPECT_NEAR (hostValues (*plugin, kind)[5], 0.155f, 1e-5f) << "\"Speed\" of \"Fast to Slow\"";
    EXPECT_EQ (ears.gestures.load(), 0);
}

// Program chunks exist in VST 2 only. VST3 has no per-program state (JUCE's host returns
// nothing), and JUCE's LV2 host answers with the whole state.
TEST_P (Formats, ProgramChunk)
{
    auto a = load (GetParam());
    ASSERT_NE (a, nullptr);
    juce::MemoryBlock chunk;
    a->getCurrentProgramStateInformation (chunk);

    switch (GetParam())
    {
        case PluginFormatKind::vst3:
            EXPECT_EQ (chunk.getSize(), 0u) << "VST3 cannot express a program chunk";
            return;

        case PluginFormatKind::lv2:
        {
            juce::MemoryBlock whole;
            a->getStateInformation (whole);
            EXPECT_TRUE (chunk == whole) << "LV2 has no program chunk; the whole state stands in";
            return;
        }

        case PluginFormatKind::vst2:
            break;
    }

    // VST 2: the chunk of program 4 loaded into program 0 of another instance.
    a->setCurrentProgram (4);
    a->getCurrentProgramStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 4924u);

    auto b = load (GetParam());
    ASSERT_NE (b, nullptr);
    b->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (b->getCurrentProgram(), 0);
    EXPECT_EQ (b->getProgramName (0), "Fast to Slow");

    TestPlayHead h1, h2;
    EXPECT_EQ (renderSettled (*a, h1, 8, 512), renderSettled (*b, h2, 8, 512));
}

INSTANTIATE_TEST_SUITE_P (AllFormats, Formats,
                          ::testing::Values (PluginFormatKind::vst2, PluginFormatKind::vst3, PluginFormatKind::lv2),
                          [] (const auto& info) { return std::string (PluginFormatHost::nameOf (info.param)); });

// The VST3 and LV2 builds must sound exactly like the VST 2 build: same programs, same
// signal, same transport, odd block sizes included.
struct SoundCase { PluginFormatKind kind; const char* program; int blockSize; double bpm; };

class SameSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P (SameSound, AsVst2)
{
    const auto c = GetParam();
    PluginFormatHost host;
    juce::String error;

    auto reference = host.create (PluginFormatKind::vst2, 48000.0, c.blockSize, error);
    ASSERT_NE (reference, nullptr) << error;
    auto other = host.create (c.kind, 48000.0, c.blockSize, error);
    ASSERT_NE (other, nullptr) << error;

    for (auto* plugin : { reference.get(), other.get() })
    {
        const int index = programIndex (*plugin, c.program);
        ASSERT_GE (index, 0);
        plugin->setCurrentProgram (index);
    }

    // Settled tables in both (hosts may also run extra empty blocks, as JUCE's LV2 host
    // does), then one second from the song's start.
    TestPlayHead h1, h2;
    h1.bpm = h2.bpm = c.bpm;
    const auto expected = renderSettled (*reference, h1, 48000 / c.blockSize, c.blockSize);
    const auto actual = renderSettled (*other, h2, 48000 / c.blockSize, c.blockSize);

    ASSERT_EQ (actual.size(), expected.size());
    size_t firstDifference = expected.size();
    float largest = 0.0f;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const float d = std::abs (actual[i] - expected[i]);
        if (d > 0.0f && firstDifference == expected.size())
            firstDifference = i;
        largest = std::max (largest, d);
    }

    EXPECT_EQ (firstDifference, expected.size()) << "largest difference " << largest;

    float level = 0.0f;
    for (float s : expected)
        level = std::max (level, std::abs (s));
    EXPECT_GT (level, 0.1f) << "the reference is silent";
}

INSTANTIATE_TEST_SUITE_P (Programs, SameSound,
                          ::testing::Values (SoundCase { PluginFormatKind::vst3, "Left to Right", 512, 120.0 },
                                             SoundCase { PluginFormatKind::vst3, "Fast to Slow", 480, 97.0 },
                                             SoundCase { PluginFormatKind::vst3, "Ryhthm", 1000, 140.0 },
                                             SoundCase { PluginFormatKind::lv2, "Left to Right", 512, 120.0 },
                                             SoundCase { PluginFormatKind::lv2, "Fast to Slow", 480, 97.0 },
                                             SoundCase { PluginFormatKind::lv2, "Ryhthm", 1000, 140.0 }),
                          [] (const auto& info)
                          {
                              return std::string (PluginFormatHost::nameOf (info.param.kind)) + "_"
                                   + juce::String (info.param.program).removeCharacters (" ").toStdString() + "_"
                                   + std::to_string (info.param.blockSize);
                          });
} // namespace
