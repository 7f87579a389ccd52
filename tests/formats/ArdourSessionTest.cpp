// The LV2 build in a host that runs it as Ardour 7.3 does (ArdourLv2Host.h: positions as
// bar and barBeat, only when the transport is discontinuous; bypass through lv2:enabled;
// presets through the state interface; atom buffers as large as the bundle asks), against
// the VST 2 build hosted by JUCE, which is told the transport with every block.
#include "ArdourLv2Host.h"
#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBpm = 120;
constexpr juce::int64 kBeat = 24000;   // samples per beat at 120 bpm and 48 kHz
constexpr juce::int64 kBar = 4 * kBeat;
constexpr float kTolerance = 1.0e-6f;
constexpr int kPatchSetBytes = 72;     // one patch:Set event: a URID property and a float
constexpr int kSettleCycles = 120;     // 1.3 s: a program load settles on the plug-ins' own threads

// A cycle of the session: the transport's sample at its start, and whether it rolls.
struct Cycle
{
    juce::int64 start;
    bool rolling;
};

struct Script
{
    Script& stop (juce::int64 at, int count)
    {
        for (int i = 0; i < count; ++i)
            cycles.push_back ({ at, false });
        return *this;
    }

    Script& roll (juce::int64 from, int count)
    {
        for (int i = 0; i < count; ++i)
            cycles.push_back ({ from + (juce::int64) i * kBlock, true });
        return *this;
    }

    // Rolls on from where the last cycle left the transport.
    Script& rollOn (int count)
    {
        const auto& last = cycles.back();
        return roll (last.rolling ? last.start + kBlock : last.start, count);
    }

    std::vector<Cycle> cycles;
};

// renderTestSignal's two tones at a block's transport position, so that both builds hear
// the same samples.
float testTone (int channel, juce::int64 sample)
{
    const double t = (double) sample / kRate;
    const double frequency = channel == 0 ? 220.0 : 330.0;
    return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t));
}

// The host module stays loaded for the life of the process: sessions' code is in it.
std::unique_ptr<ArdourLv2Session> openArdourSession (bool midiTrack, std::string& error)
{
    static void* module = dlopen (WOBBLOR_ARDOUR_HOST_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " WOBBLOR_ARDOUR_HOST_MODULE;
        return {};
    }

    auto open = reinterpret_cast<OpenArdourLv2Session> (dlsym (module, WOBBLOR_OPEN_ARDOUR_SESSION));
    if (open == nullptr)
    {
        error = "no " WOBBLOR_OPEN_ARDOUR_SESSION " in " WOBBLOR_ARDOUR_HOST_MODULE;
        return {};
    }

    ArdourSessionSettings settings;
    settings.lv2Path = PluginFormatHost::lv2Bundle().getParentDirectory().getFullPathName().toStdString();
    settings.uri = PluginFormatHost::lv2Uri().toStdString();
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    settings.beatsPerMinute = kBpm;
    settings.midiTrack = midiTrack;
    return std::unique_ptr<ArdourLv2Session> (open (settings, error));
}

// What the VST 2 build is told at every block. The shift, when set, moves the song position
// to the one Ardour stated in its last position, rounded to a tick.
struct ReferencePlayHead : public TestPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        auto info = TestPlayHead::getPosition();
        info->setPpqPosition (*info->getPpqPosition() + ppqShift);
        return info;
    }

    double ppqShift = 0.0;
};

double exactQuarters (juce::int64 sample)
{
    return (double) sample / kRate * kBpm / 60.0;   // as TestPlayHead computes it
}

struct Lv2Render
{
    std::vector<float> audio;   // per cycle: both channels' blocks, as renderTestSignal
    std::vector<ArdourCycle> cycles;
};

