// The product window's trigger section: the meter and lamp fed through the editor's mailbox,
// the threshold line, the controls' places and the source menu used with the pointer.
#include "ProductEditorFixture.h"
#include "support/MessageLoop.h"
#include "editor/EditorSettings.h"
#include "editor/ImagePanel.h"
#include "editor/Knob.h"
#include "editor/Label.h"
#include "editor/Menu.h"
#include "editor/Palette.h"
#include "editor/TriggerLamp.h"
#include "editor/TriggerMeter.h"
#include "plugin/AudioEditor.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct TriggerSection : public ProductEditorFixture
{
    void SetUp() override
    {
        ProductEditorFixture::SetUp();
        tick();
    }

    // One turn of the editor's 50 ms timer.
    void tick()
    {
        deliver();
        editor->tickAllClients();
    }

    void hostValue (int index, float value)
    {
        p.setParameter (index, value);
        p.drainParameterChanges();
        tick();
    }

    template <typename T>
    T* controlFor (int index)
    {
        for (auto* c : all<AudioControl>())
            if (c->getParameterIndex() == index)
                if (auto* t = dynamic_cast<T*> (c))
                    return t;
        return nullptr;
    }

    TriggerMeter& meter()
    {
        auto found = all<TriggerMeter>();
        EXPECT_EQ (found.size(), 1u);
        return *found.front();
    }

    TriggerLamp& lamp()
    {
        auto found = all<TriggerLamp>();
        EXPECT_EQ (found.size(), 1u);
        return *found.front();
    }

    // The audio thread's side: the editor as the processor sees it.
    EditorMailbox& mailbox() { return *editor; }
};

// Whether the meter's bar is lit at a level: brighter than the empty well.
bool barLitAt (TriggerMeter& m, float db)
{
    return pixelOf (m, juce::roundToInt (m.xOfDb (db)), 4).getBrightness() > 0.3f;
}

TEST_F (TriggerSection, TheMeterShowsAPostedLevelAfterATickAndFallsBack)
{
    auto& m = meter();
    mailbox().setTriggerLevel (0.5f, false);   // -6 dB
    mailbox().setTriggerLevel (0.1f, false);   // a quieter slice later: the peak counts
    EXPECT_EQ (m.getLevelDb(), TriggerMeter::kFloorDb) << "nothing shows before the tick";
    EXPECT_FALSE (barLitAt (m, -20.0f));

    tick();
    EXPECT_NEAR (m.getLevelDb(), -6.02f, 0.05f);
    EXPECT_TRUE (barLitAt (m, -20.0f));
    EXPECT_FALSE (barLitAt (m, -3.0f));

    // No more posts: the bar falls back, the peak mark stays a while longer.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_LT (m.getLevelDb(), -15.0f);
    EXPECT_NEAR (m.getPeakDb(), -6.02f, 0.05f);

    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_EQ (m.getLevelDb(), TriggerMeter::kFloorDb);
    EXPECT_EQ (m.getPeakDb(), TriggerMeter::kFloorDb);
    EXPECT_FALSE (barLitAt (m, -50.0f));
}

TEST_F (TriggerSection, ALouderSliceLiftsTheFallingBarAtOnce)
{
    auto& m = meter();
    mailbox().setTriggerLevel (0.1f, false);   // -20 dB
    tick();
    tick();
    const float falling = m.getLevelDb();
    EXPECT_LT (falling, -20.0f);

    mailbox().setTriggerLevel (1.0f, false);
    tick();
    EXPECT_NEAR (m.getLevelDb(), 0.0f, 0.01f);
}

