// The capture walks each segment once for all four traces. These tests hold it to the
// capture that fed every trace on its own, one sample after the other, kept here as
// the reference: every column, the position and the gathered extremes, bit for bit.
#include "support/ProcessorProbe.h"
#include "engine/dsp/ScopeTraceSet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace wobblor;

namespace
{
// One trace, fed one sample after the other.
struct ReferenceTrace
{
    static constexpr int kMaxColumns = ScopeTrace::kMaxColumns;

    // Value every column takes on reset.
    float restLevel = 0.0f;
    // Lowest and highest sample captured per column; only the first columns entries are in use.
    float minimum[kMaxColumns];
    float maximum[kMaxColumns];
    int columns = ScopeTrace::kDefaultColumns;
    float frequency = 0.0f;
    // Fractional column position of the next sample, kept in [0, columns).
    double position = 0.0;
    // Column most recently entered; -1 means none since the last wrap, so the next column entered
    // counts as new even if it has the same index.
    int lastColumn = -1;
    // Extremes gathered so far and not yet written into a column; they carry across feed calls.
    float gatherMin = 0.0f;
    float gatherMax = 0.0f;
    double sampleRate = 44100.0;

    ReferenceTrace() { reset(); }

    // Clears only the columns and the position; lastColumn and the gathered extremes carry on.
    void reset()
    {
        for (int i = 0; i < kMaxColumns; ++i)
            minimum[i] = maximum[i] = restLevel;
        position = 0.0;
    }

    // Clamps to 1..kMaxColumns. A count equal to the current one returns without clearing;
    // otherwise every column resets, and lastColumn is dropped if it now lies beyond the trace.
    void applyColumns (int n)
    {
        n = n < 1 ? 1 : (n > kMaxColumns ? kMaxColumns : n);
        if (n == columns)
            return;
        columns = n;
        reset();
        if (lastColumn >= n)
            lastColumn = -1;
    }

    // Maps the phase onto the trace: with 400 columns, phase 0.25 starts at column 100.0. Negative
    // phases start at 0, and so does a position not below columns (phase 1 or more, or NaN).
    void startSegment (double phase, float oscillatorFrequency)
    {
        double p = phase >= 0.0 ? phase : 0.0;
        double pos = (double) columns * p;
        if (! (pos < (double) columns))
            pos = 0.0;
        position = pos;
        frequency = oscillatorFrequency;
    }

    void feed (const float* samples, int n)
    {
        // An empty feed changes nothing, not even the gathered extremes.
        if (n <= 0)
            return;
        const int cols = columns;
        // b is columns advanced per sample, computed through a float secondsPerColumn. At 1 Hz,
        // 400 columns and 44100 Hz, each column lasts 0.0025 s and b ≈ 0.00907 (slow path); 200 Hz
        // gives b ≈ 1.81 (fast path). At 0 Hz secondsPerColumn is infinite and b is 0, so the
        // position stays put.
        const float secondsPerColumn = 1.0f / frequency / (float) cols;
        const double b = 1.0 / ((double) secondsPerColumn * sampleRate);
        if (! (b >= 0.0) || ! std::isfinite (b))
            return;
        if (b < 1.0)
            feedSlow (samples, n, cols, b);
        else
            feedFast (samples, n, cols, b);
    }

    // Several samples per column. Entering a column writes the extremes carried so far into it and
    // restarts gathering from the entering sample. Later samples in the same column only widen low
    // and high, which reach a column when the next one is entered.
    void feedSlow (const float* samples, int n, int cols, double b)
    {
        double pos = position;
        int last = lastColumn;
        float low = gatherMin, high = gatherMax;
        int c = (int) pos < cols - 1 ? (int) pos : cols - 1;

        for (int i = 0; i < n; ++i)
        {
            const float s = samples[i];
            if (c != last)
            {
                minimum[c] = low;
                maximum[c] = high;
                last = c;
                low = high = s;
            }
            else
            {
                // The strict comparisons keep the earlier of a 0 and a -0, and a NaN never
                // replaces a value nor is replaced once gathered, so results depend on gathering
                // in exactly this order.
                low = s < low ? s : low;
                high = s > high ? s : high;
            }
            pos += b;
            c = (int) pos;
            // With b below 1 one subtraction brings the position back into range; lastColumn -1
            // makes column 0 count as newly entered even on a one-column trace.
            if (c >= cols)
            {
                last = -1;
                pos -= cols;
                c = (int) pos;
            }
        }

        position = pos;
        lastColumn = last;
        gatherMin = low;
        gatherMax = high;
    }

