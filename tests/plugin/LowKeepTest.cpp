/*
 * These tests cover the low-keep parameter, which the tests expect to hold low frequencies centred
 * while the wave pans the rest. Each test builds fresh ProcessorProbe instances and configures
 * them with setUp, which sets the program, turns smoothing off and sets low keep, in that order,
 * before prepareToPlay. The helper play copies a mono signal to both channels and processes it in
 * place, block by block. An optional callback lets a test move a parameter at each block start.
 * The tests check five things: the stereo balance of lows and highs during a swing, a flat
 * magnitude response at the centre, bounded sample steps under fast automation, bit-exact output
 * after low keep is turned off again, and a state restore that starts split without a fade.
 */
#include "support/ProcessorProbe.h"
#include "support/Signals.h"
#include "engine/dsp/Crossover.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using namespace wobblor;
using namespace testsignals;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Program 15 is used wherever the test needs the wave to leave the signal unpanned, so that any
// change comes from the split alone.
constexpr int kInit = 15;   // "Init": the wave rests at the centre

struct Stereo
{
    std::vector<float> left, right;
};

// Plays `in` on both channels in blocks of `block`, calling `beforeBlock` with each
// block's first sample.
Stereo play (ProcessorProbe& p, const std::vector<float>& in, int block = kBlock,
             const std::function<void (int)>& beforeBlock = {})
{
    // Both output channels start as copies of the input. The buffers built below point into this
    // storage, so process overwrites it in place and nothing is copied back.
    Stereo out { in, in };

    for (int at = 0; at < (int) in.size(); at += block)
    {
        if (beforeBlock)
            beforeBlock (at);

        // The last block may be shorter than the others. For example, 1000 samples in blocks of
        // 512 give a second block of 488.
        const int n = std::min (block, (int) in.size() - at);
        float* channels[] = { out.left.data() + at, out.right.data() + at };
        // This JUCE constructor wraps the existing channel pointers rather than allocating, so the
        // processor writes straight into out.
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.process (buffer);
    }

    return out;
}

void setUp (ProcessorProbe& p, int program, float lowKeep)
{
    p.setCurrentProgram (program);
    // Smooth at 0 reads as "Off", so parameter changes are not glided.
    p.setParameter (ParameterTable::kSmooth, 0.0f);
    p.setParameter (ParameterTable::kLowKeep, lowKeep);
    p.prepareToPlay (kRate, kBlock);
}

// "Left to Right" swinging fully from side to side, free-running at 0.5 Hz.
void setUpSwing (ProcessorProbe& p, float lowKeep)
{
    setUp (p, 0, lowKeep);
    // Speed type step 4 of kNumSpeedTypes.
    p.setParameter (ParameterTable::kSpeedType, valueOfStep (4, kNumSpeedTypes));   // "Hertz Retrig."
    // Speed maps as 0.02 Hz times 2 to the power of 18 times the value. So log2(0.5 / 0.02) / 18 =
    // log2(25) / 18 ≈ 0.258 gives 0.5 Hz.
    p.setParameter (ParameterTable::kSpeed, (float) (std::log2 (0.5 / 0.02) / 18.0));
}

// This is positive when left is louder and 0 dB at equal levels. For example, left 0.3 and right
// 0.03 give +20 dB.
double balanceDb (double left, double right)
{
    return 20.0 * std::log10 (left / right);
}
}   // namespace

