// The built VST 2, VST3 and LV2 plug-ins, loaded through JUCE's hosting classes: each must
// show the same identity, parameters and programs, keep its state through a save and
// restore, and sound exactly like the VST 2 build for the same setting.
#include "PluginFormatHost.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr int kParameters = 1224;
constexpr int kPrograms = 16;

const char* const kProgramNames[kPrograms] = {
    "Left to Right", "Left to Right 2", "Hard Left", "Ryhthm", "Fast to Slow", "Swoosh",
    "Left to Right Shy", "Slow Walker", "Opponents", "I am Right", "Tonal Destruction",
    "Tonal Destruction 2", "Tonal Destruction 3", "Saw Destruction", "Shrill", "Init"
};

// The names every host must show, by index.
juce::StringArray expectedParameterNames()
{
    juce::StringArray names;
    const char* general[24] = { "Loop Length", "Used Wave", "Visible Wave", nullptr, "Speed Type", "Speed",
                                nullptr, nullptr, "Midi In", "Midi In Channel", "Midi In Octave", "Midi In Note",
                                nullptr, nullptr, "Oscilloscope Zoom", nullptr, "Mix" };

    for (auto* n : general)
        names.add (n != nullptr ? n : "X (Reserved)");

    for (int firstSlot : { 1, 21 })
        for (int w = 1; w <= 10; ++w)
            for (int p = firstSlot; p < firstSlot + 20; ++p)
                for (auto* field : { "X", "Y", "Type" })
                    names.add ("Wave" + juce::String (w) + "." + juce::String (p) + " " + field);

    return names;
}

juce::String idOf (juce::AudioProcessorParameter* p)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        return hosted->getParameterID();

    return {};
}

// The plug-in's index behind a parameter ID the host shows, or -1 for the parameters a
// format adds (VST3: bypass, program and MIDI-controller stand-ins; JUCE's LV2 host: the
// "enabled" and "free wheeling" ports). VST 2 and VST3 IDs are the indices; JUCE's LV2
// host prefixes the parameter IRI, which ends in "p" and the index.
int indexOfId (const juce::String& id, PluginFormatKind kind)
{
    auto number = id;

    if (kind == PluginFormatKind::lv2)
    {
        const auto prefix = "des:" + PluginFormatHost::lv2Uri() + ":p";
        if (! id.startsWith (prefix))
            return -1;
        number = id.substring (prefix.length());
    }

    if (number.isEmpty() || ! number.containsOnly ("0123456789") || number.length() > 6)
        return -1;

    const int index = number.getIntValue();
    return index < kParameters ? index : -1;
}

// The plug-in's own parameters by their index. (JUCE's LV2 host lists them in the order
// of their IRIs: p0, p1, p10, p100, ...)
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin, PluginFormatKind kind)
{
    std::vector<juce::AudioProcessorParameter*> own ((size_t) kParameters, nullptr);
    int found = 0;

    for (auto* p : plugin.getParameters())
    {
        const int index = indexOfId (idOf (p), kind);

        if (index >= 0 && own[(size_t) index] == nullptr)
        {
            own[(size_t) index] = p;
            ++found;
        }
    }

    if (found < kParameters)
        own.clear();

    return own;
}

class Formats : public ::testing::TestWithParam<PluginFormatKind>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (PluginFormatKind kind, double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto plugin = host.create (kind, rate, block, error);
        EXPECT_NE (plugin, nullptr) << PluginFormatHost::nameOf (kind) << ": " << error;
        return plugin;
    }

    PluginFormatHost host;
};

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
        EXPECT_EQ (d.version, "2.3.1");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    if (GetParam() == PluginFormatKind::vst2)
        EXPECT_EQ (d.uniqueId, 0x4b5a5631) << "'KZV1'";
    if (GetParam() == PluginFormatKind::lv2)
        EXPECT_EQ (d.fileOrIdentifier, PluginFormatHost::lv2Uri());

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
            EXPECT_EQ (own[(size_t) i]->getParameterIndex(), i);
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
            EXPECT_EQ (plugin->getProgramName (p), kProgramNames[p]) << "program " << p;
}

// Index of the program called `name`, as this host lists them.
int programIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int p = 0; p < plugin.getNumPrograms(); ++p)
        if (plugin.getProgramName (p) == name)
            return p;

    return -1;
}

// Sets a value through the host's parameter object, as automation or a host UI does.
void setFromHost (juce::AudioPluginInstance& plugin, PluginFormatKind kind, int index, float value)
{
    const auto own = ownParameters (plugin, kind);
    ASSERT_EQ ((int) own.size(), kParameters);
    auto* p = own[(size_t) index];
    p->beginChangeGesture();
    p->setValueNotifyingHost (value);
    p->endChangeGesture();
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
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
}

// A project saved with an edited program current reopens on that program with its edits.
// VST3 and LV2 hosts never restore the program themselves, so their state carries its
// index after the bank; a VST 2 host keeps the number itself and gets the bare bank.
TEST_P (Formats, RestoredInstanceReopensOnTheSavedProgram)
{
    const auto kind = GetParam();
    if (kind == PluginFormatKind::vst2)
        GTEST_SKIP() << "a VST 2 host restores the program number itself";

    auto a = load (kind);
    ASSERT_NE (a, nullptr);
    const int program = programIndex (*a, "Fast to Slow");
    a->setCurrentProgram (program);
    TestPlayHead head;
    renderTestSignal (*a, head, 2, 512);
    setFromHost (*a, kind, 16, 0.3f);     // "Mix"
    setFromHost (*a, kind, 25, 0.125f);   // "Wave1.1 Y"
    renderTestSignal (*a, head, 2, 512);
    const auto saved = stateOf (*a);

    // A new instance that starts on another program, as a new project's instance does.
    auto b = load (kind);
    ASSERT_NE (b, nullptr);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    TestPlayHead headB;
    renderTestSignal (*b, headB, 2, 512);

    EXPECT_TRUE (stateOf (*b) == saved) << "the restored instance holds another program or other values";
    // JUCE's LV2 host keeps its own program number; the state above tells the program.
    if (kind == PluginFormatKind::vst3)
        EXPECT_EQ (b->getCurrentProgram(), program);
}

// Known gap, kept visible: after a program change the VST3 and LV2 hosts keep showing
// the old parameter values, because loading a program does not tell the host to re-read
// them (VST 2 hosts read them from the plug-in each time). Enable once it does.
TEST_P (Formats, DISABLED_HostSeesTheValuesOfALoadedProgram)
{
    const auto kind = GetParam();
    auto plugin = load (kind);
    ASSERT_NE (plugin, nullptr);
    plugin->setCurrentProgram (programIndex (*plugin, "Fast to Slow"));
    TestPlayHead head;
    renderTestSignal (*plugin, head, 2, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto own = ownParameters (*plugin, kind);
    ASSERT_EQ ((int) own.size(), kParameters);
    EXPECT_NEAR (own[5]->getValue(), 0.155f, 1e-5f) << "\"Speed\" of \"Fast to Slow\"";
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
