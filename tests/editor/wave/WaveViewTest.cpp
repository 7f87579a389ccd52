// The wave view as a view: its parameter hooks, events, tick and size, the play-position
// hand-over, its place in the product window, and what it paints, read back from
// rendered images: grid lines, cycle boundaries, points, oscilloscope bars, the play
// position's highlight and the greyed colours while the audio side is stopped.
#include "WaveFixture.h"
#include "support/ScopeSnapshotCheck.h"
#include "engine/events/ActionEvent.h"
#include "editor/ButtonRow.h"
#include "editor/ImagePanel.h"
#include "plugin/AudioEditor.h"

#include <cmath>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using View = WaveViewFixture;
using Scene = WavePainter::Scene;

juce::Image render (const Scene& scene, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::RGB, scene.geometry.valueLength, scene.geometry.timeLength, true);
    juce::Graphics g (image);
    g.fillAll (background);
    WavePainter::paint (g, scene);
    return image;
}

// The grey that layers of white at these alphas leave on black.
int greyOf (std::initializer_list<int> alphas)
{
    float dark = 1.0f;
    for (int a : alphas)
        dark *= 1.0f - (float) a / 255.0f;
    return juce::roundToInt (255.0f * (1.0f - dark));
}

void expectColour (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

//==============================================================================
TEST_F (View, HooksKeepTheRowsAndTheShownWave)
{
    editor.deliverParameterStep (index (4, PointParameter::kX, 2), 9000);
    EXPECT_EQ (state.rows[2].x[4], 8191) << "an x beyond the cycle is held at its end";
    editor.deliverParameterValue (index (4, PointParameter::kY, 2), 0.3f);
    EXPECT_EQ (state.rows[2].y[4], 0.3f);
    editor.deliverParameterStep (index (4, PointParameter::kType, 2), 2);
    EXPECT_EQ (state.rows[2].type[4], 2);

    editor.deliverParameterStep (ParameterTable::kVisibleWave, 3);
    EXPECT_EQ (view->getShownWave(), 3);
    EXPECT_EQ (view->makeScene().points, &state.rows[3]);
    EXPECT_EQ (view->makeScene().table, state.displayTables[3]);

    editor.deliverParameterValue (ParameterTable::kScopeZoom, 0.75f);
    EXPECT_EQ (view->makeScene().scopeZoom, 0.75f);
}

TEST_F (View, TheTickTakesTheRefreshFlagAndTheSizeSetsTheTraces)
{
    auto& flag = *state.displayUpdated[0];
    flag = 1;
    view->tick();
    EXPECT_EQ (flag, 0);

    view->setSize (273, 600);
    for (auto& trace : traces->traces)
        EXPECT_EQ (trace->getRequestedColumns(), 548);
    view->setSize (273, 632);
    for (auto& trace : traces->traces)
        EXPECT_EQ (trace->getRequestedColumns(), 580);
}

// A tick asks the audio thread for a copy of the traces only while some trace shows.
TEST_F (View, TheTickAsksForTracesOnlyWhileTheScopeShows)
{
    const struct { uint8_t input, output, left, right; bool asks; } cases[] = {
        { 1, 1, 1, 1, true }, { 0, 1, 0, 1, true }, { 1, 0, 1, 0, true },
        { 0, 0, 1, 1, false }, { 1, 1, 0, 0, false }, { 0, 0, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        state.oscInputShown = c.input;
        state.oscOutputShown = c.output;
        state.oscLeftShown = c.left;
        state.oscRightShown = c.right;
        traces->publishIfWanted();   // answers whatever an earlier case asked
        const unsigned before = traces->publications();

        view->tick();
        traces->publishIfWanted();
        EXPECT_EQ (traces->publications() - before, c.asks ? 1u : 0u)
            << (int) c.input << (int) c.output << (int) c.left << (int) c.right;
    }
}

TEST (PlayPosition, HeadTailAndWrap)
{
    struct Case { float phase, rate, head, tail; };
    const Case cases[] = {
        { 3.25f, 1.0f, 0.25f, 0.25f - 1.0f / 2.9f + 1.0f },   // 0.905: wraps past the end
        { 0.5f, 1.0f, 0.5f, 0.5f - 1.0f / 2.9f },
        { 7.9f, 2.8f, 0.9f, 0.9f - 2.8f / 2.9f + 1.0f },
        { 7.9f, 2.81f, 0.999f, 0.2f },                         // fast: most of the cycle
    };

    for (const auto& c : cases)
    {
        PlayPosition p;
        EXPECT_FALSE (p.get().active);
        p.set (c.phase, c.rate);
        EXPECT_TRUE (p.get().active);
        EXPECT_NEAR (p.get().head, c.head, 1.0e-5f) << c.phase;
        EXPECT_NEAR (p.get().tail, c.tail, 1.0e-5f) << c.phase;
    }
}

//==============================================================================
TEST_F (View, GridLinesAndCycleBoundariesAtTheirPixels)
{
    struct Case { bool triplet; int x, y; std::initializer_list<int> alphas; const char* what; };
    const Case cases[] = {
        { false, 20, 35, { 0x08 }, "1/64 time line" },
        { false, 20, 62, { 0x08, 0x0c }, "1/16 time line, over a 1/64 one" },
        { false, 20, 171, { 0x08, 0x0c, 0x14 }, "1/4 time line, over all three" },
        { false, 20, 40, {}, "between time lines" },
        { false, 26, 5, { 0x08 }, "1/16 value line, into the time margin" },
        { false, 73, 5, { 0x08, 0x0c, 0x14 }, "1/4 value line" },
        { false, 20, 26, { 0x59 }, "cycle start" },
        { false, 20, 606, { 0x59 }, "cycle end" },
        { false, 262, 26, { 0x08, 0x0c, 0x14 }, "the boundary stops short of the value margin" },
        { false, 8, 316, {}, "time lines stay inside the value margins" },
        { true, 20, 35, {}, "no 1/64 line on the triplet grid" },
        { true, 20, 38, { 0x08 }, "1/48 time line" },
        { true, 20, 74, { 0x08, 0x0c }, "1/12 time line" },
        { true, 20, 219, { 0x08, 0x0c, 0x14 }, "1/3 time line" },
        { true, 31, 5, { 0x08 }, "1/12 value line" },
    };

    auto scene = view->makeScene();
    scene.scope = nullptr;
    scene.showWave = false;

    for (const auto& c : cases)
    {
        scene.triplet = c.triplet;
        const auto pixel = render (scene).getPixelAt (c.x, c.y);
        EXPECT_NEAR (pixel.getRed(), greyOf (c.alphas), 1) << c.what;
        EXPECT_EQ (pixel.getRed(), pixel.getBlue()) << c.what;
    }
}

TEST_F (View, APointsRingsShowItsType)
{
    // Centred on a pixel corner (value pixel 150, time pixel 316); pixel k to the right of
    // it spans the radii k..k+1. '+' lighter than without the point, '-' darker, '=' same.
    struct Case { int type; bool hovered; const char* rings; };
    const Case cases[] = {
        { 1, false, "--+-==" },    // rings of diameter 3 (dark), 5 (light), 7 (dark)
        { 2, false, "+++--=" },    // a light disc of 5 with a grey ring, a dark ring of 8
        { 3, false, "++++--=" },   // a light disc of 7 with a grey ring, a dark ring of 10
        { 1, true, "--+-++++=" },  // and the halo ring around a hovered one
    };

    auto scene = view->makeScene();
    scene.scope = nullptr;
    scene.table = nullptr;
    WavePoints points {};
    scene.points = &points;
    const float y = 1.0f - 139.0f / 251.0f;
    const auto bare = render (scene, juce::Colour (0xff808080));

    for (const auto& c : cases)
    {
        points.x[0] = 4096;
        points.y[0] = y;
        points.type[0] = c.type;
        scene.hoveredPoint = c.hovered ? 0 : -1;
        const auto image = render (scene, juce::Colour (0xff808080));

        for (int k = 0; c.rings[k] != 0; ++k)
        {
            const int with = juce::roundToInt (image.getPixelAt (150 + k, 316).getBrightness() * 255.0f);
            const int without = juce::roundToInt (bare.getPixelAt (150 + k, 316).getBrightness() * 255.0f);
            const char seen = with > without + 8 ? '+' : (with < without - 8 ? '-' : '=');
            EXPECT_EQ (seen, c.rings[k]) << "type " << c.type << (c.hovered ? " hovered" : "") << ", pixel " << k;
        }
    }
}

TEST_F (View, OscilloscopeBarsForAKnownTraceAndZoom)
{
    auto& t = *traces;
    for (int k = 0; k < ScopeTrace::kMaxColumns; ++k)
    {
        t[ScopeTraceSet::kInputLeft].minimum[k] = -0.25f;
        t[ScopeTraceSet::kInputLeft].maximum[k] = 0.5f;
        t[ScopeTraceSet::kInputRight].minimum[k] = -0.25f;
        t[ScopeTraceSet::kInputRight].maximum[k] = 0.1f;
        t[ScopeTraceSet::kOutputRight].maximum[k] = 0.75f;
    }

    // The view paints the copy the audio thread hands over when asked: ask, copy, take.
    view->tick();
    t.publishIfWanted();
    view->tick();

    auto scene = view->makeScene();
    scene.editable = false;
    scene.showWave = false;
    const auto input = juce::Colour (0x66787878);
    const auto output = WavePainter::outputScopeColour (scene.waveColour);
    auto over = [] (juce::Colour c) { return juce::Colours::black.overlaidWith (c); };

    // Unity zoom: the bars reach half of the 120 px for 0.5, a quarter for 0.25; the
    // output's bars lie over the input's.
    scene.scopeZoom = 5.0f / 13.0f;
    auto image = render (scene);
    expectColour (image.getPixelAt (75, 100), over (input), 2, "left bar, 133 - 60 + 0.75 .. 133");
    expectColour (image.getPixelAt (72, 100), juce::Colours::black, 0, "beyond the left bar");
    expectColour (image.getPixelAt (167, 100), over (input).overlaidWith (output), 2, "right bars, 140 .. 169.25");
    expectColour (image.getPixelAt (170, 100), over (output), 2, "only the output's beyond the input's");
    expectColour (image.getPixelAt (228, 100), over (output), 2, "up to 140 + 90 - 0.75");
    expectColour (image.getPixelAt (231, 100), juce::Colours::black, 0, "beyond the output's bar");
    expectColour (image.getPixelAt (100, 20), juce::Colours::black, 0, "nothing in the time margin");

    // One thirteenth more doubles them; they stop at their full reach.
    scene.scopeZoom = 6.0f / 13.0f;
    image = render (scene);
    expectColour (image.getPixelAt (14, 100), over (input), 2, "left bar at full reach");
    expectColour (image.getPixelAt (12, 100), juce::Colours::black, 0, "not beyond it");
}

// Opened on a running processor, the view shows the whole current trace, as the audio
// thread has it, after one cycle of the oscillator and one tick.
TEST_F (View, ShowsTheWholeTraceWithinOneCycleOfOpening)
{
    // "Hertz Synced" at 20 Hz: 2205 samples a cycle, five blocks.
    p.applyParameter (ParameterTable::kSpeedType, valueOfStep (3, 7));
    p.applyParameter (ParameterTable::kSpeed, (float) (std::log2 (20.0 / 0.02) / 18.0));
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);
    auto block = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        p.processBlock (buffer, midi);
    };

    for (int i = 0; i < 12; ++i)
        block();

    // A 50 ms tick comes about every fourth block.
    for (int i = 0; i < 5; ++i)
    {
        if (i % 4 == 0)
            view->tick();
        block();
    }

    view->tick();
    const auto* shown = view->makeScene().scope;
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (sameAsTraces (*shown, *traces));

    const int columns = (*traces)[0].getColumns();
    ASSERT_EQ (columns, view->getGeometry().timeExtent());
    int empty = 0;
    for (int t = 0; t < ScopeTraceSet::kNumTraces; ++t)
        for (int k = 0; k < columns; ++k)
            empty += shown->minimum[t][k] < shown->maximum[t][k] ? 0 : 1;
    EXPECT_EQ (empty, 0) << "every column gathered noise";
}

