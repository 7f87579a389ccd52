#include "support/ProcessorProbe.h"
#include "wavemodel/PointParameter.h"
#include "wavemodel/WaveEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace wobblor;

// "Smooth" and "Phase" through the whole processor: MIDI in, parameters from the host,
// the pan position read back from the audio.
namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

float smoothForMs (double ms) { return (float) std::sqrt (ms / 50.0); }
float speedForHertz (double hertz) { return (float) (std::log2 (hertz / 0.02) / 18.0); }

class Instance
{
public:
    explicit Instance (int program = 0)
    {
        p.prepareToPlay (kRate, kBlock);
        p.setCurrentProgram (program);
        p.expireAllHolds();
        warmUp();
    }

    // Blocks until every wave of the program is built and playing.
    void warmUp() { render (32 * kBlock); }

    void set (int index, float value) { p.setParameter (index, value); }
    void setStep (int index, int step, int steps) { set (index, valueOfStep (step, steps)); }

    // Wave `wave` (0-based) made these points, every slot set.
    void setWave (int wave, const WavePoints& points)
    {
        for (int slot = 0; slot < kPointsPerWave; ++slot)
        {
            set (PointParameter::indexOf (ParameterTable::kFirstWavePoint, wave, slot, PointParameter::kX),
                 valueOfStep (points.x[slot], kWaveXSteps));
            set (PointParameter::indexOf (ParameterTable::kFirstWavePoint, wave, slot, PointParameter::kY),
                 points.y[slot]);
            set (PointParameter::indexOf (ParameterTable::kFirstWavePoint, wave, slot, PointParameter::kType),
                 valueOfStep (points.type[slot], kWaveTypeSteps));
        }
    }

    // Renders with both inputs at 1 and "Mix" at 1, notes at the given samples; before
    // each block `beforeBlock` may change parameters. Returns the left output.
    std::vector<float> render (int samples, const std::vector<int>& notes = {},
                               const std::function<void (int firstSample)>& beforeBlock = {})
    {
        set (ParameterTable::kMix, 1.0f);
        std::vector<float> left;

        for (int start = 0; start < samples; start += kBlock)
        {
            if (beforeBlock)
                beforeBlock (start);

            const int n = std::min (kBlock, samples - start);
            juce::AudioBuffer<float> buffer (2, n);
            juce::MidiBuffer midi;

            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, 1.0f), buffer.setSample (1, i, 1.0f);

            for (int note : notes)
                if (note >= start && note < start + n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), note - start);

            p.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        return left;
    }

    ProcessorProbe p;
};

// At "Mix" 1 with both inputs at 1 the left gain is sqrt (t · 2), t = (pan + 1) / 2:
// the pan position is left² - 1.
std::vector<float> panPositions (const std::vector<float>& left)
{
    std::vector<float> pan;
    for (float l : left)
        pan.push_back (l * l - 1.0f);
    return pan;
}

float largestStep (const std::vector<float>& v, size_t from = 1)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < v.size(); ++i)
        largest = std::max (largest, std::abs (v[i] - v[i - 1]));
    return largest;
}

// The limit at 10 ms, with room for the rounding of reading the pan back from the audio.
const float kTenMsStep = (float) (2.0 / (0.010 * kRate));
const float kTolerance = 1e-5f;

WavePoints noPoints()
{
    WavePoints w {};
    return w;
}

// A flat wave at `y`, and one with a step from `low` to `high` in the middle of the cycle.
WavePoints flatWave (float y)
{
    auto w = noPoints();
    w.x[0] = 0, w.y[0] = y, w.type[0] = 3;
    w.x[1] = 8000, w.y[1] = y, w.type[1] = 3;
    return w;
}

WavePoints stepWave (float low, float high)
{
    auto w = noPoints();
    const int xs[] = { 0, 4000, 4001, 8191 };
    const float ys[] = { low, low, high, high };
    for (int i = 0; i < 4; ++i)
        w.x[i] = xs[i], w.y[i] = ys[i], w.type[i] = 3;
    return w;
}

// Each way the pan position used to jump, with and without "Smooth" at 10 ms.
struct JumpCase
{
    const char* name;
    std::function<std::vector<float> (Instance&)> render;
};

const JumpCase jumpCases[] = {
    // "Left to Right" retriggered at beats 0.5, 1.3 and 2.7 (120 bpm).
    { "Retrigger", [] (Instance& i)
      {
          i.setStep (ParameterTable::kSpeedType, 1, 7);
          return i.render (3 * 44100, { 11025, 28665, 59535 });
      } },
    // A drawn step, played at 2 Hz.
    { "DrawnStep", [] (Instance& i)
      {
          i.setWave (0, stepWave (0.1f, 0.9f));
          i.setStep (ParameterTable::kSpeedType, 4, 7);
          i.set (ParameterTable::kSpeed, speedForHertz (2.0));
          return i.render (44100);
      } },
    // "Used Wave" switched from a wave held left to one held right, mid-play.
    { "UsedWaveSwitch", [] (Instance& i)
      {
          i.setWave (0, flatWave (0.9f));
          i.setWave (1, flatWave (0.1f));
          i.setStep (ParameterTable::kUsedWave, 0, 10);
          return i.render (20 * kBlock, {}, [&i] (int start)
          {
              if (start == 10 * kBlock)
                  i.setStep (ParameterTable::kUsedWave, 1, 10);
          });
      } },
};

class SmoothJumps : public ::testing::TestWithParam<JumpCase> {};
} // namespace