TEST_F (TriggerSection, AHitLightsTheLampForAboutATenthOfASecond)
{
    auto& l = lamp();
    mailbox().setTriggerLevel (0.9f, true);
    EXPECT_FALSE (l.isLit()) << "the audio thread only stores; the tick shows";

    tick();
    EXPECT_TRUE (l.isLit());
    const auto lit = pixelOf (l, TriggerLamp::kSize / 2, TriggerLamp::kSize / 2);
    EXPECT_GT (lit.getBrightness(), 0.8f);

    // Slices without a hit keep coming while the lamp is lit.
    mailbox().setTriggerLevel (0.5f, false);
    tick();
    EXPECT_TRUE (l.isLit()) << "lit for " << TriggerLamp::kLitTicks * AudioEditorBase::kTickMs << " ms";

    mailbox().setTriggerLevel (0.5f, false);
    tick();
    EXPECT_FALSE (l.isLit());
    EXPECT_LT (pixelOf (l, TriggerLamp::kSize / 2, TriggerLamp::kSize / 2).getBrightness(), 0.3f);

    // A later hit lights it again.
    mailbox().setTriggerLevel (0.9f, true);
    tick();
    EXPECT_TRUE (l.isLit());
}

TEST_F (TriggerSection, TheThresholdLineFollowsTheThresholdParameter)
{
    auto& m = meter();
    hostValue (ParameterTable::kTrigger, valueOfStep (1, 3));

    // The line is the only thing in the meter's bottom row.
    auto lineX = [&] {
        const auto image = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, image.getHeight() - 1).getBrightness() > 0.5f)
                return x;
        return -1;
    };

    const std::pair<float, float> cases[] = { { 0.25f, -45.0f }, { 0.75f, -15.0f }, { 0.5f, -30.0f } };

    for (auto [value, db] : cases)
    {
        hostValue (ParameterTable::kThreshold, value);
        EXPECT_FLOAT_EQ (m.getThresholdDb(), db);
        EXPECT_NEAR (lineX(), 1.0f + 68.0f * (db + 60.0f) / 60.0f, 1.0f) << value;
        EXPECT_EQ (controlFor<Knob> (ParameterTable::kThreshold)->getValueLabel()->getText(),
                   juce::String (db, 1) + "dB");
    }

    // A level past the line is drawn in the accent colour, one under it is not.
    hostValue (ParameterTable::kThreshold, 0.5f);
    mailbox().setTriggerLevel (juce::Decibels::decibelsToGain (-10.0f), false);
    tick();
    EXPECT_EQ (pixelOf (m, juce::roundToInt (m.xOfDb (-20.0f)), 4), Palette::colourAccent);
    EXPECT_NE (pixelOf (m, juce::roundToInt (m.xOfDb (-40.0f)), 4), Palette::colourAccent);
}

TEST_F (TriggerSection, ControlsSitInTheBandAndCoverNoOtherControl)
{
    std::vector<juce::Component*> section = {
        controlFor<Menu> (ParameterTable::kTrigger),
        controlFor<Menu> (ParameterTable::kDetect),
        controlFor<Knob> (ParameterTable::kThreshold),
        controlFor<Knob> (ParameterTable::kHold),
        &meter(),
        &lamp(),
    };

    // Below the output knobs, above the info heading; right edge that of the "Smooth" knob.
    const juce::Rectangle<int> band (335, 272, 508 - 335, 352 - 272);

    for (auto* c : section)
    {
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->getParentComponent(), static_cast<juce::Component*> (editor->getBackground()));
        EXPECT_TRUE (band.contains (c->getBounds())) << c->getBounds().toString();
        EXPECT_TRUE (c->isVisible());

        for (auto* other : section)
            EXPECT_TRUE (other == c || ! other->getBounds().intersects (c->getBounds()))
                << c->getBounds().toString() << " and " << other->getBounds().toString();

        for (auto* other : editor->getBackground()->getChildren())
        {
            const bool existing = std::find (section.begin(), section.end(), other) == section.end();
            EXPECT_FALSE (existing && other->isVisible() && other->getBounds().intersects (c->getBounds()))
                << c->getBounds().toString() << " covers " << other->getBounds().toString();
        }
    }

    // In the columns of the output knobs above them.
    EXPECT_EQ (controlFor<Knob> (ParameterTable::kThreshold)->getX(), controlFor<Knob> (ParameterTable::kMix)->getX());
    EXPECT_EQ (controlFor<Knob> (ParameterTable::kHold)->getX(), controlFor<Knob> (ParameterTable::kSmooth)->getX());
    EXPECT_EQ (controlFor<Menu> (ParameterTable::kTrigger)->getText(), "Notes");
}

