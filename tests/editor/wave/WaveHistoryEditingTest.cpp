// Undo, redo, copy, paste, randomize, the preset shapes and the context menu of the wave
// view, checked through the processor's point parameters: what the host hears is what
// it records and plays.
#include "WaveFixture.h"
#include "engine/dsp/Wave.h"
#include "engine/dsp/WaveProcessor.h"

#include <map>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using History = WaveViewFixture;
using F = PointParameter;

// A whole row (paste, undo, a shape) reaches the engine whole: a block that comes while
// it is half sent, as a host's audio thread may at any moment, starts no rebuild of the
// wave from half of it.
TEST_F (History, ABlockInTheMiddleOfAWholeRowStartsNoRebuildOfHalfOfIt)
{
    // A block is 64 samples at 48 kHz. The two silent blocks let the engine settle first, so a
    // non-zero build stage seen later can only come from the row applied below.
    auto& wave = *p.getWaveProcessor()->getWave (0);
    p.prepareToPlay (48000.0, 64);
    p.processSilence (64);
    p.processSilence (64);
    ASSERT_EQ (wave.buildStage, 0);

    // Eight points at x 0, 1000, … 7000 with values alternating 0.1 and 0.9, all of type 1. The
    // other slots stay zero-initialised, so up to three fields per slot change and the row needs
    // well over five parameter messages.
    WavePoints target {};
    for (int slot = 0; slot < 8; ++slot)
    {
        target.x[slot] = 1000 * slot;
        target.y[slot] = slot % 2 == 0 ? 0.1f : 0.9f;
        target.type[slot] = 1;
    }

    // The host hears each change as it is made; the fifth one is followed by a block.
    struct BlockMidway : juce::AudioProcessorListener
    {
        // Runs one audio block from inside the host callback, at the fifth change, while the rest
        // of the row is still unsent. It records the build stage the wave reached in that block.
        ProcessorProbe& processor;
        Wave& w;
        int changes = 0;
        int stageAfterBlock = -1;

        BlockMidway (ProcessorProbe& p, Wave& wave) : processor (p), w (wave) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            // Counting starts at one, so the block runs after exactly five changes have reached
            // the processor. That is part-way through the first two slots of the row.
            if (++changes == 5)
            {
                processor.processSilence (64);
                stageAfterBlock = w.buildStage;
            }
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } midway (p, wave);

    p.addListener (&midway);
    view->applyRow (0, target);
    p.removeListener (&midway);

    // With five changes or fewer the block never ran and stageAfterBlock would still be -1, so the
    // check below would prove nothing.
    ASSERT_GT (midway.changes, 5);
    EXPECT_EQ (midway.stageAfterBlock, 0) << "a rebuild began from half of the row";

    // Once the row is complete, two more blocks must leave the wave neither mid-build nor dirty.
    p.processSilence (64);
    p.processSilence (64);
    EXPECT_EQ (wave.buildStage, 0);
    EXPECT_EQ (wave.dirty, 0) << "the whole row was built once it was complete";
}

TEST_F (History, UndoRestoresADragAndRedoRepeatsIt)
{
    place (0, 2000, 0.5f, 1);
    // Presses on the drawn point, drags it 50 time pixels and 20 value pixels, and releases there:
    // one whole drag, and so one history step.
    press (timeOf (2000), valueOf (0.5f));
    drag (timeOf (2000) + 50, valueOf (0.5f) + 20);
    release (timeOf (2000) + 50, valueOf (0.5f) + 20);
    const int draggedX = x (0);
    const float draggedY = y (0);
    ASSERT_NE (draggedX, 2000);
    // Only what the undo itself sends is counted below.
    host.calls.clear();

    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 2000);
    EXPECT_FLOAT_EQ (y (0), 0.5f);
    EXPECT_EQ (host.count ('v', index (0, F::kX)), 1) << "the host hears the undo";
    // The undo reaches the host as one gesture, a begin and an end around a single value change of
    // x.
    EXPECT_EQ (host.count ('b', index (0, F::kX)), 1);
    EXPECT_EQ (host.count ('e', index (0, F::kX)), 1);

    view->getGestures().applyModifier (WaveGestures::Redo);
    EXPECT_EQ (x (0), draggedX);
    EXPECT_FLOAT_EQ (y (0), draggedY);

    // The first redo used up the only forward step, so this one only posts a tip.
    view->getGestures().applyModifier (WaveGestures::Redo);
    EXPECT_EQ (postedTips().back(), "There is no edit to redo.");
}

