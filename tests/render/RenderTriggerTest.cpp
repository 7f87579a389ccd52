// wobblor-render with the audio trigger: a drum loop restarts the wave on the samples of
// its hits, in the input or in the side-chain, in every build; the output lines up with
// the input (the lookahead's latency taken off) and the plot marks every hit.

#include "ToolRunner.h"
#include "engine/dsp/TriggerDetector.h"
#include "support/DrumLoop.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr float kThreshold = 0.6f;   // -24 dB
constexpr int kLatency = 240;        // 5 ms at 48 kHz

// The hits Wobblor2's detector finds in the loop with the rendered setting.
std::vector<int> detectedHits (const std::vector<float>& signal)
{
    wobblor::TriggerDetector detector;
    detector.prepare (kRate);
    detector.setBand (wobblor::TriggerDetector::kFullRange);
    detector.setThreshold (kThreshold);
    detector.setHold (std::log (5.0f) / std::log (100.0f));   // 50 ms
    std::vector<int> hits (64);
    hits.resize ((size_t) detector.process (signal.data(), signal.data(), (int) signal.size(), hits.data(), 64));
    return hits;
}

// The left gain, out / in, where the input is far enough from zero to tell.
std::vector<double> leftGain (const std::vector<float>& in, const std::vector<float>& out)
{
    std::vector<double> gain (in.size(), std::nan (""));

    for (size_t i = 0; i < in.size() && i < out.size(); ++i)
        if (std::abs (in[i]) > 1.0e-3f)
            gain[i] = (double) out[i] / (double) in[i];

    return gain;
}

// The hit marks under the pan panel: runs of their red along one row.
int hitMarks (const juce::Image& plot)
{
    int marks = 0;
    bool inMark = false;

    for (int x = 0; x < plot.getWidth(); ++x)
    {
        const auto c = plot.getPixelAt (x, 453);
        const bool red = c.getRed() > 180 && c.getGreen() < 110 && c.getBlue() < 110;
        marks += red && ! inMark ? 1 : 0;
        inMark = red;
    }

    return marks;
}

struct TriggerCase
{
    const char* label;
    std::string plugin;
    bool sideChain;   // the loop on the side-chain, a constant on the input
    bool plot;        // the VST 2 build has no side-chain for the plot's instance
};
}   // namespace

TEST (RenderTrigger, DrumHitsRestartTheWaveOnTheirSamplesInEveryBuild)
{
    const ToolRunner::Folder folder;
    const DrumLoop loop = makeDrumLoop (kRate, 2.5, 0.01f);
    const std::vector<float> floor (loop.samples.size(), 0.01f);
    ToolRunner::writeWav (folder.path ("loop.wav"), { loop.samples, loop.samples }, kRate);
    ToolRunner::writeWav (folder.path ("floor.wav"), { floor, floor }, kRate);

    const auto hits = detectedHits (loop.samples);
    ASSERT_EQ (hits.size(), loop.onsets.size());

    for (size_t k = 0; k < hits.size(); ++k)
        ASSERT_TRUE (hits[k] >= loop.onsets[k] && hits[k] < loop.onsets[k] + 40)
            << "drum " << k << " found at " << hits[k];

    const TriggerCase cases[] = {
        { "VST3, input", ToolRunner::vst3(), false, true },     { "LV2, input", ToolRunner::lv2(), false, true },
        { "VST3, side-chain", ToolRunner::vst3(), true, true }, { "LV2, side-chain", ToolRunner::lv2(), true, true },
        { "VST 2, input", ToolRunner::vst2(), false, false },
    };

    // The wave from its start, as a render without a trigger plays it (no latency).
    const auto notesWav = folder.path ("notes.wav");
    const auto notes = ToolRunner::run ({ "-q", "--float", "--plugin", ToolRunner::vst2(), "-o", notesWav, "--program",
                                          "0", "--param", "Speed Type=Beat Retrig.", folder.path ("loop.wav") });
    ASSERT_EQ (notes.exitCode, 0) << notes.output;
    const auto fromStart = leftGain (loop.samples, ToolRunner::readAudio (notesWav)[0]);

    std::vector<double> first;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto wav = folder.path ("out.wav"), png = folder.path ("plot.png");
        std::vector<std::string> args { "-q",        "--float",
                                        "--plugin",  c.plugin,
                                        "-o",        wav,
                                        "--program", "0",
                                        "--param",   "Speed Type=Beat Retrig.",
                                        "--param",   "Threshold=-24dB",
                                        "--param",   "Hold=50ms",
                                        "--param",   "Detect=Full Range" };

        for (const auto& a :
             c.sideChain ? std::vector<std::string> { folder.path ("floor.wav"), "--sidechain",
                                                      folder.path ("loop.wav"), "--param", "Trigger=Side-chain" }
                         : std::vector<std::string> { folder.path ("loop.wav"), "--param", "Trigger=Input" })
            args.push_back (a);

        if (c.plot)
            args.insert (args.end(), { "--plot", png });

        const auto result = ToolRunner::run (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // The step names and the values with units are the ones the plug-in shows.
        for (const char* line : { "\"Threshold\" = 0.6\n", "\"Hold\" = 0.349485\n", "\"Detect\" = 0 (Full Range)\n",
                                  "latency   240 samples" })
            EXPECT_NE (result.output.find (line), std::string::npos) << line << " in:\n" << result.output;

        const auto counted =
            "hits      " + std::to_string (hits.size()) + (c.sideChain ? " in the side-chain" : " in the input");
        EXPECT_NE (result.output.find (counted), std::string::npos) << result.output;

        const auto out = ToolRunner::readAudio (wav);
        ASSERT_EQ (out.size(), 2u);
        ASSERT_EQ (out[0].size(), loop.samples.size()) << "as long as the input";
        const auto gain = leftGain (c.sideChain ? floor : loop.samples, out[0]);

        // From each hit's own sample on, the wave plays as from the start of a render: it
        // restarts there. A delay left in the output would shift it by the latency.
        for (size_t k = 0; k < hits.size(); ++k)
            for (int j = 0; j < 3000; ++j)
                if (! std::isnan (gain[(size_t) (hits[k] + j)]) && ! std::isnan (fromStart[(size_t) j]))
                {
                    ASSERT_NEAR (gain[(size_t) (hits[k] + j)], fromStart[(size_t) j], 1.0e-5)
                        << "hit " << k << ", sample " << j;
                }

        // Just before a hit the wave was elsewhere: the curve did restart.
        EXPECT_GT (std::abs (gain[(size_t) (hits[1] - kLatency - 1)] - fromStart[0]), 0.01);
        const int h0 = hits[0];

        // Input or side-chain, every build plays the same curve from the first hit on.
        if (first.empty())
            first = gain;
        else
            for (size_t i = (size_t) h0; i < gain.size(); i += 5)
                if (! std::isnan (gain[i]) && ! std::isnan (first[i]))
                {
                    ASSERT_NEAR (gain[i], first[i], 1.0e-5) << "sample " << i;
                }

        if (c.plot)
        {
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (juce::String (png)));
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (hitMarks (image), (int) hits.size());
        }
    }
}