// Runs the script through the Ardour-like session; `beforeCycle` may set ports. Real time
// paces the cycles as an audio interface would.
Lv2Render renderLv2 (ArdourLv2Session& session, const Script& script, bool realTime = false,
                     const std::function<void (size_t)>& beforeCycle = {})
{
    Lv2Render render;
    std::vector<float> in[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };
    std::vector<float> out[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };
    const float* inputs[2] = { in[0].data(), in[1].data() };
    float* outputs[2] = { out[0].data(), out[1].data() };
    const auto period = std::chrono::microseconds ((juce::int64) (1.0e6 * kBlock / kRate));
    auto due = std::chrono::steady_clock::now();

    for (size_t c = 0; c < script.cycles.size(); ++c)
    {
        const auto& cycle = script.cycles[c];

        if (beforeCycle)
            beforeCycle (c);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlock; ++i)
                in[channel][(size_t) i] = testTone (channel, cycle.start + i);

        render.cycles.push_back (session.runCycle (inputs, outputs, cycle.start, cycle.rolling ? 1.0 : 0.0));

        for (auto& channel : out)
            render.audio.insert (render.audio.end(), channel.begin(), channel.end());

        if (realTime)
            std::this_thread::sleep_until (due += period);
    }

    return render;
}

// The same script through the VST 2 build. With `stated`, the song position follows what
// the LV2 session stated in its positions.
std::vector<float> renderVst2 (juce::AudioPluginInstance& plugin, ReferencePlayHead& head, const Script& script,
                               const std::vector<ArdourCycle>* stated = nullptr)
{
    std::vector<float> audio;

    for (size_t c = 0; c < script.cycles.size(); ++c)
    {
        const auto& cycle = script.cycles[c];

        if (stated != nullptr && (*stated)[c].positionSent && (*stated)[c].position.speed != 0.0f)
            head.ppqShift = (*stated)[c].position.quarters() - exactQuarters (cycle.start);

        head.samplePosition = cycle.start;
        head.playing = cycle.rolling;
        const auto block = renderTestSignal (plugin, head, 1, kBlock);
        audio.insert (audio.end(), block.begin(), block.end());
    }

    return audio;
}

// How many samples later (positive) the first render's pan follows the second's, from the
// gains each applied to the left input: half a second of the first from `firstCycle` on,
// matched anywhere within a bar in the second's stretch of rolling cycles. Of shifts that
// match equally (a whole loop of the wave apart), the smallest; NaN if none matches.
double estimateLag (const std::vector<float>& a, const std::vector<float>& b, const Script& script, size_t firstCycle)
{
    const auto& cycles = script.cycles;
    const auto joined = [&] (size_t c) { return cycles[c].rolling && cycles[c - 1].rolling && cycles[c].start == cycles[c - 1].start + kBlock; };

    if (! cycles[firstCycle].rolling)
        return NAN;

    size_t from = firstCycle, to = firstCycle + 1;
    while (from > 0 && joined (from))
        --from;
    while (to < cycles.size() && joined (to))
        ++to;

    std::vector<double> gainA, gainB;

    for (size_t c = from; c < to; ++c)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const double input = testTone (0, cycles[c].start + i);
            const size_t at = c * 2 * kBlock + (size_t) i;
            const bool usable = std::abs (input) > 0.2;
            gainA.push_back (usable ? a[at] / input : NAN);
            gainB.push_back (usable ? b[at] / input : NAN);
        }
    }

    const auto windowStart = (juce::int64) (firstCycle - from) * kBlock;
    const auto windowEnd = std::min<juce::int64> (windowStart + 24 * kBlock, (juce::int64) gainA.size());

    const auto errorAt = [&] (juce::int64 lag) {
        double sum = 0.0;
        int count = 0;

        for (auto t = std::max (windowStart, lag); t < windowEnd && t - lag < (juce::int64) gainB.size(); ++t)
        {
            const double x = gainA[(size_t) t], y = gainB[(size_t) (t - lag)];
            if (! std::isnan (x) && ! std::isnan (y))
            {
                sum += std::abs (x - y);
                ++count;
            }
        }

        return count > 1000 ? sum / count : 1.0e9;
    };

    // Coarse steps first: a shift a few samples off still matches all but the wave's edges.
    constexpr int step = 8;
    std::vector<std::pair<juce::int64, double>> coarse;
    double best = 1.0e9;

    for (juce::int64 lag = -kBar; lag <= kBar; lag += step)
    {
        coarse.emplace_back (lag, errorAt (lag));
        best = std::min (best, coarse.back().second);
    }

    if (! (best < 0.01))
        return NAN;

    juce::int64 chosen = kBar + 1;
    for (const auto& [lag, error] : coarse)
        if (error <= 2.0 * best + 1.0e-6 && std::abs (lag) < std::abs (chosen))
            chosen = lag;

    juce::int64 bestLag = chosen;
    double bestError = 1.0e9;
    for (auto lag = chosen - step; lag <= chosen + step; ++lag)
    {
        const double error = errorAt (lag);
        if (error < bestError - 1.0e-12)
        {
            bestError = error;
            bestLag = lag;
        }
    }

    return (double) bestLag;
}