TEST_F (History, ANewEditAfterUndoDropsTheRedoTail)
{
    place (0, 2000, 0.5f, 1);
    // TimeLater moves the point from 2000 to 2512. The undo brings it back to 2000, which leaves
    // 2512 as a redo step.
    view->getGestures().applyModifier (WaveGestures::TimeLater);
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 2000);

    // The new edit, 2000 − 512 = 1488, replaces that redo step, so the redo below finds nothing
    // and x stays at 1488.
    view->getGestures().applyModifier (WaveGestures::TimeEarlier);
    EXPECT_EQ (x (0), 1488);
    view->getGestures().applyModifier (WaveGestures::Redo);
    EXPECT_EQ (x (0), 1488);
    EXPECT_EQ (postedTips().back(), "There is no edit to redo.");
}

TEST_F (History, UndoPastTheFirstSnapshotOnlyTellsSo)
{
    place (0, 2000, 0.5f, 1);
    view->getGestures().applyModifier (WaveGestures::TimeLater);   // two snapshots: 2000 and 2512
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 2000);
    host.calls.clear();

    // The history already stands at its first snapshot: no parameter is sent, and only the tip is
    // posted.
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 2000);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (postedTips().back(), "There is no edit to undo.");
}

TEST_F (History, AChangeFromTheHostBecomesAStepOfItsOwn)
{
    place (0, 2000, 0.5f, 1);
    view->getGestures().applyModifier (WaveGestures::TimeLater);   // 2000, 2512
    // Written through the editor, outside the view's own gestures, as automation would be. The
    // history becomes 2000, 2512, 6000, 6512, so two undos reach 6000 and then 2512.
    place (0, 6000, 0.5f, 1);                       // automation
    view->getGestures().applyModifier (WaveGestures::TimeLater);   // 6000, 6512

    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 6000);
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (x (0), 2512);
}

TEST_F (History, CopyAndPasteGoThroughTheParametersAndPasteIntoTheSameWaveAddsNoStep)
{
    // Nothing has been copied yet, so paste only posts this tip.
    view->getGestures().performMenuItem (WaveControlPopup::paste);
    EXPECT_EQ (postedTips().back(), "There is no copied waveform to paste from buffer.");

    place (0, 1000, 0.25f, 2);
    place (3, 5000, 0.75f, 3);
    view->getGestures().performMenuItem (WaveControlPopup::copy);
    EXPECT_EQ (postedTips().back(), "Copied waveform to buffer.");

    view->getGestures().performMenuItem (WaveControlPopup::paste);
    // Step count after the first paste. Pasting the same copy again onto the same wave must leave
    // it as it is.
    const int steps = state.history (0).size();
    view->getGestures().performMenuItem (WaveControlPopup::paste);
    EXPECT_EQ (state.history (0).size(), steps);
    EXPECT_EQ (postedTips().back(), "Pasted waveform from buffer.");

    // Into wave 2: its parameters read back the copied wave; undo takes it back.
    editor.setParameterStep (ParameterTable::kVisibleWave, 2);
    host.calls.clear();
    // The view follows kVisibleWave, which it registered for in SetUp, so this paste writes wave
    // 2's point parameters. Those are read back through index (slot, field, 2).
    view->getGestures().performMenuItem (WaveControlPopup::paste);
    auto wave2 = [&] (int slot, int field) { return p.getParameter (index (slot, field, 2)); };
    EXPECT_EQ (stepOfValue (wave2 (0, F::kX), 8192), 1000);
    EXPECT_FLOAT_EQ (wave2 (3, F::kY), 0.75f);
    EXPECT_EQ (stepOfValue (wave2 (3, F::kType), 4), 3);
    EXPECT_GT (host.count ('v', index (3, F::kType, 2)), 0);

    // Undo acts on wave 2's history and sets the pasted slots back to type 0.
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (stepOfValue (wave2 (0, F::kType), 4), 0);
    EXPECT_EQ (stepOfValue (wave2 (3, F::kType), 4), 0);
}