// Where the wave line of the ramp table crosses screen row y, and its colour there.
juce::Colour lineAt (const juce::Image& image, const WaveGeometry& g, const std::atomic<float>* table, int y)
{
    const float step = 8192.0f / (float) g.timeExtent();
    float position = 0.0f;
    for (int i = 1; i <= y - g.timeMargin; ++i)
        position += step;
    const float pixel = g.valuePixelOfTable (table[(int) position]);
    return image.getPixelAt ((int) std::floor (pixel), y);
}

TEST_F (View, ThePlayPositionLightsTheLineAndWrapsPastTheEnd)
{
    auto scene = view->makeScene();
    scene.scope = nullptr;
    scene.editable = true;
    const auto c1 = scene.waveColour;
    const float w = std::sqrt (0.691f * std::pow (c1.getFloatGreen(), 2.0f) + 0.241f * std::pow (c1.getFloatRed(), 2.0f)
                               + 0.068f * std::pow (c1.getFloatBlue(), 2.0f));
    const auto& g = scene.geometry;

    expectColour (lineAt (render (scene), g, ramp, 316), c1, 1, "still: the wave colour");

    view->setPlayPosition (3.25f, 1.0f);
    scene.play = view->makeScene().play;
    const auto image = render (scene);
    const float ends = w * (1.0f - 0.905f) / (1.25f - 0.905f);

    expectColour (lineAt (image, g, ramp, 170), c1.interpolatedWith (juce::Colours::white, w), 4, "head at 0.25");
    expectColour (lineAt (image, g, ramp, 316), c1, 2, "between head and tail");
    expectColour (lineAt (image, g, ramp, 27), c1.interpolatedWith (juce::Colours::white, ends), 4, "cycle start");
    // Row 600 is at 574.5 / 580 of the cycle, most of the way from the tail to the end.
    const float nearEnd = (574.5f / 580.0f - 0.905f) / (1.0f - 0.905f);
    expectColour (lineAt (image, g, ramp, 600), c1.interpolatedWith (juce::Colours::white, ends * nearEnd), 4,
                  "towards the cycle's end");
    expectColour (lineAt (image, g, ramp, 550), c1, 2, "just before the tail at 0.905");
    EXPECT_GT (lineAt (image, g, ramp, 170).getBrightness(), lineAt (image, g, ramp, 120).getBrightness());
}