    void feedFast (const float* samples, int n, int cols, double b)
    {
        // The skip itself is checked against one-by-one feeding in OscilloscopeTest.
        const auto skip = ScopeTrace::skipOverwritten (n, b, cols, position, lastColumn);
        // The walk resumes at sample skip.first from skip.position and skip.lastColumn instead of
        // the stored position and lastColumn.
        double pos = skip.position;
        int last = skip.lastColumn;
        float low = gatherMin, high = gatherMax;
        const int first = skip.first;

        int c = (int) pos < cols - 1 ? (int) pos : cols - 1;

        for (int i = first; i < n; ++i)
        {
            const float s = samples[i];
            // Every column from just after the last one entered up to c gets the carried value,
            // here the previous sample's, so columns jumped over are not left stale.
            if (c > last)
                fill (last + 1, c, low, high);
            last = c;
            low = high = s;
            pos += b;
            if (pos >= (double) cols)
            {
                // On wrapping, the columns after c to the end take this sample. A step larger than
                // the whole trace would leave pos out of range after one subtraction, hence the
                // fmod.
                fill (c + 1, cols - 1, s, s);
                last = -1;
                pos -= cols;
                if (pos >= (double) cols)
                    pos = std::fmod (pos, (double) cols);
            }
            c = (int) pos;
        }

        position = pos;
        lastColumn = last;
        gatherMin = low;
        gatherMax = high;
    }