// Where the render leaves the reference by more than the tolerance, in the cycles
// [from, to), in words; empty when it never does.
std::string differences (const std::vector<float>& actual, const std::vector<float>& expected, const Script& script,
                         size_t from, size_t to)
{
    if (actual.size() != expected.size() || actual.size() != script.cycles.size() * 2 * kBlock)
        return "renders of different lengths";

    long first = -1, count = 0;
    float largest = 0.0f;

    for (size_t i = from * 2 * kBlock; i < to * 2 * kBlock; ++i)
    {
        const float d = std::abs (actual[i] - expected[i]);
        if (! (d <= kTolerance))
        {
            first = first < 0 ? (long) i : first;
            ++count;
            largest = std::max (largest, d);
        }
    }

    if (first < 0)
        return {};

    const auto cycle = (size_t) first / (2 * kBlock);
    const auto channel = ((size_t) first / kBlock) % 2;
    const auto sample = (size_t) first % kBlock;
    const auto& c = script.cycles[cycle];
    std::ostringstream out;
    out << "first difference in cycle " << cycle << " (transport at sample " << c.start
        << (c.rolling ? ", rolling" : ", stopped") << "), channel " << channel << ", sample " << sample << ": "
        << actual[(size_t) first] << " instead of " << expected[(size_t) first] << "; " << count
        << " samples differ, the largest by " << largest;

    const double lag = estimateLag (actual, expected, script, cycle);
    if (std::isnan (lag))
        out << "; no time shift within a bar makes it match";
    else if (lag == 0.0)
        out << "; its pan is in time, so it is no time shift";
    else
        out << "; its pan runs " << std::abs (lag) << " samples " << (lag > 0 ? "late" : "early");

    return out.str();
}

void appendCycles (Lv2Render& to, const Lv2Render& from)
{
    to.audio.insert (to.audio.end(), from.audio.begin(), from.audio.end());
    to.cycles.insert (to.cycles.end(), from.cycles.begin(), from.cycles.end());
}

class ArdourSession : public ::testing::Test
{
protected:
    // The LV2 build with a program loaded from the bundle's preset, as Ardour's preset menu
    // does, then left to settle for a while, transport stopped at 0, in real time. An
    // auto-panner's usual place is an audio track.
    std::unique_ptr<ArdourLv2Session> openLv2 (const juce::String& program, bool midiTrack = false)
    {
        std::string error;
        auto session = openArdourSession (midiTrack, error);
        EXPECT_NE (session, nullptr) << error;

        if (session != nullptr && program.isNotEmpty())
        {
            const bool loaded = session->loadPreset (program.toStdString(), error);
            EXPECT_TRUE (loaded) << error;
            renderLv2 (*session, Script().stop (0, kSettleCycles), true);
        }

        return session;
    }

    // The VST 2 build with the program chosen from the host's list, through the same
    // stopped cycles.
    std::unique_ptr<juce::AudioPluginInstance> openVst2 (const juce::String& program, ReferencePlayHead& head)
    {
        juce::String error;
        auto plugin = host.create (PluginFormatKind::vst2, kRate, kBlock, error);
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin != nullptr)
        {
            plugin->setCurrentProgram (programIndex (*plugin, program));
            renderVst2 (*plugin, head, Script().stop (0, kSettleCycles));
        }