TEST_F (View, TheLineGreysWhileTheAudioSideIsStopped)
{
    auto lineColour = [&]
    {
        auto scene = view->makeScene();
        scene.scope = nullptr;
        return lineAt (render (scene), scene.geometry, ramp, 316);
    };
    const juce::Colour orange (0xffec7811);

    p.releaseResources();
    editor.dispatcher.deliverQueued();
    EXPECT_TRUE (view->isDimmed());
    expectColour (lineColour(), orange.withMultipliedSaturation (0.1f).withMultipliedBrightness (0.8f), 1, "greyed");

    p.prepareToPlay (44100.0, 512);
    editor.dispatcher.deliverQueued();
    EXPECT_FALSE (view->isDimmed());
    expectColour (lineColour(), orange, 1, "back in colour");
}

//==============================================================================
TEST (WaveViewInTheProductWindow, PlacedRegisteredFedAndGivenItsToolbar)
{
    ProcessorProbe p;
    std::unique_ptr<AudioEditor> editor (static_cast<AudioEditor*> (p.createEditor()));
    editor->drainParameterMailbox();

    WaveControl* view = nullptr;
    ButtonRow* toolbar = nullptr;
    for (auto* child : editor->getBackground()->getChildren())
    {
        if (auto* v = dynamic_cast<WaveControl*> (child))
            view = v;
        if (auto* r = dynamic_cast<ButtonRow*> (child))
            toolbar = r;
    }

    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (35, 0, 273, 632));
    EXPECT_TRUE (view->getWantsKeyboardFocus());
    EXPECT_EQ (JucePlugin_EditorRequiresKeyboardFocus, 1) << "hosts hand the keys to the editor";

    // The wave the program shows arrived through the mailbox.
    auto& state = p.getWaveEditorState();
    for (int slot = 0; slot < kPointsPerWave; ++slot)
        EXPECT_EQ (state.rows[0].type[slot], p.model->waves[0].points[slot].type.getStep()) << slot;

    editor->setPlayPosition (3.25f, 1.0f);
    EXPECT_TRUE (view->makeScene().play.active);
    EXPECT_NEAR (view->makeScene().play.head, 0.25f, 1.0e-6f);

    ASSERT_NE (toolbar, nullptr);
    EXPECT_EQ (toolbar->getPosition(), juce::Point<int> (307, 51));
    ASSERT_EQ (toolbar->getNumChildComponents(), 10);

    // The steps and snap buttons follow the toggles, whoever flips them.
    auto* steps = dynamic_cast<juce::Button*> (toolbar->getChildComponent (1));
    auto* snap = dynamic_cast<juce::Button*> (toolbar->getChildComponent (2));
    EXPECT_EQ (steps->getHeight(), 24);
    view->getGestures().toggleStepsDrawing (true);
    view->getGestures().toggleSnap();
    editor->dispatcher.deliverQueued();
    EXPECT_TRUE (steps->getToggleState());
    EXPECT_TRUE (snap->getToggleState());
    view->getGestures().toggleSnap();
    editor->dispatcher.deliverQueued();
    EXPECT_FALSE (snap->getToggleState());
    state.stepsDrawing = 0;
}

