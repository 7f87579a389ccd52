/*
 * Builds the plug-in window: the constructor places the knobs, menus, wave switch, wave view with
 * its toolbar, trigger section, about screen, tip panel and update link on the background, then
 * loads the remembered scale. Most controls take their name, value text, default and step names
 * from rows of ParameterTable. The audio thread reaches the wave view and the trigger meter only
 * through two atomic pointers, each stored once its widget is complete. Afterwards
 * editorStepChanged enables and disables the controls that depend on the speed type, trigger
 * source, MIDI input and note menus, and the window size is the host's scale times the user's
 * choice from a right-click menu.
 */
#include "AudioEditor.h"
#include "AudioProcessor.h"
#include "engine/core/EngineModel.h"
#include "ParameterTable.h"
#include "ValueFormatters.h"
#include "editor/Button.h"
#include "editor/ButtonRow.h"
#include "editor/EditorSettings.h"
#include "editor/ButtonWithParameter.h"
#include "editor/Font.h"
#include "editor/Knob.h"
#include "editor/ScrollableText.h"
#include "editor/Splash.h"
#include "editor/SplashClickArea.h"
#include "editor/Switch.h"
#include "editor/ImagePanel.h"
#include "editor/Menu.h"
#include "editor/Palette.h"
#include "editor/TriggerLamp.h"
#include "editor/TriggerMeter.h"
#include "editor/wave/WaveControl.h"
#include "engine/events/EventIds.h"
#include "editor/EditorEventIds.h"
#include "engine/dsp/OscilloscopeProcessor.h"

#include <WobblorImages.h>

#include <tuple>

