// Audible behaviour of the built VST 2 library, driven only through the project's host:
// pan law, speed types, note retrigger and the state chunks.

#include "VstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef WOBBLOR_VST2_PATH
#error "WOBBLOR_VST2_PATH must name the built VST 2 library"
#endif

namespace
{
    // The count that allParameters and presetValues read; under pointIndex's layout, wave 20, slot
    // 20, attribute 2 lands on 1223, the last index below it.
    constexpr int kNumParameters = 1224;
    constexpr int kLoopLength = 0;
    constexpr int kUsedWave = 1;
    constexpr int kSpeedType = 4;
    constexpr int kSpeed = 5;
    constexpr int kMix = 16;
    constexpr double kSampleRate = 44100.0;
    // Rig opens the host at this block size, so render's blocks, at most 4096 samples here, stay
    // within it.
    constexpr int kMaxBlockSize = 4096;
    // Both input channels always carry this constant, so an output sample divided by it is the
    // gain that was applied.
    constexpr float kInput = 0.5f;
    // The byte size of a whole bank chunk; getChunk's result is checked against it, and it sizes
    // the garbage cases.
    constexpr size_t kBankSize = 78788;

    // Steps of the seven-step speed-type parameter, sent as stepValue (step, 7).
    enum SpeedType { beatSynced = 0, beatRetrig = 1, beatOneShot = 2, pitchToRate = 6 };
    // Steps of the loop-length parameter, sent as stepValue (step, 18).
    enum LoopLength { quarter = 6, oneBar = 10 };

    // Maps a step to the value the host sends: step / numSteps, but exactly 1 for the last step.
    // E.g. stepValue (10, 18) ≈ 0.556, while stepValue (6, 7) is 1.
    float stepValue (int step, int numSteps)
    {
        return step == numSteps - 1 ? 1.0f : (float) step / (float) numSteps;
    }

    // Host index of a wave point's attribute, with waves and slots counted from 1 and attributes 0
    // = x, 1 = y, 2 = type as setWave1 uses them. 24 indices come first, then 60 per wave and 3
    // per slot: wave 2, slot 5, attribute 1 is 24 + 60 + 12 + 1 = 97.
    int pointIndex (int wave, int slot, int attribute)
    {
        return 24 + (wave - 1) * 60 + (slot - 1) * 3 + attribute;
    }

    struct Point
    {
        int x;      // 0..8191
        float y;    // 0..1, curve value 2y - 1
        int type;   // 1..3
    };

    // Corners at +1 (phase 0) and -1 (phase 0.5) joined by straight lines.
    const std::vector<Point> triangle { { 0, 1.0f, 3 }, { 4096, 0.0f, 3 } };

    // Both output channels of one render, concatenated over all its blocks.
    struct Output
    {
        std::vector<float> left, right;
    };

    // One instance rendering a constant input. Offline rendering makes the plug-in take host
    // parameter changes at once, so the test needs no wall-clock wait for the hold after
    // the program load at construction.
    class Rig
    {
    public:
        // Loads the library and resumes it at 44.1 kHz in offline mode; returns false only when
        // loading fails, and the tests then print host.getError().
        bool open()
        {
            if (! host.load (WOBBLOR_VST2_PATH))
                return false;

            host.setSampleRate (kSampleRate);
            host.setBlockSize (kMaxBlockSize);
            host.setOfflineRendering (true);
            host.resume();
            return true;
        }

        void set (int index, float value) { host.setParameter (index, value); }

        // Replaces wave 1 with the given points, in slots 1 onward; at most 20 fit.
        void setWave1 (const std::vector<Point>& points)
        {
            // Every slot's type goes to 0 first, so the slots after the given points keep type 0.
            for (int slot = 1; slot <= 20; ++slot)
                set (pointIndex (1, slot, 2), 0.0f);

            for (size_t i = 0; i < points.size(); ++i)
            {
                const int slot = (int) i + 1;
                // x has 8192 steps: x 4096 sends 0.5.
                set (pointIndex (1, slot, 0), stepValue (points[i].x, 8192));
                set (pointIndex (1, slot, 1), points[i].y);
                // Type has four steps, so types 1, 2 and 3 send 0.25, 0.5 and 1.
                set (pointIndex (1, slot, 2), stepValue (points[i].type, 4));
            }

            set (kUsedWave, 0.0f);
        }