TEST_F (History, RandomizeOnAnEmptyWaveChangesNothingButTellsSo)
{
    // With no points there is nothing to randomise. The host hears nothing, but the tip is still
    // posted.
    view->getGestures().applyModifier (WaveGestures::Randomize);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (postedTips().back(), "Randomized existing points.");
}

TEST_F (History, UndoAndRedoLeaveTheProcessorHoldingEveryPointOfTheRestoredWave)
{
    place (0, 1000, 0.25f, 2);
    place (4, 7000, 0.75f, 3);
    // Three points in slots apart from each other, including slot 39, so the whole row is checked,
    // not just its first entries.
    place (39, 8191, 0.0f, 1);
    // Reads every slot back from the processor's parameters, not from the view, so the comparisons
    // show what the host would record.
    auto processorRow = [&]
    {
        WavePoints r {};
        for (int s = 0; s < kPointsPerWave; ++s)
        {
            r.x[s] = x (s);
            r.y[s] = y (s);
            r.type[s] = type (s);
        }
        return r;
    };

    const auto before = processorRow();
    view->getGestures().applyModifier (WaveGestures::ShapeTriangle);
    const auto after = processorRow();
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_TRUE (WaveHistory::sameRow (processorRow(), before));
    view->getGestures().applyModifier (WaveGestures::Redo);
    EXPECT_TRUE (WaveHistory::sameRow (processorRow(), after));
    // Shows the shape really changed the row; otherwise the two checks above would pass trivially.
    EXPECT_FALSE (WaveHistory::sameRow (before, after));
}

TEST_F (History, TheSineShapeGivesItsFourPoints)
{
    // A point the sine does not use: the shape turns it off as type 0 but keeps its x and y, as
    // the case for slot 9 checks.
    place (9, 100, 0.1f, 2);
    view->getGestures().applyModifier (WaveGestures::ShapeSine);

    struct Case { int slot, px; float py; int ptype; };
    // Sine points at quarter cycles of 8192 (0, 2048, 4096, 6144), with values 0.5, 1, 0.5, 0 and
    // types alternating 3 and 1.
    for (const auto& c : { Case { 0, 0, 0.5f, 3 }, Case { 1, 2048, 1.0f, 1 }, Case { 2, 4096, 0.5f, 3 },
                           Case { 3, 6144, 0.0f, 1 }, Case { 9, 100, 0.1f, 0 } })
    {
        EXPECT_EQ (x (c.slot), c.px) << c.slot;
        EXPECT_FLOAT_EQ (y (c.slot), c.py) << c.slot;
        EXPECT_EQ (type (c.slot), c.ptype) << c.slot;
    }

    // Undo brings back slot 9's type 2 and removes the sine's point in slot 0.
    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (type (9), 2);
    EXPECT_EQ (type (0), 0);
}

TEST_F (History, AProgramBecomingCurrentStartsTheHistoriesAfresh)
{
    place (0, 2000, 0.5f, 1);
    view->getGestures().applyModifier (WaveGestures::TimeLater);
    p.setCurrentProgram (1);
    // The parameter mailbox and the queued events are both delivered, so the view has seen the
    // program change before the undo runs.
    editor.drainParameterMailbox();
    editor.dispatcher.deliverQueued();

    view->getGestures().applyModifier (WaveGestures::Undo);
    EXPECT_EQ (postedTips().back(), "There is no edit to undo.");
}

//==============================================================================
struct Menu : public WaveViewFixture
{
    // What an item shows: its text, whether it can be picked, and whether it has a tick.
    struct State { juce::String text; bool enabled, ticked; };

    // The items of the menu a right click on empty space opens.
    std::map<int, State> openMenu()
    {
        // A right press at time 600, value 250, away from any placed point. The fixture's opener
        // keeps the menu instead of showing it.
        press (600, 250, right());
        std::map<int, State> items;
        // If no menu opened, the empty map makes the size check fail rather than menus.back() run
        // on an empty vector.
        if (menus.empty())
            return items;

        // Items with id 0 carry no command, as with separators and section headers, and are left
        // out. Six items remain, with ids 1, 2, 4, 5, 7 and 8.
        for (juce::PopupMenu::MenuItemIterator it (menus.back().menu); it.next();)
            if (const auto& item = it.getItem(); item.itemID != 0)
                items[item.itemID] = { item.text, item.isEnabled, item.isTicked };
        return items;
    }
};