namespace wobblor
{

namespace
{
// Tip texts, each handed as the tip argument to its control below.
const char* const kMidiInTip =
    "We recommend selecting \"In From Host\" to receive MIDI directly from your host sequencer.\n\n"
    "If this does not work with your host, choose one of the given MIDI ins. "
    "We recommend installing MIDI Yoke, LoopBe or loopMIDI if you want to add virtual MIDI ports.\n\n"
    "Note that (virtual) MIDI ports have two flaws:\n"
    "- Timing might not be accurate, especially when you bounce a song.\n"
    "- If you install or remove MIDI ports later, you might need to set up the chosen MIDI port again.";

const char* const kSpeedTypeTip =
    "Set the tempo in musical units or to a rate in hertz, synced to your host sequencer or retriggered when "
    "playing a note. Or let the LFO play at the pitch of the last played note.\n\n"
    "If set to \"1-Shot\", the LFO will play exactly once and keep the last value of the waveform until a new "
    "note is played.\n\n"
    "Note that \"Retrig.\", \"1-Shot\" and \"Pitch -> Rate\" only work if the plugin is receiving notes.";

const char* const kNoteTip = "Select the note that will trigger Wobblor's LFO.";

// UTF-8: it has a degree sign.
const char* const kPhaseTip =
    "Set where the LFO starts reading the waveform. Synced modes shift the waveform against the song position, "
    "retriggered modes start each note at this point.\n\n"
    "A value of 0\xc2\xb0 reads the waveform from its start. The 1-Shot modes always start at the beginning.";

const char* const kSmoothTip =
    "Smooth out sudden jumps of the panning, e.g. when a note retriggers the LFO or the waveform contains steps, "
    "to avoid clicks. Slower movements of the waveform pass unchanged.\n\n"
    "A value of Off (0 ms) turns smoothing off.";

const char* const kTriggerTip =
    "Choose what restarts the LFO.\n\n"
    "Notes: the MIDI notes the plugin receives.\n"
    "Input: hits in the audio you process, e.g. a drum loop.\n"
    "Side-chain: hits in the host's side-chain input. VST 2 has no side-chain, so there it listens to the input.\n\n"
    "A hit restarts the waveform like a note, so use a \"Retrig.\" or \"1-Shot\" mode. The audio sources add "
    "5 ms of latency, which your host compensates. The lamp lights on each hit.";

const char* const kDetectTip =
    "Choose what the trigger listens to: \"Full Range\" hears the whole signal, \"Lows\" the kick and bass, "
    "\"Highs\" the hi-hats and snares.";

const char* const kThresholdTip =
    "Set how loud a hit must be to restart the LFO.\n\n"
    "Watch the meter while the music plays and set the line just under the peaks you want to trigger on. "
    "Whatever reaches past the line lights up.";

const char* const kHoldTip =
    "Set the shortest time between two restarts. Raise it if one drum hit, or a ringing sound, restarts the "
    "LFO more than once.";

const char* const kLowKeepTip =
    "Keep the low end in the centre: below this frequency the sound is not panned, so the kick and the bass "
    "stay put while everything above moves.\n\n"
    "Try 100 to 200 Hz on a full mix or a drum bus. Off pans the whole signal.";

const char* const kTriggerLampTip = "Lights up on each hit that restarts the LFO.";

const char* const kTriggerMeterTip =
    "The level the trigger hears, from -60 dB at the left to 0 dB at the right. The white line is the threshold: "
    "peaks right of it restart the LFO.";

// Beside "Mix", on its row: "Phase" to its left and "Smooth" to its right.
constexpr int kPhaseKnobX = 360;
// Shared by Smooth, Hold and Low Keep, which stack in this one column.
constexpr int kSmoothKnobX = 470;

// The trigger section, between the output knobs and the info panel: the source menu on the
// heading's row, the knobs in the "Mix" and "Smooth" columns, the band menu and the meter
// left of them.
constexpr int kTriggerRowY = 276;
// Used by the Threshold and Hold knobs and by the band menu; the meter sits 20 px lower.
constexpr int kTriggerKnobY = 297;
// Left edge of the band menu and the meter; the tip panel's bounds also start at 335.
constexpr int kColumnLeft = 335;

// "Low Keep": under the info panel, right of the product logo, in the "Smooth" column.
constexpr int kLowKeepY = 488;
} // namespace

AudioEditor::AudioEditor (AudioProcessor& p) : StandardWidgetBuilder (p), owner (p)
{
    // The MIDI-in menu built here dereferences m.midiIn, which exists only once the processor has
    // registered its parameters.
    addMenus();

    // The button shows in the editor whichever wave the engine is using.
    addShowWaveButton()->setCallbacks ([this] { showUsedWave(); });

    auto& m = *engineModel;
    addParameterKnob (ParameterTable::kSpeed, 460, 35, {});
    addParameterKnob (ParameterTable::kMix, 415, 213,
                      "Set the balance between the processed and original audio signal. A value of 0% will only "
                      "play the original audio signal.");
    addParameterKnob (ParameterTable::kPhase, kPhaseKnobX, 213, juce::CharPointer_UTF8 (kPhaseTip));
    addParameterKnob (ParameterTable::kSmooth, kSmoothKnobX, 213, kSmoothTip);
    addParameterKnob (ParameterTable::kLowKeep, kSmoothKnobX, kLowKeepY, kLowKeepTip);

    auto* waveSwitch = new Switch (this, m.visibleWave.index);
    waveSwitch->setTopLeftPosition (20, 16);
    // Filed under the visibleWave parameter, like every control addControl receives.
    addControl (m.visibleWave.index, waveSwitch);
    waveSwitch->setVisible (true);
    background->addChildComponent (waveSwitch);
    addWaveView();
    // The switch stays above the wave view.
    waveSwitch->toFront (false);

    addButtonWithParameter (ParameterTable::kScopeZoom, 307, 16,
                            ParameterTable::named[ParameterTable::kScopeZoom].editorDefault,
                            "Click and move mouse up/down to zoom oscilloscope.\n\nCTRL-click to set the "
                            "oscilloscope's default zooming.");

    // addToolbar reads the wave view's gestures and the zoom button's height, so it must come
    // after addWaveView and the zoom button.
    addToolbar();
    addTriggerSection();
    addAboutScreen();
    addTipView();
    addUpdateLink();

    // A right-click on the background, outside every control, offers the window sizes.
    background->addMouseListener (this, false);
    userScale = EditorSettings::loadScale();
    // Until the host calls setScaleFactor, hostScale stays 1, so the window opens at the user's
    // saved scale alone.
    applyScale();

    start();
}

Knob* AudioEditor::addParameterKnob (int index, int x, int y, const juce::String& tip)
{
    // Name, value format and editor default all come from the table row; the entry comes from the
    // engine model at the same index.
    const auto& row = ParameterTable::rowAt (index);
    return addKnob (*ParameterTable::entryOf (*engineModel, index), row.name, x, y, row.text.format, tip,
                    row.editorDefault);
}

AudioEditor::~AudioEditor()
{
    // First of all: from here on no other thread may reach this editor or its widgets.
    detachFromProcessor();
}

void AudioEditor::setScaleFactor (float newHostScale)
{
    // A zero or negative host scale falls back to 1, so the window never collapses.
    hostScale = newHostScale > 0.0f ? newHostScale : 1.0f;
    applyScale();
}

void AudioEditor::setUserScale (float scale)
{
    userScale = scale;
    // Saved on every choice, so the next window opens at the same scale.
    EditorSettings::saveScale (scale);
    applyScale();
}

void AudioEditor::applyScale()
{
    // Example: a host scale of 1.5 with a user choice of 2.0 scales the window by 3.0.
    StandardWidgetBuilder::setScaleFactor (hostScale * userScale);
}

void AudioEditor::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu covers the right button, and on a Mac also ctrl-click.
    if (e.eventComponent == background && e.mods.isPopupMenu())
        showScaleMenu();
}