        // Lets the wave tables rebuild and a speed type change settle, then puts the song at 0.
        void settle()
        {
            // Four 512-sample blocks whose output is dropped.
            render (4 * 512, 512);
            // The transport is set only after the warm-up, so the rendering that follows runs with
            // it playing at 120 bpm.
            VstHost::Transport transport;
            transport.playing = true;
            transport.tempo = 120.0;
            host.setTransport (transport);
        }

        // noteOns: absolute sample position -> note number.
        Output render (int numSamples, int blockSize, const std::map<int, int>& noteOns = {})
        {
            Output out;
            int position = 0;

            // The last block is shorter when blockSize does not divide numSamples: 88200 in blocks
            // of 1000 ends with a block of 200.
            while (position < numSamples)
            {
                const int n = std::min (blockSize, numSamples - position);

                // Notes at or after this block's start and before its end are sent just ahead of
                // it, at their offset inside it. A note at 5123 with blocks of 512 goes out with
                // the block at 5120, offset 3, as a note on (0x90) at velocity 100.
                for (auto it = noteOns.lower_bound (position); it != noteOns.end() && it->first < position + n; ++it)
                    host.sendMidi ({ { it->first - position, 0x90, (uint8_t) it->second, 100 } });

                // result comes back from process with one vector per output channel.
                std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) n, kInput)), result;
                host.process (in, result);
                out.left.insert (out.left.end(), result[0].begin(), result[0].end());
                out.right.insert (out.right.end(), result[1].begin(), result[1].end());
                position += n;
            }

            return out;
        }

        VstHost host;
    };

    // The curve value that the panner applied, recovered from the left gain at full Mix.
    double lfoFromLeft (float left)
    {
        // At full Mix the left gain is sqrt (2t), so lfo = gain² − 1. A left of 0.5·√2 gives gain
        // √2 and lfo +1; a left of 0.5 gives gain 1 and lfo 0.
        const double gain = left / kInput;
        return gain * gain - 1.0; // gain^2 = 2t, lfo = 2t - 1
    }

    // The triangle's expected curve value at a phase counted in cycles: 1 at 0, 0 at 0.25, −1 at
    // 0.5, 0 at 0.75.
    double triangleAt (double phase)
    {
        // Only the fractional part counts, so phase 1.25 reads as 0.25.
        phase -= std::floor (phase);
        return phase < 0.5 ? 1.0 - 4.0 * phase : -3.0 + 4.0 * phase;
    }

    // Mean period in samples between rising zero crossings of left - right.
    double measurePeriod (const Output& out, int from)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        // Starts one past from, so no crossing before the note counts.
        for (size_t i = (size_t) from + 1; i < out.left.size(); ++i)
        {
            const double a = (double) out.left[i - 1] - out.right[i - 1];
            const double b = (double) out.left[i] - out.right[i];

            if (a < 0.0 && b >= 0.0)
            {
                // Interpolates linearly between the two samples: a = −0.2 and b = 0.6 put the
                // crossing a quarter of the way along, at i − 0.75.
                const double at = (double) (i - 1) + a / (a - b);

                if (crossings == 0)
                    first = at;

                last = at;
                ++crossings;
            }
        }

        // Averages the whole periods between the first and last crossing; with fewer than two
        // crossings it returns 0, which fails any test that expects a period.
        return crossings > 1 ? (last - first) / (crossings - 1) : 0.0;
    }

    std::vector<float> allParameters (VstHost& host)
    {
        std::vector<float> values (kNumParameters);

        for (int i = 0; i < kNumParameters; ++i)
            values[(size_t) i] = host.getParameter (i);

        return values;
    }

    std::vector<float> presetValues (const std::vector<uint8_t>& bank, int program)
    {
        std::vector<float> values (kNumParameters);
        // Skips the bank's first 4 bytes, then 4924 bytes per program, then 28 bytes into that
        // program's record, and copies kNumParameters floats. Since 28 + 1224 × 4 = 4924, the
        // floats run to the record's end; program 5's record starts at byte 4 + 5 × 4924 = 24624.
        std::memcpy (values.data(), bank.data() + 4 + 4924 * program + 28, sizeof (float) * kNumParameters);
        return values;
    }

    // Bit patterns, so that -0/+0 or a last-bit change count as differences.
    int countMismatches (const std::vector<float>& a, const std::vector<float>& b, const char* what)
    {
        int mismatches = 0;

        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        {
            uint32_t x, y;
            std::memcpy (&x, &a[i], 4);
            std::memcpy (&y, &b[i], 4);

            // Only the first five mismatches are reported, but all of them are counted.
            if (x != y && ++mismatches <= 5)
                ADD_FAILURE() << what << ": parameter " << i << " is " << a[i] << ", expected " << b[i];
        }

        // A length difference adds one more, so vectors that agree where they overlap but differ
        // in size still fail.
        return mismatches + (int) (a.size() != b.size());
    }
}