        return plugin;
    }

    PluginFormatHost host;
};

// Playback from bar 1: one position (rolling, bar 0, barBeat 0) and then none; the synced
// program must play exactly as in the VST 2 build, on an audio track (whose MIDI-less
// buffers leave an atom input that takes MIDI without positions) and on a MIDI track.
class ArdourTrack : public ArdourSession, public ::testing::WithParamInterface<bool> {};

TEST_P (ArdourTrack, PlaybackFromBarOneFollowsTheSongPosition)
{
    ReferencePlayHead head;
    auto lv2 = openLv2 ("Ryhthm", GetParam());
    auto vst2 = openVst2 ("Ryhthm", head);
    ASSERT_TRUE (lv2 != nullptr && vst2 != nullptr);

    Script script;
    script.roll (0, 400);
    const auto actual = renderLv2 (*lv2, script);
    const auto expected = renderVst2 (*vst2, head, script);

    ASSERT_TRUE (actual.cycles[0].positionSent);
    EXPECT_GE (actual.cycles[0].positionPorts, 1) << "no atom input of the plug-in's gets Ardour's positions on this track";
    EXPECT_EQ (actual.cycles[0].position.speed, 1.0f);
    EXPECT_EQ (actual.cycles[0].position.bar, 0);
    EXPECT_EQ (actual.cycles[0].position.barBeat, 0.0f);
    for (size_t c = 1; c < actual.cycles.size(); ++c)
        EXPECT_FALSE (actual.cycles[c].positionSent) << "cycle " << c;

    const auto found = differences (actual.audio, expected, script, 0, script.cycles.size());
    EXPECT_TRUE (found.empty()) << found;
}

INSTANTIATE_TEST_SUITE_P (Tracks, ArdourTrack, ::testing::Values (false, true),
                          [] (const auto& p) { return p.param ? std::string ("MidiTrack") : std::string ("AudioTrack"); });

// An export from bar 3: Ardour stops and locates there (a position at speed 0), runs two
// seconds of pre-roll cycles at speed 0 without further positions, free-wheeling, and then
// rolls (a position at speed 1). What played before must not matter, and the export must
// sound like the VST 2 build's render from bar 3.
TEST_F (ArdourSession, AnExportFromBarThreeIsTheSameWhateverPlayedBefore)
{
    constexpr juce::int64 exportStart = 2 * kBar;
    constexpr int preRollCycles = (int) (2 * kRate + kBlock - 1) / kBlock;
    constexpr int exportCycles = 300;

    ReferencePlayHead head;
    auto vst2 = openVst2 ("Ryhthm", head);
    ASSERT_NE (vst2, nullptr);
    vst2->setNonRealtime (true);
    Script reference;
    reference.roll (exportStart, exportCycles);
    const auto expected = renderVst2 (*vst2, head, reference);

    std::vector<std::vector<float>> exports;

    for (const int earlierCycles : { 37, 211 })
    {
        SCOPED_TRACE ("after " + std::to_string (earlierCycles) + " cycles of playback from bar 1");
        auto lv2 = openLv2 ("Ryhthm");
        ASSERT_NE (lv2, nullptr);
        renderLv2 (*lv2, Script().roll (0, earlierCycles));

        lv2->setFreeWheeling (true);
        Script script;
        script.stop (exportStart, preRollCycles).roll (exportStart, exportCycles);
        const auto render = renderLv2 (*lv2, script);

        const auto& cycles = render.cycles;
        ASSERT_TRUE (cycles[0].positionSent);
        EXPECT_EQ (cycles[0].position.speed, 0.0f);
        EXPECT_EQ (cycles[0].position.frame, exportStart);
        ASSERT_TRUE (cycles[(size_t) preRollCycles].positionSent);
        EXPECT_GE (cycles[(size_t) preRollCycles].positionPorts, 1) << "the export's start reaches no atom input";
        EXPECT_EQ (cycles[(size_t) preRollCycles].position.speed, 1.0f);
        EXPECT_EQ (cycles[(size_t) preRollCycles].position.bar, 2);
        EXPECT_EQ (cycles[(size_t) preRollCycles].position.barBeat, 0.0f);
        int positions = 0;
        for (const auto& c : cycles)
            positions += c.positionSent ? 1 : 0;
        EXPECT_EQ (positions, 2);

        exports.emplace_back (render.audio.begin() + (long) preRollCycles * 2 * kBlock, render.audio.end());
        const auto found = differences (exports.back(), expected, reference, 0, reference.cycles.size());
        EXPECT_TRUE (found.empty()) << "against the VST 2 render from bar 3: " << found;
    }

    ASSERT_EQ (exports.size(), 2u);
    const auto found = differences (exports[1], exports[0], reference, 0, reference.cycles.size());
    EXPECT_TRUE (found.empty()) << "the second export against the first: " << found;
}