void AudioEditor::showScaleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLayout());
    menu.addSectionHeader ("Editor size");

    int count = 0;
    // scaleChoices fills count and returns the array of scales the menu lists.
    const float* scales = EditorSettings::scaleChoices (count);
    // Item ids start at 1, since 0 is what an asynchronous menu reports when dismissed; a scale of
    // 1.5 reads "150 %" and is ticked when it lies within 0.001 of userScale.
    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, juce::String (juce::roundToInt (scales[i] * 100.0f)) + " %", true,
                      std::abs (scales[i] - userScale) < 0.001f);

    // Asynchronous: a plug-in must never run a modal loop.
    juce::Component::SafePointer<AudioEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (background),
                        [self, scales, count] (int chosen)
                        {
                            // The safe pointer turns null if the editor closed while the menu was
                            // open; chosen is 0 on dismissal, so only ids 1 to count pick a scale,
                            // e.g. id 2 picks scales[1].
                            if (self != nullptr && juce::isPositiveAndNotGreaterThan (chosen, count) && chosen > 0)
                                self->setUserScale (scales[chosen - 1]);
                        });
}

void AudioEditor::addWaveView()
{
    auto& m = *engineModel;
    // With no oscilloscope the view gets no scope source; source 0 is the one the processor links
    // to its LFO.
    auto* scope = owner.getOscilloscope();
    auto* view = new WaveControl (this, owner.getWaveEditorState(), Palette::colourAccent.getARGB(),
                                  scope != nullptr ? scope->getScopeSource (0) : nullptr);
    view->setNameText ("Panning");
    // The readout shows the pan position: a wave value of 1 is full left.
    view->setValueFormatter (ValueFormatters::pointValue);
    view->setTopLeftPosition (35, 0);
    view->setVisible (true);
    background->addChildComponent (view);
    view->addToEditor (m.visibleWave.index);
    // Stored only now, fully built; the release pairs with the audio thread's acquire in
    // setPlayPosition.
    waveView.store (view, std::memory_order_release);
}

void AudioEditor::setPlayPosition (float phase, float frequency)
{
    // Null until addWaveView has run, and then the position is dropped.
    if (auto* view = waveView.load (std::memory_order_acquire))
        view->setPlayPosition (phase, frequency);
}

void AudioEditor::setTriggerLevel (float level, bool hit)
{
    // Null until addTriggerSection has stored the meter; until then levels and hits are dropped.
    if (auto* meter = triggerMeter.load (std::memory_order_acquire))
        meter->post (level, hit);
}