TEST_F (Menu, ItemsAndStatesFollowTheWaveAndTheClipboard)
{
    struct Case { int points; bool selectAll, flip; };
    // With 0 points neither select all nor flip is enabled. One point enables only flip. Two
    // points enable both.
    for (const auto& c : { Case { 0, false, false }, Case { 1, false, true }, Case { 2, true, true } })
    {
        clearWave();
        for (int s = 0; s < c.points; ++s)
            place (s, 1000 + 1000 * s, 0.5f, 1);

        auto items = openMenu();
        SCOPED_TRACE (c.points);
        ASSERT_EQ (items.size(), 6u);
        EXPECT_EQ (items[1].text, "Select all points");
        EXPECT_EQ (items[1].enabled, c.selectAll);
        EXPECT_EQ (items[4].text, "Flip channels");
        EXPECT_EQ (items[4].enabled, c.flip);
        EXPECT_EQ (items[8].text, "Paste");
        EXPECT_FALSE (items[8].enabled) << "nothing copied yet";
    }

    auto items = openMenu();
    EXPECT_EQ (items[2].text, "Steps drawing");
    EXPECT_FALSE (items[2].ticked);
    EXPECT_EQ (items[5].text, "Show triplets");
    EXPECT_TRUE (items[5].enabled);
    EXPECT_EQ (items[7].text, "Copy");

    // Picks Copy from the last menu kept. The next menu then offers Paste enabled.
    menus.back().chosen (WaveControlPopup::copy);
    EXPECT_TRUE (openMenu()[8].enabled);

    menus.back().chosen (WaveControlPopup::selectAll);
    EXPECT_TRUE (view->getGestures().hasSelection());

    menus.back().chosen (WaveControlPopup::stepsDrawing);
    EXPECT_TRUE (openMenu()[2].ticked);
    // Dismissing the menu (id 0) after the tick was set leaves steps drawing switched on.
    menus.back().chosen (0);
    EXPECT_EQ (state.stepsDrawing, 1);
}

TEST_F (Menu, ShowTripletsSwitchesSnappingRowsAndColumns)
{
    for (int s = 0; s < 10; ++s)
        place (s, 100 + 700 * s, 0.5f, 1);
    // Snapping is on, so randomising is held to the grid that the triplet option chooses.
    state.snapToGrid = 1;

    for (bool triplets : { false, true })
    {
        if (triplets)
        {
            // Only needed so that a kept menu exists whose callback can pick Show triplets.
            openMenu();
            menus.back().chosen (WaveControlPopup::showTriplets);
        }

        const auto g = WaveEdits::Grid::of (triplets);
        EXPECT_EQ (openMenu()[5].ticked, triplets);
        EXPECT_EQ (view->makeScene().triplet, triplets);
        // The plain grid has 64 time divisions, 16 value rows and 16 step columns. The triplet
        // grid has 48, 12 and 12.
        EXPECT_EQ (g.timeDivisions, triplets ? 48 : 64);
        EXPECT_EQ (g.valueRows, triplets ? 12 : 16);
        EXPECT_EQ (g.stepColumns, triplets ? 12 : 16);

        // Randomizing on the grid lands every point on the grid's rows, and on its
        // columns unless the drawn time was taken and the point kept its own.
        int before[10];
        for (int s = 0; s < 10; ++s)
            before[s] = x (s);
        view->getGestures().applyModifier (WaveGestures::Randomize);
        for (int s = 0; s < 10; ++s)
        {
            const float row = y (s) * (float) g.valueRows;
            EXPECT_NEAR (row, std::round (row), 1e-4) << s;
            // Column position in grid units. For example, with 64 divisions a grid line falls
            // every 128 x.
            const double column = x (s) * g.timeDivisions / 8192.0;
            // The tolerance is one x unit in grid units. This covers the triplet grid, whose lines
            // fall every 8192/48 ≈ 170.67 x and so must round to a whole x.
            const bool onColumn = std::abs (column - std::round (column)) < (double) g.timeDivisions / 8192.0 + 1e-9;
            EXPECT_TRUE (onColumn || x (s) == before[s]) << s;
        }
    }
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
