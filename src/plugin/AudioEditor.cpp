#include "AudioEditor.h"
#include "AudioProcessor.h"
#include "../core/AudioProcessorMixin.h"
#include "../core/EngineModel.h"
#include "ValueFormatters.h"
#include "../gui/Button.h"
#include "../gui/ButtonWithParameter.h"
#include "../gui/Font.h"
#include "../gui/Knob.h"
#include "../gui/ScrollableText.h"
#include "../gui/Splash.h"
#include "../gui/SplashClickArea.h"
#include "../gui/Switch.h"
#include "../gui/ImagePanel.h"
#include "../gui/Menu.h"

#include <WobblorImages.h>

#include <tuple>

namespace
{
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
} // namespace

AudioEditor::AudioEditor (AudioProcessor& p)
    : AudioEditorHelpers (p), owner (p)
{
    addMenus();

    addShowWaveButton()->setCallbacks ([this] { showUsedWave(); });

    auto& m = *engineModel;
    addKnob (m.speed, "Speed", 460, 35, ValueFormatters::speed, {}, 0.5f);
    addKnob (m.mix, "Mix", 415, 213, ValueFormatters::mix,
             "Set the balance between the processed and original audio signal. A value of 0% will only play the "
             "original audio signal.", 1.0f);

    auto* waveSwitch = new Switch (this, m.visibleWave.index);
    waveSwitch->setTopLeftPosition (20, 16);
    addControl (m.visibleWave.index, waveSwitch);
    waveSwitch->setVisible (true);
    background->addChildComponent (waveSwitch);
    // The wave view goes here; the switch stays above it.
    waveSwitch->toFront (false);

    addButtonWithParameter (m.scopeZoom.index, 307, 16, 5.0f / 13.0f,
                            "Click and move mouse up/down to zoom oscilloscope.\n\nCTRL-click to set the "
                            "oscilloscope's default zooming.");

    addAboutScreen();
    addTipView();
    addUpdateLink();

    start();
}

AudioEditor::~AudioEditor()
{
    // First of all: from here on no other thread may reach this editor or its widgets.
    detachFromProcessor();
}

void AudioEditor::addAboutScreen()
{
    auto* splash = new Splash (this);
    background->addChildComponent (splash);

    using namespace WobblorImages;
    const std::tuple<const char*, int, int, int> logos[] = { { logo_maker_png, logo_maker_pngSize, 441, 579 },
                                                             { logo_product_png, logo_product_pngSize, 346, 526 } };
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
    const juce::URL page (juce::String (WOBBLOR_UPDATE_HOST) + "web_app.py?page_name=update&product=wobblor&version="
                          + JucePlugin_VersionString);
    auto* link = new juce::HyperlinkButton ("Check for updates", page);
    link->setFont (Font (1, juce::Font::underlined), false, juce::Justification::centred);
    link->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff878787));
    link->setBounds (332, 595, 20, 14);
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
    channel->addItem ("All");
    for (int c = 1; c <= 16; ++c)
        channel->addItem (juce::String (c));

    auto* octave = addMenu (m.midiInOctave, 371, 155, menu_wide_png, menu_wide_pngSize, 4, kNoteTip);
    octave->addItem ("All Notes");
    for (int o = -2; o <= 8; ++o)
        octave->addItem ("Octave " + juce::String (o));

    auto* note = addMenu (m.midiInNote, 455, 155, menu_narrow_png, menu_narrow_pngSize, 4, kNoteTip);
    for (auto* name : { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" })
        note->addItem (name);

    auto* speedType = addMenu (m.speedType, 371, 54, menu_wide_png, menu_wide_pngSize, 4, kSpeedTypeTip);
    for (auto* name : { "Beat Synced", "Beat Retrig.", "Beat 1-Shot", "Hertz Synced", "Hertz Retrig.",
                        "Hertz 1-Shot", "Pitch -> Rate" })
        speedType->addItem (name);

    auto* loop = addMenu (m.loopLength, 371, 74, menu_wide_png, menu_wide_pngSize, 4, {});
    for (auto* name : { "1/128", "1/64", "1/32", "1/16", "1/8", "1/8d (3/16)", "1/4", "1/4d (3/8)", "1/2", "3/4",
                        "1 Bar (4/4)", "1.5 Bars (6/4)", "2 Bars (8/4)", "3 Bars (12/4)", "4 Bars", "8 Bars",
                        "16 Bars", "32 Bars" })
        loop->addItem (name);

    auto* used = addMenu (m.usedWave, 371, 34, menu_used_wave_png, menu_used_wave_pngSize, 2, {});
    for (int w = 1; w <= 10; ++w)
        used->addItem ("Wave " + juce::String (w));
}

void AudioEditor::showUsedWave()
{
    const auto& used = engineModel->usedWave;
    const int index = stepOfValue (processor->getParameter (used.index), used.numSteps);
    setParameterStep (engineModel->visibleWave.index, index);
    postMessage ("Show wave " + juce::String (index + 1) + ".");
}

void AudioEditor::editorStepChanged (int index, int step)
{
    const auto& m = *engineModel;

    if (index == m.speedType.index)
    {
        if (step < 0)
            return;

        setControlsEnabled (m.loopLength.index, step <= 2);
        setControlsEnabled (m.speed.index, step >= 3 && step <= 5);
    }
    else if (index == m.midiIn->index)
    {
        setControlsEnabled (m.midiInChannel.index, step != 0);
    }
    else if (index == m.midiInOctave.index || index == m.midiInNote.index)
    {
        const int octave = stepOfValue (processor->getParameter (m.midiInOctave.index), m.midiInOctave.numSteps);
        const int note = stepOfValue (processor->getParameter (m.midiInNote.index), m.midiInNote.numSteps);
        // A note above G in octave 8 would be beyond the MIDI note range.
        setControlsEnabled (m.midiInNote.index, octave > 0 && ! (octave > 10 && note > 7));
    }
}