// Built with ThreadSanitizer this shows that the display tables, their flags, the traces'
// copies and the play position cross from the audio thread without a race.
TEST (WaveViewInTheProductWindow, PaintsAndEditsWhileAudioRuns)
{
    ProcessorProbe p;
    p.prepareToPlay (44100.0, 256);
    std::unique_ptr<AudioEditor> editor (static_cast<AudioEditor*> (p.createEditor()));
    WaveControl* view = nullptr;
    for (auto* child : editor->getBackground()->getChildren())
        if (auto* v = dynamic_cast<WaveControl*> (child))
            view = v;
    ASSERT_NE (view, nullptr);

    juce::Image image (juce::Image::RGB, view->getWidth(), view->getHeight(), true);
    const int x = PointParameter::indexOf (ParameterTable::kFirstWavePoint, 0, 0, PointParameter::kX);
    const auto& traces = *p.getOscilloscope()->getScopeSource (0);
    {
        AudioThread audio (p, 256);

        // The second copy is made only once the view has taken the first: by then it has
        // painted a copy the audio thread handed over. The bound only stops a broken view.
        for (int round = 0; round < 200 || (traces.publications() < 2 && round < 5000); ++round)
        {
            editor->setParameterStep (x, (round * 97) % 8192);   // rebuilds the shown wave's table
            editor->drainParameterMailbox();
            editor->tickAllClients();
            juce::Graphics g (image);
            view->paintEntireComponent (g, false);
        }
    }

    EXPECT_TRUE (view->makeScene().play.active);
    EXPECT_GE (traces.publications(), 2u) << "the view took copies while audio ran";
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
