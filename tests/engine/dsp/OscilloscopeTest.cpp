#include "support/ProcessorProbe.h"
#include "support/ScopeSnapshotCheck.h"
#include "engine/dsp/OscilloscopeProcessor.h"
#include "engine/dsp/ScopeTraceSet.h"
#include "engine/dsp/WaveLfo.h"
#include "engine/voice/NoteEvent.h"
#include "plugin/ToneWobblor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int kCols = ScopeTrace::kDefaultColumns;

// "Speed" value that gives f Hz under the hertz speed types.
float speedForHertz (double f)
{
    return (float) (std::log2 (f / 0.02) / 18.0);
}

struct OscilloscopeCapture : public ::testing::Test
{
    ProcessorProbe p;

    // Hertz types run at 20 Hz: a cycle of 2205 samples, covered within a few blocks.
    OscilloscopeCapture() { setSpeed (speedForHertz (20.0)); }

    ScopeTraceSet& set() { return *p.getOscilloscope()->getScopeSource (0); }
    WaveLfo& lfo() { return *p.getTone().lfo; }

    void setSpeedType (int type) { p.applyParameter (ParameterTable::kSpeedType, valueOfStep (type, 7)); }
    void setSpeed (float v) { p.applyParameter (ParameterTable::kSpeed, v); }

    // Left carries the running sample count, right its negative, so every value names
    // the sample it came from.
    void processRamp (int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (0, i, (float) counter);
                buffer.setSample (1, i, -(float) counter);
                ++counter;
            }

            p.processBlock (buffer, midi);
        }
    }

    void processNoise (int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            p.processBlock (buffer, midi);
        }
    }

    struct Snapshot
    {
        std::vector<float> minimum, maximum;
        bool operator== (const Snapshot& o) const { return minimum == o.minimum && maximum == o.maximum; }
    };

    static Snapshot snapshot (const ScopeTrace& t)
    {
        return { { t.minimum, t.minimum + ScopeTrace::kMaxColumns }, { t.maximum, t.maximum + ScopeTrace::kMaxColumns } };
    }

    static bool allAt (const ScopeTrace& t, float v)
    {
        for (int i = 0; i < ScopeTrace::kMaxColumns; ++i)
            if (t.minimum[i] != v || t.maximum[i] != v)
                return false;
        return true;
    }

    long counter = 0;
    juce::Random random { 3 };
};

TEST_F (OscilloscopeCapture, OneSetOfFourTracesAtDefaultLength)
{
    auto* scope = p.getOscilloscope();
    ASSERT_NE (scope->getScopeSource (0), nullptr);
    EXPECT_EQ (scope->getScopeSource (1), nullptr);
    EXPECT_EQ (scope->getScopeSource (-1), nullptr);
    EXPECT_EQ (scope->source, p.getTone().lfo.get());

    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (set()[t].getColumns(), 580);
        EXPECT_EQ (set()[t].lastColumn, -1);
        EXPECT_EQ (&set()[t].zoom, p.getParameterEntry (ParameterTable::kScopeZoom));
    }
}

// At 1 Hz and 44.1 kHz one cycle is 44100 samples over 580 columns: 76.03 per column.
// The ramp input lets each column tell which samples it gathered.
TEST_F (OscilloscopeCapture, AboutSeventySixSamplesPerColumnAtOneHertz)
{
    setSpeedType (WaveLfo::kHertzRetrig);
    setSpeed (speedForHertz (1.0));
    lfo().updateRate();
    ASSERT_NEAR (lfo().frequency, 1.0, 1e-4);

    processRamp (88);     // just over one cycle

    for (int trace : { ScopeTraceSet::kInputLeft, ScopeTraceSet::kInputRight })
    {
        const auto& t = set()[trace];
        long total = 0;

        for (int c = 0; c < kCols; ++c)
        {
            const int samples = (int) (t.maximum[c] - t.minimum[c]) + 1;
            EXPECT_TRUE (samples == 76 || samples == 77) << "trace " << trace << " column " << c << ": " << samples;
            total += samples;
        }

        EXPECT_NEAR ((double) total, 44100.0, 80.0);
    }
}