//==============================================================================
TEST (Vst2Behaviour, BeatSyncedPanIsIndependentOfHostBlockSize)
{
    // One bar at 120 bpm is 4 beats × 0.5 s × 44100 samples.
    const int numSamples = 88200; // one bar at 120 bpm
    std::vector<Output> outputs;

    // Each block size gets a fresh instance. 1000 divides neither the bar nor the other sizes.
    for (int blockSize : { 64, 512, 1000, 4096 })
    {
        Rig rig;
        ASSERT_TRUE (rig.open()) << rig.host.getError();
        rig.setWave1 (triangle);
        rig.set (kLoopLength, stepValue (oneBar, 18));
        rig.set (kSpeedType, stepValue (beatSynced, 7));
        rig.set (kMix, 1.0f);
        rig.settle();
        outputs.push_back (rig.render (numSamples, blockSize));
    }

    for (size_t k = 1; k < outputs.size(); ++k)
    {
        int differing = 0;

        // The comparison is bit for bit against the run in blocks of 64, so any result that
        // depends on where block boundaries fall shows up here.
        for (int i = 0; i < numSamples; ++i)
            if (outputs[k].left[(size_t) i] != outputs[0].left[(size_t) i]
                || outputs[k].right[(size_t) i] != outputs[0].right[(size_t) i])
                if (++differing <= 3)
                    ADD_FAILURE() << "block size case " << k << " differs from blocks of 64 at sample " << i;

        EXPECT_EQ (differing, 0) << "block size case " << k;
    }

    // Equal power at full Mix, and the pan follows the triangle over the bar.
    const auto& out = outputs[0];
    double worstPower = 0.0, worstShape = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        // Gains are in units of the input. Equal power means l² + r² = 2: 1 + 1 at the centre, 2 +
        // 0 at hard left.
        const double l = out.left[(size_t) i] / kInput, r = out.right[(size_t) i] / kInput;
        worstPower = std::max (worstPower, std::abs (l * l + r * r - 2.0));
        // The expected pan at sample i is the triangle at phase i / 88200, one cycle over the bar.
        worstShape = std::max (worstShape, std::abs (lfoFromLeft (out.left[(size_t) i]) - triangleAt (i / (double) numSamples)));
    }

    EXPECT_LT (worstPower, 1.0e-5);
    EXPECT_LT (worstShape, 0.01);

    // Bar start: hard left; a quarter in: centre; half a bar: hard right.
    EXPECT_NEAR (out.left[0], kInput * std::sqrt (2.0f), 1.0e-3);
    EXPECT_NEAR (out.right[0], 0.0f, 0.03f);
    // Sample 22050 is a quarter of the bar, where the triangle crosses 0 and both gains are 1.
    EXPECT_NEAR (out.left[22050], kInput, 1.0e-2);
    EXPECT_NEAR (out.right[22050], kInput, 1.0e-2);
    EXPECT_NEAR (out.left[44100], 0.0f, 0.03f);
    EXPECT_NEAR (out.right[44100], kInput * std::sqrt (2.0f), 1.0e-3);
}