void AudioEditor::addTriggerSection()
{
    using namespace WobblorImages;
    // Its right edge in line with the MIDI channel menu's.
    auto* source = addParameterMenu (ParameterTable::kTrigger, 406, kTriggerRowY, menu_wide_png, menu_wide_pngSize, 4,
                                     kTriggerTip);

    auto* lamp = new TriggerLamp (this);
    lamp->setTip (kTriggerLampTip);
    // Right of the source menu, centred on its height: a 17 px menu and a 9 px lamp put the lamp 4
    // px below the row.
    lamp->setTopLeftPosition (source->getRight() + 3, kTriggerRowY + (source->getHeight() - lamp->getHeight()) / 2);
    lamp->setVisible (true);
    background->addChildComponent (lamp);

    addParameterKnob (ParameterTable::kThreshold, 415, kTriggerKnobY, kThresholdTip);
    addParameterKnob (ParameterTable::kHold, kSmoothKnobX, kTriggerKnobY, kHoldTip);
    addParameterMenu (ParameterTable::kDetect, kColumnLeft, kTriggerKnobY, menu_medium_png, menu_medium_pngSize, 4,
                      kDetectTip);

    // Under the band menu, its bottom in line with the knobs' dials.
    auto* meter = new TriggerMeter (this, ParameterTable::kThreshold);
    meter->setTip (kTriggerMeterTip);
    // The meter is handed the lamp it belongs to, after the lamp exists.
    meter->setLamp (lamp);
    meter->setTopLeftPosition (kColumnLeft, kTriggerKnobY + 20);
    meter->setVisible (true);
    background->addChildComponent (meter);
    // Filed under the threshold parameter, so enabling or disabling the threshold controls reaches
    // the meter too.
    addControl (ParameterTable::kThreshold, meter);
    // Published last, so the audio thread sees a complete meter.
    triggerMeter.store (meter, std::memory_order_release);
}

void AudioEditor::addToolbar()
{
    // Relaxed is enough: this same thread stored the pointer in addWaveView, which must have run
    // first, or this dereferences null.
    auto* gestures = &waveView.load (std::memory_order_relaxed)->getGestures();
    const auto& state = owner.getWaveEditorState();
    int zoomHeight = 0;
    // Takes the height of the last ButtonWithParameter filed under the zoom parameter; with none
    // the row sits at y 32.
    for (auto* control : controlsByParameter[engineModel->scopeZoom.index])
        if (auto* zoom = dynamic_cast<ButtonWithParameter*> (control))
            zoomHeight = zoom->getHeight();

    auto* row = new ButtonRow (this);
    row->setTopLeftPosition (307, zoomHeight + 32);
    row->setVisible (true);
    background->addChildComponent (row);

    using namespace WobblorImages;
    using M = WaveGestures::Modifier;
    // The toolbar reads as a table: one button and its action a line or two.
    // clang-format off
    auto modifier = [gestures] (M m) { return [gestures, m] { gestures->applyModifier (m); }; };

    row->addButton (true, tool_delete_png, tool_delete_pngSize, "Delete points.", 0)
        ->setCallbacks (modifier (M::DeletePoints));

    auto* steps = row->addButton (true, tool_steps_png, tool_steps_pngSize, "Activate steps drawing.", 1);
    steps->setOnEventId (kEventStepsDrawingOn)->setOffEventId (kEventStepsDrawingOff)
        ->setCallbacks ([gestures] { gestures->toggleStepsDrawing (false); });
    // dontSendNotification sets the look from the stored state without firing the callback while
    // the row is built.
    steps->setToggleState (state.stepsDrawing, juce::dontSendNotification);

    auto* snap = row->addButton (false, tool_snap_png, tool_snap_pngSize,
                                 "Snap to waveform grid when moving a point. You can hold SHIFT while moving a point to "
                                 "temporarily inverse this setting.", 1);
    snap->setOnEventId (kEventSnapOn)->setOffEventId (kEventSnapOff)->setCallbacks ([gestures] { gestures->toggleSnap(); });
    // Starts from the stored snap setting, as steps drawing does above.
    snap->setToggleState (state.snapToGrid, juce::dontSendNotification);

    row->addButton (true, tool_sine_png, tool_sine_pngSize, "Select classic analog waveform: Sine", 0)
        ->setCallbacks (modifier (M::ShapeSine));
    row->addButton (false, tool_triangle_png, tool_triangle_pngSize, "Select classic analog waveform: Triangle", 0)
        ->setCallbacks (modifier (M::ShapeTriangle));
    row->addButton (false, tool_randomize_png, tool_randomize_pngSize,
                    "Randomize waveform points. The randomized waveform will contain the same number of points as the "
                    "current waveform.\n\nIf snapping to waveform grid is activated, the randomized points will snap to "
                    "the grid.", 0)
        ->setCallbacks (modifier (M::Randomize));
    // Two callbacks: the coarse modifier and its fine counterpart, as the tip's SHIFT-click
    // describes.
    row->addButton (true, tool_earlier_png, tool_earlier_pngSize, "Move up in time.\n\nSHIFT-click for more precise adjustments.", 0)
        ->setCallbacks (modifier (M::TimeEarlier), modifier (M::TimeEarlierFine));
    row->addButton (false, tool_later_png, tool_later_pngSize, "Move down in time.\n\nSHIFT-click for more precise adjustments.", 0)
        ->setCallbacks (modifier (M::TimeLater), modifier (M::TimeLaterFine));
    row->addButton (true, tool_undo_png, tool_undo_pngSize, "Undo waveform changes.", 0)
        ->setCallbacks (modifier (M::Undo));
    row->addButton (false, tool_redo_png, tool_redo_pngSize, "Redo waveform changes.", 0)
        ->setCallbacks (modifier (M::Redo));
    // clang-format on
}