TEST_F (TriggerSection, DetectorSettingsRestWhileNotesTrigger)
{
    auto enabled = [&] {
        return std::vector<bool> { controlFor<Menu> (ParameterTable::kDetect)->isEnabled(),
                                   controlFor<Knob> (ParameterTable::kThreshold)->isEnabled(),
                                   controlFor<Knob> (ParameterTable::kHold)->isEnabled(), meter().isEnabled() };
    };

    EXPECT_EQ (enabled(), std::vector<bool> (4, false)) << "a new instance triggers from notes";

    for (int step : { 1, 2, 0, 2 })
    {
        hostValue (ParameterTable::kTrigger, valueOfStep (step, 3));
        EXPECT_EQ (enabled(), std::vector<bool> (4, step != 0)) << step;
        EXPECT_TRUE (controlFor<Menu> (ParameterTable::kTrigger)->isEnabled());
    }
}

TEST_F (TriggerSection, TheAudioOfAnInputTriggerReachesTheMeter)
{
    p.prepareToPlay (48000.0, 512);
    hostValue (ParameterTable::kTrigger, valueOfStep (1, 3));
    hostValue (ParameterTable::kThreshold, 0.5f);   // -30 dB

    // Silence, then a click at -6 dB.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    p.process (buffer);
    buffer.setSample (0, 200, 0.5f);
    buffer.setSample (1, 200, 0.5f);
    p.process (buffer);
    tick();

    EXPECT_GT (meter().getLevelDb(), -12.0f);
    EXPECT_TRUE (lamp().isLit());
    p.releaseResources();
}

// The popup opens inside the editor, as no desktop is needed for that in a test.
struct PopupInParent : public Layout
{
    explicit PopupInParent (juce::Component& p) : parent (p) {}

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
    {
        return Layout::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (&parent);
    }

    juce::Component& parent;
};

// A popup menu needs a screen to place itself on; CTest runs these under xvfb-run.
struct TriggerSectionOnADisplay : public TriggerSection
{
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "no display";

        TriggerSection::SetUp();
    }
};

TEST_F (TriggerSectionOnADisplay, ClickingTheSourceMenuAndChoosingInputSetsTheTrigger)
{
    auto* source = controlFor<Menu> (ParameterTable::kTrigger);
    ASSERT_NE (source, nullptr);
    PopupInParent look (*editor);
    source->setLookAndFeel (&look);

    const auto before = editor->getNumChildComponents();
    const juce::Point<float> at { 20.0f, 7.0f };
    const auto now = juce::Time::getCurrentTime();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    source->mouseDown ({ mouse, at, down, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, source, source, now, at, now, 1, false });
    source->mouseUp ({ mouse, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, source, source, now, at, now, 1, false });

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor->getNumChildComponents() > before; },
                                        std::chrono::milliseconds (5000)))
        << "the menu did not open";
    auto* popup = editor->getChildComponent (editor->getNumChildComponents() - 1);

    // It opens on the current item, "Notes"; the next one down is "Input".
    popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    popup->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (dispatchMessagesUntil ([&] { return stepOfValue (p.getParameter (ParameterTable::kTrigger), 3) == 1; },
                                        std::chrono::milliseconds (5000)));
    EXPECT_EQ (source->getText(), "Input");

    tick();
    EXPECT_TRUE (controlFor<Knob> (ParameterTable::kThreshold)->isEnabled());
    source->setLookAndFeel (&editor->getLayout());
}
}   // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