TEST (LowKeep, FiftyHertzStaysCentredWhileTwoKilohertzSwings)
{
    // 50 Hz and 2 kHz together; each 20 ms window holds whole cycles of both, so the two
    // are measured apart exactly.
    const int n = 4 * (int) kRate;
    auto in = sine (50.0, kRate, n, 0.3f);
    const auto high = sine (2000.0, kRate, n, 0.3f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] += high[i];

    // The two probes differ only in low keep. off shows how far the lows swing without it, and on
    // is the one under test.
    ProcessorProbe off, on;
    setUpSwing (off, 0.0f);
    setUpSwing (on, Crossover::valueOfHz (150.0));
    const auto a = play (off, in);
    const auto b = play (on, in);

    // 960 samples is 20 ms at 48 kHz. That holds exactly 1 cycle of 50 Hz and 40 cycles of 2 kHz.
    const int window = 960;
    double widestLowOff = 0.0, widestLowOn = 0.0, widestHighOn = 0.0;

    // Measuring starts at 0.5 s, which skips the start-up. That leaves (192000 − 24000) / 960 =
    // 175 windows.
    for (int at = (int) kRate / 2; at + window <= n; at += window)
    {
        SCOPED_TRACE (at);
        const double lowL = toneAmplitude (b.left.data() + at, window, 50.0, kRate);
        const double lowR = toneAmplitude (b.right.data() + at, window, 50.0, kRate);
        widestLowOn = std::max (widestLowOn, std::abs (balanceDb (lowL, lowR)));
        widestLowOff =
            std::max (widestLowOff, std::abs (balanceDb (toneAmplitude (a.left.data() + at, window, 50.0, kRate),
                                                         toneAmplitude (a.right.data() + at, window, 50.0, kRate))));

        // The highs move as they do without it.
        for (const auto& [with, without] : { std::pair { &b.left, &a.left }, std::pair { &b.right, &a.right } })
            EXPECT_NEAR (toneAmplitude (with->data() + at, window, 2000.0, kRate),
                         toneAmplitude (without->data() + at, window, 2000.0, kRate), 0.006);

        const double highL = toneAmplitude (b.left.data() + at, window, 2000.0, kRate);
        const double highR = toneAmplitude (b.right.data() + at, window, 2000.0, kRate);
        // A full swing can leave one side of the highs nearly silent. Such windows are skipped
        // because the ratio there would grow without bound.
        if (highL > 1.0e-3 && highR > 1.0e-3)
            widestHighOn = std::max (widestHighOn, std::abs (balanceDb (highL, highR)));
    }

    // Across every window, the lows on the split probe stay within 0.5 dB of centre. Meanwhile,
    // both the unsplit lows and the split highs must reach more than 20 dB of imbalance.
    EXPECT_LE (widestLowOn, 0.5);
    EXPECT_GT (widestLowOff, 20.0) << "without it the lows swing too";
    EXPECT_GT (widestHighOn, 20.0);
}

TEST (LowKeep, WithTheWaveAtTheCentreTheResponseIsFlat)
{
    // The frequencies are third-octave steps: 20 × 2^(k/3) for k = 0 to 29, which is 30 values up
    // to about 20 kHz.
    for (double hz = 20.0; hz <= 20000.0; hz *= std::pow (2.0, 1.0 / 3.0))
    {
        SCOPED_TRACE (hz);
        const auto in = sine (hz, kRate, (int) kRate + 48000);

        ProcessorProbe plain;
        setUp (plain, kInit, 0.0f);
        const auto unsplit = play (plain, in);
        // Every 97th sample is checked, to confirm that without the split this program passes the
        // input unchanged.
        for (size_t i = 0; i < in.size(); i += 97)
            ASSERT_NEAR (unsplit.left[i], in[i], 1.0e-6f) << "the wave rests at the centre";

        ProcessorProbe p;
        setUp (p, kInit, Crossover::valueOfHz (150.0));
        const auto out = play (p, in);
        // The span covers the whole cycles nearest to 0.5 s, and at least one. For example, at 20
        // Hz there are 10 cycles and a span of 24000 samples. Measuring starts after the first
        // second.
        const int cycles = std::max (1, (int) std::round (hz * 0.5));
        const int span = (int) std::round (cycles * kRate / hz);

        for (const auto* channel : { &out.left, &out.right })
            EXPECT_NEAR (20.0 * std::log10 (toneAmplitude (channel->data() + (int) kRate, span, hz, kRate) / 0.5), 0.0,
                         0.1);
    }
}