// At 200 Hz a sample advances b = 2.63 columns: the columns it passes over hold the
// value of the sample before. Ramp values make each run of equal columns name its sample.
TEST_F (OscilloscopeCapture, ColumnsBetweenTwoSamplesHoldTheEarlierOne)
{
    ScopeTrace& t = set()[0];
    std::vector<float> samples (200);
    for (int i = 0; i < 200; ++i)
        samples[(size_t) i] = (float) (i + 1);

    t.startSegment (0.25, 200.0f);   // column 145; 200 samples wrap once past 579
    t.feed (samples.data(), 200);

    // From the column after the start, every column holds one sample, in order, each in a
    // run of 2 or 3 columns (b = 2.63), until the last sample that was passed.
    int column = 146;
    float expected = 1.0f;
    int run = 0;
    int written = 0;

    for (; written < kCols; ++written, column = (column + 1) % kCols)
    {
        ASSERT_EQ (t.minimum[column], t.maximum[column]) << column;
        const float v = t.minimum[column];

        if (v == expected)
        {
            ++run;
            continue;
        }

        if (v == 0.0f)
            break;   // back in columns the segment never reached

        ASSERT_EQ (v, expected + 1.0f) << "sample skipped at column " << column;
        EXPECT_TRUE (run == 2 || run == 3) << "sample " << expected << " covers " << run << " columns";
        expected = v;
        run = 1;
    }

    EXPECT_EQ (expected, 199.0f) << "the last sample is still being gathered";
    EXPECT_NEAR (written, 199 * 2.6304, 2.0);
    EXPECT_LT (t.getPosition(), 145.0) << "the segment wrapped";
}

// Samples that the same segment would overwrite are skipped; the picture is the one that
// feeding them one by one leaves.
TEST_F (OscilloscopeCapture, SkippingOverwrittenSamplesChangesNothing)
{
    ScopeTraceSet other (p);

    for (float hz : { 200.0f, 1234.5f, 5000.0f, 12000.0f })
    {
        ScopeTrace& whole = set()[0];
        ScopeTrace& single = other[0];
        whole.reset();
        single.reset();

        std::vector<float> samples (512);
        for (auto& s : samples)
            s = random.nextFloat();

        whole.startSegment (0.123, hz);
        single.startSegment (0.123, hz);
        whole.feed (samples.data(), 512);

        for (int i = 0; i < 512; ++i)
            single.feed (samples.data() + i, 1);

        EXPECT_TRUE (snapshot (whole) == snapshot (single)) << hz << " Hz";
        EXPECT_NEAR (whole.getPosition(), single.getPosition(), 1e-6) << hz << " Hz";
        EXPECT_EQ (whole.gatherMin, single.gatherMin);
    }
}

// Frequencies no oscillator should reach, and none at all: the trace stays in its rows.
TEST_F (OscilloscopeCapture, AbsurdRatesStayInsideTheRows)
{
    ScopeTrace& t = set()[0];
    std::vector<float> samples (512, 0.5f);
    const float rates[] = { 0.0f, 1.0e-30f, 22050.0f, 1.0e7f, 1.0e30f, 3.0e38f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -5.0f };
    const double phases[] = { 0.0, 0.999999999, -1.0e-9, std::numeric_limits<double>::quiet_NaN(), 7.5 };

    for (float hz : rates)
        for (double phase : phases)
        {
            t.startSegment (phase, hz);
            t.feed (samples.data(), 512);
            t.feed (samples.data(), 1);
            EXPECT_GE (t.getPosition(), 0.0) << hz << " Hz, phase " << phase;
            EXPECT_LT (t.getPosition(), (double) kCols) << hz << " Hz, phase " << phase;
            EXPECT_LT (t.lastColumn, kCols);
        }
}