void AudioEditor::addAboutScreen()
{
    auto* splash = new Splash (this);
    // The splash is added but not made visible here; both click areas are handed it.
    background->addChildComponent (splash);

    using namespace WobblorImages;
    const std::tuple<const char*, int, int, int> logos[] = { { logo_maker_png, logo_maker_pngSize, 441, 579 },
                                                             { logo_product_png, logo_product_pngSize, 346, 526 } };
    // Each row is image data, its size, and the area's x and y.
    for (auto [data, size, x, y] : logos)
    {
        auto* area = new SplashClickArea (this, data, size, splash);
        area->setTopLeftPosition (x, y);
        area->setVisible (true);
        background->addChildComponent (area);
    }
}

void AudioEditor::addTipView()
{
    auto* tips = new TipView (this, " ");
    tips->setBounds (335, 378, 162, 99);
    tips->setVisible (true);
    background->addChildComponent (tips);
}

void AudioEditor::addUpdateLink()
{
    // The page is built from the build's update host with the product and version as query values;
    // the button opens it when clicked.
    const juce::URL page (juce::String (WOBBLOR_UPDATE_HOST) + "web_app.py?page_name=update&product=wobblor&version="
                          + JucePlugin_VersionString);
    auto* link = new juce::HyperlinkButton ("Check for updates", page);
    link->setFont (Font (1, juce::Font::underlined), false, juce::Justification::centred);
    link->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff878787));
    link->setBounds (332, 595, 20, 14);
    // The width of 20 px is only a start: the button is widened to fit its text, keeping its left
    // edge.
    link->changeWidthToFitText();
    link->setVisible (true);
    background->addChildComponent (link);
}