TEST (LowKeep, AutomationAtAnySpeedStaysFiniteAndSmooth)
{
    // Pink noise, the wave at the centre: every step in the output is the all-pass's
    // reshaping of the input, never the automation's.
    const auto in = pinkNoise (2 * (int) kRate);
    // The bound is the input's own largest step, raised to the largest step the static split gives
    // at each end of its range, 40 Hz and 500 Hz.
    float allowed = largestStep (in);

    for (const double hz : { 40.0, 500.0 })
    {
        ProcessorProbe p;
        setUp (p, kInit, Crossover::valueOfHz (hz));
        allowed = std::max (allowed, largestStep (play (p, in).left));
    }

    struct Case
    {
        const char* name;
        int block;
        std::function<float (int)> valueAt;
    };

    const Case cases[] = {
        { "40 to 500 Hz and back in 10 ms", 16,
          [] (int at) {
              // This is a triangle from 0 up to 1 and back over 480 samples. For example, at = 120
              // gives phase 0.25 and value 0.5, and at = 360 gives phase 0.75 and value 0.5.
              const double phase = std::fmod (at / (0.01 * kRate), 1.0);
              return (float) (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
          } },
        { "jumps between the ends every block", 32, [] (int at) { return (at / 32) % 2 == 0 ? 1.0e-6f : 1.0f; } },
        { "off and on every 5 ms", 64, [] (int at) { return (at / 240) % 2 == 0 ? 0.0f : 0.5f; } },
        { "off and on every block", 1, [] (int at) { return at % 2 == 0 ? 0.0f : 0.3f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorProbe p;
        setUp (p, kInit, 0.5f);
        const auto out =
            play (p, in, c.block, [&] (int at) { p.setParameter (ParameterTable::kLowKeep, c.valueAt (at)); });

        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
        // A 2% margin is allowed over the largest step seen without automation.
        EXPECT_LE (largestStep (out.left), 1.02f * allowed);
        EXPECT_LE (largestStep (out.right), 1.02f * allowed);
    }
}

TEST (LowKeep, OffAgainPlaysExactlyWhatNeverHadItOn)
{
    const auto in = pinkNoise (kBlock * 40);

    for (const int program : { 0, 4, 9 })
    {
        SCOPED_TRACE (program);
        ProcessorProbe never, once;
        setUp (never, program, 0.0f);
        setUp (once, program, 0.0f);

        const auto a = play (never, in);
        const auto b = play (once, in, kBlock, [&] (int at) {
            // Low keep is 0.7 for blocks 4 through 9, which is samples 2048 to 5119, and off from
            // block 10 on.
            once.setParameter (ParameterTable::kLowKeep, at >= 4 * kBlock && at < 10 * kBlock ? 0.7f : 0.0f);
        });

        // A 10 ms fade (480 samples) after the block that turned it off, then the same bits.
        const int from = 12 * kBlock;
        // Before the cut-off point the outputs must differ, which proves that low keep did act
        // while it was on.
        EXPECT_NE (std::memcmp (a.left.data(), b.left.data(), (size_t) from * sizeof (float)), 0);
        // From sample 6144 on, the floats are compared for exact equality.
        EXPECT_EQ (std::vector<float> (a.left.begin() + from, a.left.end()),
                   std::vector<float> (b.left.begin() + from, b.left.end()));
        EXPECT_EQ (std::vector<float> (a.right.begin() + from, a.right.end()),
                   std::vector<float> (b.right.begin() + from, b.right.end()));
    }
}

TEST (LowKeep, ALoadedBankStartsInTheStateItAsks)
{
    // Loaded or prepared with it on, it plays split from the first sample, without a fade.
    const auto in = pinkNoise (kBlock * 8);
    ProcessorProbe p, q;
    setUp (p, kInit, 0.0f);
    // p turns low keep on after its first prepare and is prepared again before its state is saved.
    p.changeParameter (ParameterTable::kLowKeep, 0.6f, false);
    p.prepareToPlay (kRate, kBlock);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    q.setCurrentProgram (kInit);   // a bank leaves the current program where it is
    q.setStateInformation (state.getData(), (int) state.getSize());
    q.prepareToPlay (kRate, kBlock);
    q.idleTick();
    // The restored value must come back exactly as stored.
    EXPECT_EQ (q.getParameter (ParameterTable::kLowKeep), 0.6f);
    // Identical output from sample 0 shows that neither p nor q fades in the split.
    EXPECT_EQ (play (p, in).left, play (q, in).left);
}