// Locates while playing: Ardour stops at the new place (positions at speed 0) and rolls on
// from there (a position at speed 1); a loop jump rolls on at once (a position at speed 1).
// Ardour states the place as bar and barBeat, in 1920 ticks a beat: off the tick grid it
// says a song position up to half a tick (6.25 samples here) from the exact one. So the
// LV2 build must sound exactly like the VST 2 build told the position Ardour stated, and
// like the VST 2 build told the exact one but for that shift.
TEST_F (ArdourSession, LocatesDuringPlaybackFollowTheSongPosition)
{
    constexpr juce::int64 onGrid = 8 * kBar + 2 * kBeat;   // bar 9, beat 3
    constexpr juce::int64 offGrid = 7 * 48000 + 123;      // between two ticks, backwards

    ReferencePlayHead statedHead, exactHead;
    auto lv2 = openLv2 ("Ryhthm");
    auto vst2 = openVst2 ("Ryhthm", statedHead);
    auto vst2Exact = openVst2 ("Ryhthm", exactHead);
    ASSERT_TRUE (lv2 != nullptr && vst2 != nullptr && vst2Exact != nullptr);

    Script script;
    script.roll (0, 150).stop (onGrid, 3).roll (onGrid, 150).stop (offGrid, 3);
    const size_t offGridFrom = script.cycles.size();
    script.roll (offGrid, 150);
    const size_t offGridTo = script.cycles.size();
    script.roll (kBar, 100);

    const auto actual = renderLv2 (*lv2, script);
    const auto stated = renderVst2 (*vst2, statedHead, script, &actual.cycles);
    const auto exact = renderVst2 (*vst2Exact, exactHead, script);

    int positions = 0;
    for (size_t c = 0; c < script.cycles.size(); ++c)
    {
        const auto& cycle = actual.cycles[c];
        if (! cycle.positionSent)
            continue;

        ++positions;
        const double shiftInTicks = (cycle.position.quarters() - exactQuarters (script.cycles[c].start)) * 1920.0;
        EXPECT_LE (std::abs (shiftInTicks), 0.5 + 1.0e-3) << "cycle " << c;
    }
    EXPECT_EQ (positions, 6);   // start, stop and roll twice, loop jump

    const auto found = differences (actual.audio, stated, script, 0, script.cycles.size());
    EXPECT_TRUE (found.empty()) << "against the VST 2 build told Ardour's positions: " << found;

    // Off the grid, against the exact position: the difference is Ardour's rounding.
    const auto& offGridPosition = actual.cycles[offGridFrom].position;
    const double roundingInSamples = (offGridPosition.quarters() - exactQuarters (offGrid)) * (double) kBeat;
    const auto offGridFound = differences (actual.audio, exact, script, offGridFrom, offGridTo);
    RecordProperty ("ArdourRoundingInSamples", std::to_string (roundingInSamples));
    std::cout << "[   INFO   ] off the grid Ardour states the position " << roundingInSamples
              << " samples ahead; against the exact position: " << (offGridFound.empty() ? "no difference" : offGridFound)
              << std::endl;

    const auto beforeOffGrid = differences (actual.audio, exact, script, 0, offGridFrom);
    const auto afterOffGrid = differences (actual.audio, exact, script, offGridTo, script.cycles.size());
    const auto onGridFound = beforeOffGrid + (beforeOffGrid.empty() || afterOffGrid.empty() ? "" : "; after the loop jump, ") + afterOffGrid;
    EXPECT_TRUE (onGridFound.empty()) << "on the grid, where Ardour's positions are exact: " << onGridFound;

    if (! offGridFound.empty())
    {
        const double lag = estimateLag (actual.audio, exact, script, offGridFrom);
        ASSERT_FALSE (std::isnan (lag)) << offGridFound;
        EXPECT_NEAR (lag, -roundingInSamples, 1.0) << offGridFound;
    }
}