void AudioEditor::addMenus()
{
    auto& m = *engineModel;
    using namespace WobblorImages;

    auto* midiIn = addMenu (*m.midiIn, 371, 138, menu_wide_png, menu_wide_pngSize, 4, kMidiInTip);
    // Every build of ours hands host MIDI to the plug-in, so this item always works.
    midiIn->addItem ("In From Host");
    // Without a ports processor the menu holds only the host item.
    if (auto* ports = owner.getMidiPortsProcessor())
        for (auto& name : ports->getMidiInputNames())
            midiIn->addItem (name);

    // Written out rather than with addMenu, as the product always built it.
    auto* channel = new Menu (this, m.midiInChannel.index, menu_narrow_png, menu_narrow_pngSize, 4);
    channel->setTip ("Select the MIDI In channel. This is only active if you receive MIDI from a MIDI port.");
    channel->setLookAndFeel (&getLayout());
    channel->setVisible (true);
    background->addChildComponent (channel);
    channel->setTopLeftPosition (455, 138);
    addControl (m.midiInChannel.index, channel);
    // The item order follows the step order, as addParameterMenu does.
    for (const auto& name : ParameterTable::stepNamesOf (ParameterTable::kMidiInChannel))
        channel->addItem (name);

    addParameterMenu (ParameterTable::kMidiInOctave, 371, 155, menu_wide_png, menu_wide_pngSize, 4, kNoteTip);
    // The octave and note menus share one tip; editorStepChanged may disable the note menu.
    addParameterMenu (ParameterTable::kMidiInNote, 455, 155, menu_narrow_png, menu_narrow_pngSize, 4, kNoteTip);
    addParameterMenu (ParameterTable::kSpeedType, 371, 54, menu_wide_png, menu_wide_pngSize, 4, kSpeedTypeTip);
    addParameterMenu (ParameterTable::kLoopLength, 371, 74, menu_wide_png, menu_wide_pngSize, 4, {});
    addParameterMenu (ParameterTable::kUsedWave, 371, 34, menu_used_wave_png, menu_used_wave_pngSize, 2, {});
}

Menu* AudioEditor::addParameterMenu (int index, int x, int y, const void* png, int pngSize, int states,
                                     const juce::String& tip)
{
    auto* menu = addMenu (*ParameterTable::entryOf (*engineModel, index), x, y, png, pngSize, states, tip);

    for (const auto& name : ParameterTable::stepNamesOf (index))
        menu->addItem (name);

    return menu;
}

void AudioEditor::showUsedWave()
{
    const auto& used = engineModel->usedWave;
    // The stored normalised value becomes a step, e.g. the third of several waves gives step 2.
    const int index = stepOfValue (processor->getParameter (used.index), used.numSteps);
    setParameterStep (engineModel->visibleWave.index, index);
    // Steps count from 0 and the message from 1, so step 2 posts "Show wave 3.".
    postMessage ("Show wave " + juce::String (index + 1) + ".");
}

void AudioEditor::editorStepChanged (int index, int step)
{
    const auto& m = *engineModel;

    if (index == m.speedType.index)
    {
        // A negative step changes nothing here.
        if (step < 0)
            return;

        // Loop length only for steps 0 to 2, speed only for 3 to 5; e.g. step 4 disables loop
        // length and enables speed and phase.
        setControlsEnabled (m.loopLength.index, step <= 2);
        setControlsEnabled (m.speed.index, step >= 3 && step <= 5);
        // A one-shot cycle always starts at the beginning of the wave.
        setControlsEnabled (m.phase.index, step != 2 && step != 5);
    }
    else if (index == m.trigger.index)
    {
        // Notes need no detector: its settings and meter rest.
        const bool listens = step > 0;
        // Step 0 is the notes source, which needs none of these; any other step enables all three.
        setControlsEnabled (m.detect.index, listens);
        setControlsEnabled (m.threshold.index, listens);
        setControlsEnabled (m.hold.index, listens);
    }
    else if (index == m.midiIn->index)
    {
        // Step 0 is "In From Host", which has no channel to choose.
        setControlsEnabled (m.midiInChannel.index, step != 0);
    }
    else if (index == m.midiInOctave.index || index == m.midiInNote.index)
    {
        // Both stored values are read whichever of the two menus changed, so the check always sees
        // the current pair.
        const int octave = stepOfValue (processor->getParameter (m.midiInOctave.index), m.midiInOctave.numSteps);
        const int note = stepOfValue (processor->getParameter (m.midiInNote.index), m.midiInNote.numSteps);
        // A note above G in octave 8 would be beyond the MIDI note range.
        setControlsEnabled (m.midiInNote.index, octave > 0 && ! (octave > 10 && note > 7));
    }
}

}   // namespace wobblor