TEST (Vst2Behaviour, ConstantWaveAtEitherEndSoundsOnOneSideOnly)
{
    // y 1 is curve value +1, all left; y 0 is −1, all right.
    const struct { float y; float left; float right; } cases[] = {
        { 1.0f, kInput * std::sqrt (2.0f), 0.0f },
        { 0.0f, 0.0f, kInput * std::sqrt (2.0f) },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        ASSERT_TRUE (rig.open()) << rig.host.getError();
        rig.setWave1 ({ { 1000, c.y, 1 } });
        rig.set (kMix, 1.0f);
        rig.settle();
        const auto out = rig.render (2000, 512);

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // Every sample must be exactly equal, so the output must not vary over time at all.
            ASSERT_FLOAT_EQ (out.left[i], c.left) << "y " << c.y << ", sample " << i;
            ASSERT_FLOAT_EQ (out.right[i], c.right) << "y " << c.y << ", sample " << i;
        }
    }
}

//==============================================================================
TEST (Vst2Behaviour, BeatRetrigRestartsTheWaveAtTheNoteSample)
{
    const int numSamples = 40000;
    // The notes are 2123 samples apart, not a multiple of 512, so a restart that only took effect
    // at a block boundary would break the match.
    const int noteAt[2] = { 3000, 5123 }; // not a whole number of 512-sample slices apart
    Output outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        Rig rig;
        ASSERT_TRUE (rig.open()) << rig.host.getError();
        rig.setWave1 (triangle);
        rig.set (kLoopLength, stepValue (quarter, 18));
        rig.set (kSpeedType, stepValue (beatRetrig, 7));
        rig.settle();
        outputs[run] = rig.render (numSamples, 512, { { noteAt[run], 60 } });
    }

    // After its note, run 1's output must equal run 0's output shifted by the gap between the
    // notes.
    const int shift = noteAt[1] - noteAt[0];
    int differing = 0;

    // The loop starts at noteAt[1], so run 0's index i − 2123 starts at its own note, 3000.
    for (int i = noteAt[1]; i < numSamples; ++i)
    {
        const size_t a = (size_t) (i - shift), b = (size_t) i;

        if ((outputs[0].left[a] != outputs[1].left[b] || outputs[0].right[a] != outputs[1].right[b]) && ++differing <= 3)
            ADD_FAILURE() << "after the note, sample " << i - noteAt[1] << ": " << outputs[0].left[a] << " vs "
                          << outputs[1].left[b];
    }

    EXPECT_EQ (differing, 0);

    // The wave restarts at its start (+1, hard left) right at the note.
    EXPECT_NEAR (lfoFromLeft (outputs[0].left[(size_t) noteAt[0]]), 1.0, 0.01);

    // Before the notes the free-running phases do not line up.
    double largest = 0.0;

    // Looks at the 2000 samples before each note, to show that the match after the notes comes
    // from the restart and not from phases that already agreed.
    for (int k = 1; k <= 2000; ++k)
        largest = std::max (largest, (double) std::abs (outputs[0].left[(size_t) (noteAt[0] - k)]
                                                        - outputs[1].left[(size_t) (noteAt[1] - k)]));

    EXPECT_GT (largest, 0.05);
}