// Ardour's bypass sets lv2:enabled to 0 and keeps running the plug-in, positions and all.
// After 100 bypassed cycles, with a locate among them, the synced program must play on as
// in the VST 2 build that was never bypassed. Ryhthm has "Smooth" at 0; with a Smooth time
// the pan glides, and it must not glide from where it was when the bypass began.
class ArdourBypass : public ArdourSession, public ::testing::WithParamInterface<float> {};

TEST_P (ArdourBypass, FollowsTheTransportAndEndsInTime)
{
    constexpr juce::int64 target = 16 * kBar;   // on the grid: no rounding
    constexpr size_t bypassFrom = 100, bypassTo = 200;
    constexpr int smoothIndex = 17;

    ReferencePlayHead head;
    auto lv2 = openLv2 ("Ryhthm");
    auto vst2 = openVst2 ("Ryhthm", head);
    ASSERT_TRUE (lv2 != nullptr && vst2 != nullptr);

    if (const float smooth = GetParam(); smooth > 0.0f)
    {
        lv2->setParameter (PluginFormatHost::lv2Uri().toStdString() + ":p" + std::to_string (smoothIndex), smooth);
        setFromHost (*vst2, PluginFormatKind::vst2, smoothIndex, smooth);
        const auto settle = Script().stop (0, 10);
        renderLv2 (*lv2, settle);
        renderVst2 (*vst2, head, settle);
    }

    Script script;
    script.roll (0, 150).stop (target, 2).roll (target, 48).rollOn (150);
    ASSERT_EQ (script.cycles.size(), 350u);

    const auto actual = renderLv2 (*lv2, script, false, [&] (size_t c) { lv2->setEnabled (c < bypassFrom || c >= bypassTo); });
    const auto expected = renderVst2 (*vst2, head, script);

    EXPECT_TRUE (actual.cycles[150].positionSent && actual.cycles[152].positionSent) << "the locate's positions";

    const auto before = differences (actual.audio, expected, script, 0, bypassFrom);
    EXPECT_TRUE (before.empty()) << "before the bypass: " << before;

    const auto after = differences (actual.audio, expected, script, bypassTo, script.cycles.size());
    EXPECT_TRUE (after.empty()) << "after the bypass: " << after;

    // Where it joins the reference for good, if it does.
    if (! after.empty())
    {
        size_t joins = script.cycles.size();
        while (joins > bypassTo && differences (actual.audio, expected, script, joins - 1, joins).empty())
            --joins;

        if (joins < script.cycles.size())
            std::cout << "[   INFO   ] after the bypass it plays as the reference from cycle " << joins << " ("
                      << (joins - bypassTo) * kBlock << " samples after the end of the bypass)" << std::endl;
    }
}

// Smooth 0, as in the program, and 0.5: a full swing in 12.5 ms.
INSTANTIATE_TEST_SUITE_P (Smooth, ArdourBypass, ::testing::Values (0.0f, 0.5f),
                          [] (const auto& p) { return p.param > 0.0f ? std::string ("Smooth") : std::string ("NoSmooth"); });

