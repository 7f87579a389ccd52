#pragma once

#include "editor/EditorFixture.h"
#include "editor/FakePointer.h"
#include "engine/dsp/OscilloscopeProcessor.h"
#include "engine/events/EventIds.h"
#include "engine/events/StringEvent.h"
#include "editor/Control.h"
#include "wavemodel/PointParameter.h"
#include "editor/wave/WaveControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// What the host hears: every parameter change and gesture, in order.
struct HostRecorder : public juce::AudioProcessorListener
{
    struct Call
    {
        char kind;   // 'v' value, 'b' gesture begins, 'e' gesture ends
        int index;
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override { calls.push_back ({ 'v', i, v }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { calls.push_back ({ 'b', i, 0 }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override   { calls.push_back ({ 'e', i, 0 }); }

    int count (char kind, int index) const
    {
        int n = 0;
        for (auto& c : calls)
            n += c.kind == kind && c.index == index ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
};

// The texts posted for the tip view.
struct TipRecorder : public Control
{
    explicit TipRecorder (EditorEventEndpoint* e) : Control (e) { subscribe (kEventTip); }
    void respond (const Event& e) override { texts.push_back (e.getString()); }
    std::vector<juce::String> texts;
};

// A wave view on a product processor, registered like the product editor registers it,
// with wave 0 emptied and a ramp from -1 to +1 as its display table.
struct WaveViewFixture : public ::testing::Test
{
    ProcessorProbe p;
    BareEditor editor { p };
    FakePointer pointer;
    Pointer::ScopedOverride usePointer { pointer };
    WaveEditorState& state = p.getWaveEditorState();
    ScopeTraceSet* traces = p.getOscilloscope()->getScopeSource (0);
    std::unique_ptr<WaveControl> view;
    HostRecorder host;
    TipRecorder tips { &editor };
    // Menus the view opens, kept instead of shown; choose() picks an item of the last.
    struct OpenedMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> chosen;
    };
    std::vector<OpenedMenu> menus;
    WaveControlPopup::ScopedOpener keepMenus { [this] (juce::PopupMenu&& m, juce::Rectangle<int>, std::function<void (int)> c)
                                               { menus.push_back ({ std::move (m), std::move (c) }); } };
    std::atomic<float> ramp[8192];
    const std::atomic<float>* savedTable = nullptr;

    void SetUp() override
    {
        p.expireAllHolds();
        view = std::make_unique<WaveControl> (&editor, state, 0xffec7811, traces);
        view->addToEditor (ParameterTable::kVisibleWave);
        p.postAllParametersForTest (editor);
        editor.drainParameterMailbox();

        clearWave();

        for (int i = 0; i < 8192; ++i)
            ramp[i] = (float) i / 4096.0f - 1.0f;
        savedTable = state.displayTables[0];
        state.displayTables[0] = ramp;
        pointer.mods = {};
        p.addListener (&host);
    }

    void TearDown() override
    {
        p.removeListener (&host);
        state.displayTables[0] = savedTable;
    }

    // Wave 0 without points, and nothing heard yet.
    void clearWave()
    {
        for (int slot = 0; slot < kPointsPerWave; ++slot)
            editor.setParameterStep (index (slot, PointParameter::kType), 0);

        host.calls.clear();
        pointer.warps.clear();
    }

    static int index (int slot, int field, int wave = 0)
    {
        return PointParameter::indexOf (ParameterTable::kFirstWavePoint, wave, slot, field);
    }

    // What the processor holds for a point now.
    int x (int slot)      { return stepOfValue (p.getParameter (index (slot, PointParameter::kX)), 8192); }
    float y (int slot)    { return p.getParameter (index (slot, PointParameter::kY)); }
    int type (int slot)   { return stepOfValue (p.getParameter (index (slot, PointParameter::kType)), 4); }

    void place (int slot, int px, float py, int ptype)
    {
        editor.setParameterStep (index (slot, PointParameter::kX), px);
        editor.setParameterValue (index (slot, PointParameter::kY), py);
        editor.setParameterStep (index (slot, PointParameter::kType), ptype);
    }

    // Where a point is drawn: its logical time and value pixels.
    int timeOf (int px) const    { return (int) view->getGeometry().timePixelOf (px); }
    int valueOf (float py) const { return (int) view->getGeometry().valuePixelOf (py); }

    // A mouse event at logical (time, value): the vertical view has time down the screen.
    juce::MouseEvent at (int time, int value, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const juce::Point<float> pos ((float) value, (float) time);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, view.get(), view.get(), juce::Time(), pos, juce::Time(), clicks, false);
    }

    static juce::ModifierKeys left (int extra = 0)  { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }
    static juce::ModifierKeys right()               { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // The system pointer follows the mouse, as it does for real.
    void press (int time, int value, juce::ModifierKeys mods = left(), int clicks = 1)
    {
        pointer.position = { value, time };
        view->mouseDown (at (time, value, mods, clicks));
    }

    void drag (int time, int value, juce::ModifierKeys mods = left())
    {
        pointer.position = { value, time };
        view->mouseDrag (at (time, value, mods));
    }

    void release (int time, int value, juce::ModifierKeys mods = left(), int clicks = 1)
    {
        view->mouseUp (at (time, value, mods, clicks));
    }

    std::vector<juce::String> postedTips()
    {
        editor.dispatcher.deliverQueued();
        return tips.texts;
    }
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