TEST_P (SmoothJumps, AreRampsOfAtMostAFullSwingPerSmoothTime)
{
    Instance plain, smoothed;
    smoothed.set (ParameterTable::kSmooth, smoothForMs (10.0));

    const auto before = panPositions (GetParam().render (plain));
    const auto after = panPositions (GetParam().render (smoothed));

    EXPECT_GT (largestStep (before), 20.0f * kTenMsStep) << "the case has a jump to smooth";
    EXPECT_LE (largestStep (after), kTenMsStep + kTolerance);
}

INSTANTIATE_TEST_SUITE_P (AllJumps, SmoothJumps, ::testing::ValuesIn (jumpCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Smooth, ASineAtOneHertzPassesBitForBit)
{
    auto sine = noPoints();
    ASSERT_TRUE (WaveEdits::applyShape (sine, 12));

    std::vector<float> outputs[2];

    for (int smoothOn = 0; smoothOn < 2; ++smoothOn)
    {
        Instance i (15);   // "Init": no points anywhere
        i.setWave (0, sine);
        i.setStep (ParameterTable::kSpeedType, 4, 7);
        i.set (ParameterTable::kSpeed, speedForHertz (1.0));
        i.set (ParameterTable::kSmooth, smoothOn ? smoothForMs (10.0) : 0.0f);
        i.warmUp();
        outputs[smoothOn] = i.render (2 * 44100);
    }

    EXPECT_EQ (outputs[0], outputs[1]);
    EXPECT_LT (largestStep (panPositions (outputs[0])), kTenMsStep) << "slower than the limit";
    EXPECT_GT (largestStep (panPositions (outputs[0])), 0.0f) << "it moves";
}

TEST (Smooth, ChangesOfMixAreNotItsBusiness)
{
    // "Left to Right" synced to a song position that stands still holds one pan position;
    // "Mix" jumps, and both instances glide alike, by Mix's own smoother.
    std::vector<float> outputs[2];

    for (int smoothOn = 0; smoothOn < 2; ++smoothOn)
    {
        Instance i (0);
        i.set (ParameterTable::kSmooth, smoothOn ? smoothForMs (50.0) : 0.0f);
        outputs[smoothOn] = i.render (4 * kBlock, {}, [&i] (int start) {
            i.p.setParameter (ParameterTable::kMix, start < 2 * kBlock ? 1.0f : 0.0f);
        });
    }

    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (Phase, ARetriggerStartsAQuarterIntoTheCycle)
{
    // The pan position right after a note, with "Phase" at 0.25, is where the wave is a
    // quarter of a cycle after a note without it.
    auto wave = noPoints();
    ASSERT_TRUE (WaveEdits::applyShape (wave, 15));   // a triangle: every position differs

    std::vector<float> pans[2];

    for (int k = 0; k < 2; ++k)
    {
        Instance i (15);
        i.setWave (0, wave);
        i.setStep (ParameterTable::kSpeedType, 4, 7);
        i.set (ParameterTable::kSpeed, speedForHertz (1.0));
        i.set (ParameterTable::kPhase, k == 0 ? 0.25f : 0.0f);
        i.warmUp();
        pans[k] = panPositions (i.render (44100, { 0 }));
    }

    // A quarter cycle at about 1 Hz: about 11025 samples later.
    const auto quarter = (size_t) std::lround (0.25 * kRate / (0.02 * std::pow (2.0, 18.0 * speedForHertz (1.0))));
    EXPECT_NEAR (pans[0][0], pans[1][quarter], 2e-3f);
    EXPECT_GT (std::abs (pans[0][0] - pans[1][0]), 0.3f);
}

namespace
{
// What plays from a transport start or a locate does not depend on what ran before: the
// smoothed pan position and "Mix" start where they are, as in an export of the same range
// before and after reopening a session.
TEST (Smooth, APlaybackFromAPositionIsTheSameWhateverRanBefore)
{
    auto playFromBar3 = [] (int stoppedBlocks, int earlierBlocks)
    {
        ProcessorProbe p;
        FakePlayHead head;
        p.setPlayHead (&head);
        p.prepareToPlay (kRate, kBlock);
        p.useFakeClock (1000000);

        for (int k = 0; k < p.getNumPrograms(); ++k)
            if (p.getProgramName (k) == "Left to Right Shy")
                p.setCurrentProgram (k);

        p.setParameter (ParameterTable::kSmooth, smoothForMs (8.0));
        p.setParameter (ParameterTable::kPhase, 0.25f);
        p.expireAllHolds();
        juce::AudioBuffer<float> buffer (2, kBlock);
        std::vector<float> out;

        const auto block = [&] (bool keep)
        {
            buffer.clear();
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, kBlock);
            p.process (buffer);
            if (keep)
                for (int c = 0; c < 2; ++c)
                    out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + kBlock);
            head.ppq += kBlock * head.bpm / (60.0 * kRate);
        };

        for (int k = 0; k < stoppedBlocks; ++k)
            block (false);

        // Somewhere else in the song first, with "Mix" changing just before the locate.
        head.playing = true;
        head.ppq = 2.75;
        for (int k = 0; k < earlierBlocks; ++k)
            block (false);

        p.setParameter (ParameterTable::kMix, 0.8f);
        p.expireAllHolds();
        head.playing = true;
        head.ppq = 8.0;
        for (int k = 0; k < 6; ++k)
            block (true);

        p.setPlayHead (nullptr);
        return out;
    };

    const auto fromStop = playFromBar3 (3, 0);
    EXPECT_EQ (playFromBar3 (11, 0), fromStop) << "a start after a longer stop";
    EXPECT_EQ (playFromBar3 (2, 7), fromStop) << "a locate during playback";
}
} // namespace