    // Inclusive range; does nothing when from is past to.
    void fill (int from, int to, float low, float high)
    {
        for (int i = from; i <= to; ++i)
        {
            minimum[i] = low;
            maximum[i] = high;
        }
    }
};

// Compares bit patterns, so 0 and -0 differ and two identical NaNs match, which == would not give.
std::uint32_t bitsOf (float v)  { std::uint32_t b; std::memcpy (&b, &v, 4); return b; }
std::uint64_t bitsOf (double v) { std::uint64_t b; std::memcpy (&b, &v, 8); return b; }

// Every difference between a trace and its reference, as text; empty when identical.
std::string differences (const ScopeTrace& t, const ReferenceTrace& r)
{
    std::string out;
    for (int i = 0; i < ScopeTrace::kMaxColumns; ++i)
    {
        if (bitsOf (t.minimum[i]) != bitsOf (r.minimum[i]))
            out += " min[" + std::to_string (i) + "]";
        if (bitsOf (t.maximum[i]) != bitsOf (r.maximum[i]))
            out += " max[" + std::to_string (i) + "]";
        // Column mismatches stop being listed once the text passes 200 characters; the remaining
        // checks are then skipped too.
        if (out.size() > 200)
            return out;
    }
    if (bitsOf (t.getPosition()) != bitsOf (r.position))
        out += " position " + std::to_string (t.getPosition()) + " vs " + std::to_string (r.position);
    if (t.lastColumn != r.lastColumn)
        out += " lastColumn " + std::to_string (t.lastColumn) + " vs " + std::to_string (r.lastColumn);
    if (bitsOf (t.gatherMin) != bitsOf (r.gatherMin) || bitsOf (t.gatherMax) != bitsOf (r.gatherMax))
        out += " gathered";
    if (t.getColumns() != r.columns)
        out += " columns";
    return out;
}

enum class Signal { noise, signedZeros, zeroFloor, zeroCeiling, rareNaN, steps, ramp };

// Samples of the given kind; some chosen to trip gathering that is not strictly in order.
void generate (std::vector<float>& v, Signal kind, std::mt19937& rng, long& counter)
{
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick (0, 99);

    for (auto& s : v)
    {
        switch (kind)
        {
            case Signal::noise:       s = unit (rng); break;
            // About half are zeros of random sign, the rest random magnitudes of random sign.
            case Signal::signedZeros: s = pick (rng) < 50 ? (pick (rng) < 50 ? 0.0f : -0.0f) : std::abs (unit (rng)) * (pick (rng) < 50 ? 1.0f : -1.0f); break;
            // Never negative, with about 30% zeros of either sign, so a column's minimum is often
            // a zero whose sign depends on which came first; zeroCeiling mirrors this for the
            // maximum.
            case Signal::zeroFloor:   s = pick (rng) < 30 ? (pick (rng) < 50 ? 0.0f : -0.0f) : std::abs (unit (rng)); break;
            case Signal::zeroCeiling: s = pick (rng) < 30 ? (pick (rng) < 50 ? 0.0f : -0.0f) : -std::abs (unit (rng)); break;
            // About one sample in a hundred is NaN.
            case Signal::rareNaN:     s = pick (rng) == 0 ? std::numeric_limits<float>::quiet_NaN() : unit (rng); break;
            // counter runs on across calls, channels and segments, so steps and ramp continue
            // where they left off. steps holds each value from -2 to 2 for 37 samples: counter
            // 0..36 gives -2, 37..73 gives -1.
            case Signal::steps:       s = (float) ((counter / 37) % 5) - 2.0f; break;
            case Signal::ramp:        s = (float) counter; break;
        }
        ++counter;
    }
}

struct Case
{
    const char* name;
    double minHz, maxHz;      // the oscillator's frequency, drawn log-uniformly per segment when they differ
    double sampleRate;
    Signal signal;
    unsigned seed;
    int segments;
};

// Frequencies from 0.01 Hz to 20 kHz at rates from 22050 to 192000 Hz. Equal bounds give a fixed
// frequency, since pow (1, u) is 1.
const Case kCases[] = {
    { "0.01 Hz",              0.01,    0.01,    44100.0, Signal::noise,       1, 3000 },
    { "0.1 Hz",               0.1,     0.1,     48000.0, Signal::noise,       2, 2000 },
    { "1 Hz",                 1.0,     1.0,     44100.0, Signal::noise,       3, 2000 },
    { "1 Hz signed zeros",    1.0,     1.0,     44100.0, Signal::signedZeros, 4, 1000 },
    { "0.5 Hz zero floor",    0.5,     0.5,     44100.0, Signal::zeroFloor,  17, 1000 },
    { "2 Hz zero ceiling",    2.0,     2.0,     48000.0, Signal::zeroCeiling,18, 1000 },
    { "3.7 Hz rare NaN",      3.7,     3.7,     96000.0, Signal::rareNaN,     5, 1000 },
    { "20 Hz steps",          20.0,    20.0,    44100.0, Signal::steps,       6, 1000 },
    { "75.9 Hz",              75.9,    75.9,    44100.0, Signal::noise,       7, 1000 },
    { "76.03 Hz",             76.03,   76.03,   44100.0, Signal::ramp,        8, 1000 },
    { "200 Hz",               200.0,   200.0,   44100.0, Signal::ramp,        9, 1000 },
    { "1234.5 Hz",            1234.5,  1234.5,  48000.0, Signal::noise,      10, 1000 },
    { "5 kHz",                5000.0,  5000.0,  44100.0, Signal::noise,      11, 1000 },
    { "20 kHz",               20000.0, 20000.0, 44100.0, Signal::signedZeros,12, 1000 },
    { "slow, drifting",       0.01,    5.0,     44100.0, Signal::noise,      13, 3000 },
    { "across b = 1",         30.0,    150.0,   44100.0, Signal::signedZeros,14, 2000 },
    { "slow, zero floor",     0.01,    30.0,    44100.0, Signal::zeroFloor,  19, 2000 },
    { "everything",           0.01,    20000.0, 22050.0, Signal::rareNaN,    15, 4000 },
    { "everything, 192 kHz",  0.01,    20000.0, 192000.0, Signal::noise,     16, 4000 },
};

// gtest prints a Case by its name in failure messages.
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

struct ScopeCapture : public ::testing::TestWithParam<Case>
{
    ProcessorProbe p;
};

// Long runs of segments as the processor feeds them: the input pair, then the output pair
// from the same start, with phase skips, note resets, one-shot holds (segments in which
// nothing is captured), length changes and mono input mixed in.
TEST_P (ScopeCapture, AllFourTracesMatchTheReferenceBitForBit)
{
    const Case& c = GetParam();
    p.context->sampleRate = c.sampleRate;
    ScopeTraceSet set (p);
    // ref[0] and ref[1] follow the input pair and ref[2] and ref[3] the output pair, matching
    // set[0..3] as fed below.
    ReferenceTrace ref[4];
    for (auto& r : ref)
        r.sampleRate = c.sampleRate;

    std::mt19937 rng (c.seed);
    std::uniform_int_distribution<int> percent (0, 99);
    std::uniform_int_distribution<int> length (1, 512);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const int lengths[] = { 580, 400, 632, 1, 7, 580, 333 };

    std::vector<float> in[2], out[2];
    long counter = 0;
    double phase = unit (rng);
    bool holding = false;

    for (int segment = 0; segment < c.segments; ++segment)
    {
        // Per segment, about 3% reset, 2% change the column count, 3% jump the phase and 3% toggle
        // holding; the rest change none of these.
        const int roll = percent (rng);

        if (roll < 3)
        {
            set.reset();
            for (auto& r : ref)
                r.reset();
            phase = 0.0;
        }
        else if (roll < 5)
        {
            // percent % 7 picks one of seven counts; 1 and 7 make tiny traces, and picking the
            // current count again takes applyColumns' no-change return.
            const int columns = lengths[percent (rng) % 7];
            set.setColumns (columns);
            set.applyRequestedColumns();
            for (auto& r : ref)
                r.applyColumns (columns);
        }
        else if (roll < 8)
        {
            phase = unit (rng);   // the song position jumped
        }
        else if (roll < 11)
        {
            holding = ! holding;
        }

        // One segment in ten is a full 512, the rest 1 to 512 samples.
        const int n = percent (rng) < 10 ? 512 : length (rng);
        // Log-uniform between the bounds: with 0.01 and 5 Hz, u = 0.5 gives 0.01 * 500^0.5 ≈ 0.224
        // Hz.
        const double hz = c.minHz * std::pow (c.maxHz / c.minHz, unit (rng));
        const auto frequency = (float) hz;

        for (int ch = 0; ch < 2; ++ch)
        {
            in[ch].resize ((size_t) n);
            out[ch].resize ((size_t) n);
            generate (in[ch], c.signal, rng, counter);
            for (int i = 0; i < n; ++i)
                out[ch][(size_t) i] = in[ch][(size_t) i] * 0.5f - (ch == 0 ? 0.0f : 0.25f);
        }

        if (! holding)
        {
            // In one fed segment in twenty the right traces get the left samples, as for mono
            // input.
            const bool mono = percent (rng) < 5;
            const float* inRight = mono ? in[0].data() : in[1].data();
            const float* outRight = mono ? out[0].data() : out[1].data();

            set.startSegment (phase, frequency);
            for (auto& r : ref)
                r.startSegment (phase, frequency);

            set.feedInputs (in[0].data(), inRight, n);
            ref[0].feed (in[0].data(), n);
            ref[1].feed (inRight, n);

            set.feedOutputs (out[0].data(), outRight, n);
            ref[2].feed (out[0].data(), n);
            ref[3].feed (outRight, n);

            for (int t = 0; t < 4; ++t)
            {
                const auto d = differences (set[t], ref[t]);
                ASSERT_TRUE (d.empty()) << c.name << ", segment " << segment << ", trace " << t << ":" << d;
            }
        }

        // The phase moves on by this segment's oscillator cycles even while holding, then wraps
        // into [0, 1).
        phase += (double) n * hz / c.sampleRate;
        phase -= std::floor (phase);
    }
}

// A trace fed on its own, with segments longer than a slice and uneven pieces.
TEST_P (ScopeCapture, OneTraceFedAloneMatchesTheReference)
{
    const Case& c = GetParam();
    p.context->sampleRate = c.sampleRate;
    ScopeTraceSet set (p);
    ScopeTrace& trace = set[0];
    ReferenceTrace ref;
    ref.sampleRate = c.sampleRate;

    // seed + 1000 gives a different random stream from the other test for the same case.
    std::mt19937 rng (c.seed + 1000);
    // Lengths up to 3000, well beyond 512, and 0, which leaves everything as startSegment set it.
    std::uniform_int_distribution<int> length (0, 3000);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<float> samples;
    long counter = 0;

    for (int segment = 0; segment < c.segments / 10; ++segment)
    {
        const int n = length (rng);
        const auto frequency = (float) (c.minHz * std::pow (c.maxHz / c.minHz, unit (rng)));
        const double phase = unit (rng);
        samples.resize ((size_t) n + 1);
        generate (samples, c.signal, rng, counter);

        trace.startSegment (phase, frequency);
        ref.startSegment (phase, frequency);
        trace.feed (samples.data(), n);
        ref.feed (samples.data(), n);

        const auto d = differences (trace, ref);
        ASSERT_TRUE (d.empty()) << c.name << ", segment " << segment << ", " << n << " samples:" << d;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, ScopeCapture, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case>& tested)
                          {
                              std::string name;
                              for (const char* c = tested.param.name; *c != 0; ++c)
                                  name += std::isalnum ((unsigned char) *c) ? *c : '_';
                              return name;
                          });

// Positions chosen so that adding the step rounds on a tie at some point of the cycle, and
// steps too small to move the position: the walk still lands where one-by-one lands.
TEST (ScopeWalk, TiesAndTinyStepsWalkLikeOneByOne)
{
    // Each case starts once and is then fed 40 rounds without a new startSegment, so the position
    // carries on and rounding accumulates; the public frequency field is set directly to keep that
    // position.
    ProcessorProbe p;
    ScopeTraceSet set (p);
    ScopeTrace& trace = set[0];
    ReferenceTrace ref;

    // Frequencies 0 and 1e-30 give steps of nothing or next to nothing; phases 1e-300 and 0.999999
    // start a hair above the first column and just short of the end.
    const struct { double phase; float hz; int n; } cases[] = {
        { 0.0, 0.0f, 512 }, { 0.5, 0.0f, 512 }, { 0.0, 1.0e-30f, 512 }, { 0.3, 1.0e-12f, 512 },
        { 0.999999, 1.0e-6f, 512 }, { 1.0e-300, 0.01f, 512 }, { 0.0, 0.01f, 512 }, { 0.001, 1.0f, 512 },
        { 0.25, 0.125f, 512 }, { 0.5, 0.0625f, 512 }, { 0.75, 2.0f, 512 }, { 0.0, 76.0f, 512 },
    };

    for (const auto& c : cases)
        for (int round = 0; round < 40; ++round)
        {
            std::vector<float> samples ((size_t) c.n);
            for (int i = 0; i < c.n; ++i)
                samples[(size_t) i] = (float) ((i * 7919 + round) % 101) - 50.0f;

            if (round == 0)
            {
                trace.startSegment (c.phase, c.hz);
                ref.startSegment (c.phase, c.hz);
            }
            trace.frequency = c.hz;
            ref.frequency = c.hz;
            trace.feed (samples.data(), c.n);
            ref.feed (samples.data(), c.n);

            const auto d = differences (trace, ref);
            ASSERT_TRUE (d.empty()) << c.hz << " Hz from " << c.phase << ", round " << round << ":" << d;
        }
}
} // namespace