// Under "Beat Synced" the write position follows the song position alone.
TEST_F (OscilloscopeCapture, BeatSyncedColumnsFollowTheSongPosition)
{
    setSpeedType (WaveLfo::kBeatSynced);
    p.applyParameter (ParameterTable::kLoopLength, valueOfStep (6, 18));   // one beat per cycle
    juce::AudioBuffer<float> empty (2, 16);
    juce::MidiBuffer midi;

    const struct { double ppq; double column; } cases[] = {
        { 0.0, 0.0 }, { 0.25, 145.0 }, { 1.75, 435.0 }, { 7.5, 290.0 }, { 1000.125, 72.5 }
    };

    for (const auto& c : cases)
    {
        p.context->ppqPosition = c.ppq;
        p.getOscilloscope()->beginSegment (empty, 0, 0);

        for (int t = 0; t < 4; ++t)
            EXPECT_NEAR (set()[t].getPosition(), c.column, 1e-6) << c.ppq;
    }

    // Two blocks rendered at the same host position end on the same columns.
    FakePlayHead head;
    head.playing = true;
    head.ppq = 3.3;
    p.setPlayHead (&head);

    processNoise (1);
    const double first = set()[0].getPosition();
    processNoise (1);
    EXPECT_DOUBLE_EQ (set()[0].getPosition(), first);
    EXPECT_DOUBLE_EQ (set()[2].getPosition(), first);

    // A retriggered type runs on instead.
    setSpeedType (WaveLfo::kBeatRetrig);
    processNoise (1);
    const double running = set()[0].getPosition();
    processNoise (1);
    EXPECT_GT (std::abs (set()[0].getPosition() - running), 1.0);
    p.setPlayHead (nullptr);
}

// Non-synced types clear all four traces on a note-on; synced ones keep running.
TEST_F (OscilloscopeCapture, NoteOnResetsByType)
{
    const struct { int type; bool resets; } cases[] = {
        { WaveLfo::kBeatSynced, false }, { WaveLfo::kBeatRetrig, true }, { WaveLfo::kBeatOneShot, true },
        { WaveLfo::kHertzSynced, false }, { WaveLfo::kHertzRetrig, true }, { WaveLfo::kHertzOneShot, true },
        { WaveLfo::kPitchToRate, true }
    };

    for (const auto& c : cases)
    {
        setSpeedType (WaveLfo::kHertzSynced);
        processNoise (3);
        setSpeedType (c.type);

        Snapshot before[4];
        for (int t = 0; t < 4; ++t)
        {
            before[t] = snapshot (set()[t]);
            ASSERT_FALSE (allAt (set()[t], 0.0f));
        }

        p.getOscilloscope()->noteStarted ({ 0, 60, kNoteOn, 100 });

        for (int t = 0; t < 4; ++t)
        {
            if (c.resets)
            {
                EXPECT_TRUE (allAt (set()[t], 0.0f)) << "type " << c.type << " trace " << t;
                EXPECT_EQ (set()[t].getPosition(), 0.0);
            }
            else
            {
                EXPECT_TRUE (snapshot (set()[t]) == before[t]) << "type " << c.type << " trace " << t;
            }
        }
    }
}

// The whole path: a host note-on under "Hertz Retrig." that lands after the last sample
// of the block leaves all four traces cleared, and so the view's next copy of them.
TEST_F (OscilloscopeCapture, HertzRetrigNoteOnClearsTheTraces)
{
    setSpeedType (WaveLfo::kHertzRetrig);
    processNoise (3);
    set().takeSnapshot();
    processNoise (1);
    ASSERT_FALSE (allAt (set()[2], 0.0f));
    ASSERT_TRUE (sameAsTraces (set().takeSnapshot(), set())) << "an open view holds the traces";

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 512);
    p.processBlock (buffer, midi);

    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE (allAt (set()[t], 0.0f)) << t;

    EXPECT_TRUE (sameAsTraces (set().takeSnapshot(), set())) << "the view's copy is taken after the note";
}