// A program loaded through the state interface changes every value, and the plug-in tells
// the host of each with a patch:Set on its atom output. In buffers exactly as large as
// the bundle asks, none may be dropped.
TEST_F (ArdourSession, AProgramLoadReportsEveryChangedValueOnTheOutputPort)
{
    const juce::String from = "Init", to = "Tonal Destruction";
    auto lv2 = openLv2 ({});
    ASSERT_NE (lv2, nullptr);

    for (const auto* symbol : { "in", "out" })
        EXPECT_GE (lv2->minimumSize (symbol), (uint32_t) (kParameters * kPatchSetBytes)) << "rsz:minimumSize of " << symbol;

    const auto before = valuesOfProgram (host, from);
    const auto after = valuesOfProgram (host, to);
    ASSERT_EQ ((int) after.size(), kParameters);
    ASSERT_EQ ((int) before.size(), kParameters);

    std::string error;
    ASSERT_TRUE (lv2->loadPreset (from.toStdString(), error)) << error;
    renderLv2 (*lv2, Script().stop (0, kSettleCycles), true);

    // Cycles in real time while the plug-in's own thread tells of the values; up to three
    // seconds, and half a second more after the last message.
    ASSERT_TRUE (lv2->loadPreset (to.toStdString(), error)) << error;
    Lv2Render heard;
    int quietCycles = 0;
    bool anyHeard = false;

    while (heard.cycles.size() < 300 && (! anyHeard || quietCycles < 50))
    {
        const auto chunk = renderLv2 (*lv2, Script().stop (0, 1), true);
        appendCycles (heard, chunk);
        const bool some = ! chunk.cycles[0].patchSets.empty();
        anyHeard = anyHeard || some;
        quietCycles = some ? 0 : quietCycles + 1;
    }

    const auto prefix = PluginFormatHost::lv2Uri().toStdString() + ":p";
    std::map<int, float> lastValues;
    int messages = 0, unknown = 0, mostInACycle = 0;
    uint32_t mostBytes = 0, capacity = 0;

    for (const auto& cycle : heard.cycles)
    {
        mostInACycle = std::max (mostInACycle, (int) cycle.patchSets.size());
        mostBytes = std::max (mostBytes, cycle.outputBytes);
        capacity = cycle.outputCapacity;

        for (const auto& set : cycle.patchSets)
        {
            ++messages;
            const auto number = set.property.rfind (prefix, 0) == 0 ? set.property.substr (prefix.size()) : std::string();
            const int index = ! number.empty() && number.find_first_not_of ("0123456789") == std::string::npos
                                ? std::stoi (number) : -1;

            if (index >= 0 && index < kParameters)
                lastValues[index] = set.value;
            else
                ++unknown;
        }
    }

    int changed = 0, missing = 0, wrong = 0;
    std::ostringstream firstMissing;

    for (int i = 0; i < kParameters; ++i)
    {
        if (std::abs (before[(size_t) i] - after[(size_t) i]) <= 1.0e-6f)
            continue;

        ++changed;
        const auto found = lastValues.find (i);

        if (found == lastValues.end())
        {
            if (++missing <= 5)
                firstMissing << " " << i;
        }
        else if (! (std::abs (found->second - after[(size_t) i]) <= 1.0e-6f))
        {
            ++wrong;
        }
    }

    std::cout << "[   INFO   ] " << changed << " values changed; " << messages << " patch:Set messages for "
              << lastValues.size() << " parameters in " << heard.cycles.size() << " cycles, at most " << mostInACycle
              << " (" << mostBytes << " of " << capacity << " bytes) in one" << std::endl;

    EXPECT_GT (changed, 0);
    EXPECT_EQ (missing, 0) << "changed values never reported, the first:" << firstMissing.str();
    EXPECT_EQ (wrong, 0) << "values reported other than the program's";
    EXPECT_EQ (unknown, 0) << "patch:Set for properties that are no parameters";
    EXPECT_LE (mostBytes + (uint32_t) kPatchSetBytes, capacity) << "an output sequence was full: messages were dropped";
}
} // namespace