TEST (Vst2Behaviour, BeatOneShotPlaysOnceThenSettles)
{
    // A quarter loop at 120 bpm is 0.5 s × 44100 samples.
    const int cycle = 22050; // a quarter note at 120 bpm
    const int noteAt = 1000;
    // 1000 + ceil (22050 × 63 / 64) = 1000 + 21706 = 22706.
    const int cycleEnd = noteAt + (int) std::ceil (cycle * 63.0 / 64.0);
    const int rampLength = 8820; // 200 ms
    // This leaves 20000 samples after the ramp to check the hold.
    const int numSamples = cycleEnd + rampLength + 20000;

    Rig rig;
    ASSERT_TRUE (rig.open()) << rig.host.getError();
    // Ends at 0, so the wave settles at the centre.
    rig.setWave1 ({ { 0, 0.5f, 3 }, { 2048, 1.0f, 3 }, { 6144, 0.0f, 3 } });
    rig.set (kLoopLength, stepValue (quarter, 18));
    rig.set (kSpeedType, stepValue (beatOneShot, 7));
    rig.settle();
    const auto out = rig.render (numSamples, 512, { { noteAt, 64 } });

    // The cycle plays: hard left a quarter in, hard right three quarters in.
    EXPECT_NEAR (lfoFromLeft (out.left[(size_t) (noteAt + cycle / 4)]), 1.0, 0.01);
    // The points at x 2048 (y 1) and x 6144 (y 0) give +1 and −1, a quarter and three quarters of
    // the way into the cycle after the note.
    EXPECT_NEAR (lfoFromLeft (out.left[(size_t) (noteAt + 3 * cycle / 4)]), -1.0, 0.01);

    // Then it ramps to the rest value and holds it exactly.
    const size_t held = (size_t) (cycleEnd + rampLength + 2);
    // Two samples after the ramp's expected end, every sample from here on must equal this one.
    // The rest is the centre, where both gains are 1.
    const float restLeft = out.left[held], restRight = out.right[held];
    EXPECT_NEAR (restLeft, kInput, 1.0e-6);
    EXPECT_NEAR (restRight, kInput, 1.0e-6);

    for (size_t i = held; i < out.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], restLeft) << "sample " << i;
        ASSERT_EQ (out.right[i], restRight) << "sample " << i;
    }

    // Mid-ramp the pan is still between the last cycle value and the rest.
    const double midRamp = lfoFromLeft (out.left[(size_t) (cycleEnd + rampLength / 2)]);
    EXPECT_LT (midRamp, -0.01);
    EXPECT_GT (midRamp, -0.07);
    // 200 samples before the ramp's end, the left output must not yet have reached the rest, so
    // the ramp does not finish early.
    EXPECT_NE (out.left[(size_t) (cycleEnd + rampLength - 200)], restLeft);
}