// The traces are copied for the view at the end of the block after it asked, once per
// request, and never while nobody asks (no editor open).
TEST_F (OscilloscopeCapture, CopiesForTheViewOnlyWhenItAsks)
{
    setSpeedType (WaveLfo::kHertzSynced);
    processNoise (8);
    ASSERT_FALSE (allAt (set()[0], 0.0f));
    EXPECT_EQ (set().publications(), 0u) << "nobody asked";

    set().takeSnapshot();
    processNoise (1);
    EXPECT_EQ (set().publications(), 1u);
    ScopeTraceSet asCopied (p);
    for (int t = 0; t < 4; ++t)
    {
        std::copy_n (set()[t].minimum, ScopeTrace::kMaxColumns, asCopied[t].minimum);
        std::copy_n (set()[t].maximum, ScopeTrace::kMaxColumns, asCopied[t].maximum);
    }

    processNoise (30);
    EXPECT_EQ (set().publications(), 1u) << "no request since the last copy";

    const auto& shown = set().takeSnapshot();
    EXPECT_TRUE (sameAsTraces (shown, asCopied)) << "the copy of the block after the request";
    EXPECT_FALSE (sameAsTraces (shown, set())) << "the traces moved on";

    processNoise (1);
    EXPECT_EQ (set().publications(), 2u);
    EXPECT_TRUE (sameAsTraces (set().takeSnapshot(), set()));
}

// One input channel: input right shows what input left shows (and so for the output).
TEST_F (OscilloscopeCapture, MonoMirrorsLeftIntoRight)
{
    OscilloscopeProcessor scope (p);
    scope.setScopeSource (0, p.getTone().lfo.get());
    auto& traces = *scope.getScopeSource (0);
    setSpeedType (WaveLfo::kHertzSynced);
    setSpeed (speedForHertz (300.0));

    juce::AudioBuffer<float> mono (1, 512);
    juce::MidiBuffer midi;

    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < 512; ++i)
            mono.setSample (0, i, random.nextFloat());

        scope.beginSegment (mono, 0, 512);
        scope.endSegment (mono, midi, 0, 512);
        p.context->timeInSeconds += 512 / 44100.0;
    }

    ASSERT_FALSE (allAt (traces[0], 0.0f));
    EXPECT_TRUE (snapshot (traces[1]) == snapshot (traces[0]));
    EXPECT_TRUE (snapshot (traces[3]) == snapshot (traces[2]));
}

// The view's length: the same length keeps the picture, another clears it, and the rows
// never grow past 632 columns.
TEST_F (OscilloscopeCapture, ResizingKeepsTracesOnlyAtTheSameLength)
{
    setSpeedType (WaveLfo::kHertzSynced);
    processNoise (4);
    const auto before = snapshot (set()[0]);
    ASSERT_FALSE (allAt (set()[0], 0.0f));

    set().setColumns (580);
    set().applyRequestedColumns();
    EXPECT_TRUE (snapshot (set()[0]) == before);

    set().setColumns (400);
    EXPECT_EQ (set()[0].getColumns(), 580) << "taken over by the audio thread only";
    juce::AudioBuffer<float> empty (2, 1);
    p.getOscilloscope()->beginSegment (empty, 0, 0);

    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (set()[t].getColumns(), 400);
        EXPECT_TRUE (allAt (set()[t], 0.0f));
    }

    const struct { int asked; int got; } lengths[] = { { 1000, 632 }, { 632, 632 }, { 633, 632 }, { 0, 1 }, { 580, 580 } };

    for (const auto& l : lengths)
    {
        set().setColumns (l.asked);
        set().applyRequestedColumns();
        EXPECT_EQ (set()[0].getColumns(), l.got) << l.asked;
        processNoise (2);

        for (int t = 0; t < 4; ++t)
        {
            EXPECT_LT (set()[t].getPosition(), (double) l.got);
            EXPECT_LT (set()[t].lastColumn, l.got);
        }
    }
}

// Once a one-shot cycle has ended, the traces hold their last picture.
TEST_F (OscilloscopeCapture, FinishedOneShotHoldsThePicture)
{
    setSpeedType (WaveLfo::kHertzOneShot);
    setSpeed (speedForHertz (40.0));
    p.getOscilloscope()->noteStarted ({ 0, 60, kNoteOn, 100 });
    lfo().noteOn (60, 100);

    int blocks = 0;
    while (! lfo().oneShotDone && blocks++ < 20)
        processNoise (1);

    ASSERT_TRUE (lfo().oneShotDone);
    Snapshot held[4];
    for (int t = 0; t < 4; ++t)
        held[t] = snapshot (set()[t]);

    processNoise (5);

    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE (snapshot (set()[t]) == held[t]) << t;
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