TEST (Vst2Behaviour, PitchToRateRunsAtTheNoteFrequency)
{
    // The notes are an octave apart from one another: 57, 69 and 81 are 220, 440 and 880 Hz.
    const struct { int note; double hertz; } cases[] = {
        { 69, 440.0 },
        { 57, 220.0 },
        { 81, 880.0 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        ASSERT_TRUE (rig.open()) << rig.host.getError();
        rig.setWave1 (triangle);
        rig.set (kSpeedType, stepValue (pitchToRate, 7));
        rig.settle();
        const int noteAt = 700;
        // One second of audio after the note, about 440 cycles to average over at 440 Hz.
        const auto out = rig.render (noteAt + 44100, 512, { { noteAt, c.note } });

        // The expected period in samples is 44100 / 440 ≈ 100.2; the tolerance is 0.2 % of it.
        const double expected = kSampleRate / c.hertz;
        EXPECT_NEAR (measurePeriod (out, noteAt), expected, expected * 0.002) << "note " << c.note;
    }
}

//==============================================================================
class Vst2BehaviourChunks : public ::testing::Test
{
protected:
    // Runs before each test. It leaves saved holding every parameter value and bank holding the
    // chunk taken right after the edits below.
    void SetUp() override
    {
        ASSERT_TRUE (host.load (WOBBLOR_VST2_PATH)) << host.getError();
        host.setSampleRate (kSampleRate);
        host.setBlockSize (512);
        host.resume();

        // Move away from the factory values so that the saved state is our own.
        host.setParameter (kMix, 0.3f);
        host.setParameter (kSpeed, 0.77f);
        host.setParameter (kSpeedType, stepValue (beatRetrig, 7));
        host.setParameter (pointIndex (2, 5, 1), 0.123f);
        // 1223 is the last index below kNumParameters, so the end of each record is covered too.
        host.setParameter (1223, 1.0f);

        saved = allParameters (host);
        bank = host.getChunk();
    }

    // Three 512-sample blocks, so a restored state is also checked after the audio side has run on
    // it.
    void processSome()
    {
        std::vector<std::vector<float>> in (2, std::vector<float> (512, kInput)), out;

        for (int i = 0; i < 3; ++i)
            host.process (in, out);
    }

    VstHost host;
    std::vector<float> saved;
    std::vector<uint8_t> bank;
};

TEST_F (Vst2BehaviourChunks, BankChunkRestoresEveryParameter)
{
    // The program 0 record inside the bank must match the values taken at setup, bit for bit.
    ASSERT_EQ (bank.size(), kBankSize);
    EXPECT_EQ (countMismatches (presetValues (bank, 0), saved, "saved preset 0"), 0);

    // Edit, switch program, edit that one too.
    host.setParameter (kMix, 0.9f);
    host.setParameter (kLoopLength, stepValue (3, 18));
    host.setParameter (pointIndex (1, 1, 0), 0.5f);
    host.setProgram (5);
    ASSERT_EQ (host.getProgram(), 5);
    host.setParameter (kSpeed, 0.01f);
    host.setParameter (pointIndex (7, 20, 2), 1.0f);
    processSome();

    // The restore comes after edits to both program 0 and program 5, all made after the bank was
    // taken.
    host.setChunk (bank);

    // The program index is not in the chunk: program 5 of the saved bank is live.
    EXPECT_EQ (host.getProgram(), 5);
    EXPECT_EQ (countMismatches (allParameters (host), presetValues (bank, 5), "program 5 after restore"), 0);
    processSome();
    EXPECT_EQ (countMismatches (allParameters (host), presetValues (bank, 5), "program 5 after processing"), 0);

    host.setProgram (0);
    EXPECT_EQ (countMismatches (allParameters (host), saved, "program 0 after restore"), 0);
    processSome();
    EXPECT_EQ (countMismatches (allParameters (host), saved, "program 0 after processing"), 0);
    // The round trip is byte exact: the chunk taken now equals the saved one.
    EXPECT_EQ (host.getChunk(), bank);
}

TEST_F (Vst2BehaviourChunks, GarbageChunksChangeNothing)
{
    // The seed is fixed and the cases are built in order from this generator, so every run feeds
    // the same bytes.
    std::mt19937 random (1234);
    // Fills the buffer with the generator's low bytes, then puts version into the first 4 bytes in
    // host byte order.
    auto randomBytes = [&random] (size_t size, int32_t version)
    {
        std::vector<uint8_t> bytes (size);

        for (auto& b : bytes)
            b = (uint8_t) random();

        // A buffer shorter than 4 bytes stays all random.
        if (size >= 4)
            std::memcpy (bytes.data(), &version, 4);

        return bytes;
    };

    // The first size bytes of the saved bank.
    auto truncated = [this] (size_t size) { return std::vector<uint8_t> (bank.begin(), bank.begin() + (long) size); };

    // clang-format off
    const struct { const char* what; std::vector<uint8_t> data; } cases[] = {
        { "random bank-sized bytes", randomBytes (kBankSize, (int32_t) 0x5a3c91e7) },
        { "random bytes, version 8", randomBytes (kBankSize, 8) },
        { "random short bytes", randomBytes (37, (int32_t) 0x8000000b) },
        { "one byte", randomBytes (1, 0) },
        { "bank cut after its version", truncated (4) },
        { "bank cut in the middle", truncated (kBankSize / 2) },
        { "bank one byte short", truncated (kBankSize - 1) },
        { "version-1 bank cut short", randomBytes (100, 1) },
        { "version-3 bank cut short", randomBytes (20196, 3) },
    };
    // clang-format on

    // Make the live state differ from the saved bank, so that a wrong accept shows.
    host.setProgram (2);
    host.setParameter (kMix, 0.6f);
    // live and liveBank, along with program 2, are the state that every case must leave untouched.
    const auto live = allParameters (host);
    const auto liveBank = host.getChunk();
    ASSERT_EQ (liveBank.size(), kBankSize);

    for (const auto& c : cases)
    {
        host.setChunk (c.data);
        processSome();
        // After each case and some processing, the program, every parameter and the bank bytes
        // must all still equal the state from before.
        EXPECT_EQ (host.getProgram(), 2) << c.what;
        EXPECT_EQ (countMismatches (allParameters (host), live, c.what), 0) << c.what;
        EXPECT_TRUE (host.getChunk() == liveBank) << c.what;
    }
}
