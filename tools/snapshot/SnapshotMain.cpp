// wobblor-snapshot: renders the plug-in's editor into PNG files, at 100 % and 200 %,
// without a window; for looking at the editor and for the pictures in docs/images.
//
//     wobblor-snapshot <folder> [--splash] [--program N] [--audio BARS] [--drag]
//                      [--select] [--band] [--menu] [--name NAME] [--crop X,Y,W,H]
//
// --audio plays bars of the built-in drum pattern through the processor at 120 bpm
// first, so the oscilloscope and the play position show; --drag leaves a point of the
// shown wave in the middle of a drag; --select selects every point of the shown wave;
// --band leaves a rubber band being drawn over the middle of the cycle; --menu opens the
// wave view's context menu (menus need a display: run it under xvfb-run); --crop keeps
// a part of the window.

#include "../render/RenderPlayHead.h"
#include "../render/TestSignal.h"
#include "editor/AudioEditorBase.h"
#include "editor/ImagePanel.h"
#include "editor/Pointer.h"
#include "editor/wave/WaveControl.h"
#include "plugin/AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// A pointer that follows the simulated mouse and leaves the real one alone.
struct StillPointer : public Pointer
{
    juce::Point<int> position;
    juce::Point<int> getScreenPosition() override          { return position; }
    void setScreenPosition (juce::Point<int> p) override   { position = p; }
    juce::ModifierKeys getLiveModifiers() override         { return juce::ModifierKeys::leftButtonModifier; }
    int getDisplayHeightAt (juce::Point<int>) override     { return 1000; }
    void hideCursor (juce::Component&) override            {}
    void restoreCursor (juce::Component&, const juce::MouseCursor&) override {}
};

// The view, when given, asks for the traces before the last block, as its timer would, so
// that the block hands it what the whole pattern left.
void playDrums (AudioProcessor& processor, int bars, WaveControl* view)
{
    constexpr double rate = 44100.0, bpm = 120.0;
    constexpr int block = 512;
    processor.prepareToPlay (rate, block);
    RenderPlayHead head (rate, bpm);
    processor.setPlayHead (&head);

    const auto drums = TestSignal::make (rate, bpm, bars);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int pos = 0; pos + block <= drums.getNumSamples(); pos += block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, drums, c, pos, block);
        head.setPosition (pos, true);
        if (view != nullptr && pos + 2 * block > drums.getNumSamples())
            view->tick();
        processor.processBlock (buffer, midi);
    }

    processor.setPlayHead (nullptr);
}

WaveControl* waveViewOf (AudioEditorBase& editor)
{
    for (auto* child : editor.getBackground()->getChildren())
        if (auto* view = dynamic_cast<WaveControl*> (child))
            return view;
    return nullptr;
}

juce::MouseEvent mouseAt (WaveControl& view, juce::Point<int> p, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &view, &view, juce::Time(), p.toFloat(), juce::Time(), 1, false);
}

// Grabs the shown wave's point nearest the middle of the cycle and pulls it a little
// later and to the right, stopping before the mouse is released.
void dragAPoint (WaveControl& view, WaveEditorState& state, StillPointer& pointer)
{
    const auto& row = state.rows[view.getShownWave()];
    const auto& g = view.getGeometry();
    int slot = -1;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (row.type[s] > 0 && (slot < 0 || std::abs (row.x[s] - 4096) < std::abs (row.x[slot] - 4096)))
            slot = s;

    if (slot < 0)
        return;

    const juce::Point<int> start ((int) g.valuePixelOf (row.y[slot]), (int) g.timePixelOf (row.x[slot]));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    pointer.position = start;
    view.mouseDown (mouseAt (view, start, left));

    for (int step = 1; step <= 5; ++step)
    {
        const auto p = start + juce::Point<int> (-6 * step, 4 * step);
        pointer.position = p;
        view.mouseDrag (mouseAt (view, p, left));
    }
}

// A SHIFT-drag on empty space over the middle of the cycle, not yet released.
void drawABand (WaveControl& view)
{
    const auto& g = view.getGeometry();
    const juce::Point<int> from (g.valueMargin + 30, (int) g.timePixelOf (2600)), to (g.valueLength - 40, (int) g.timePixelOf (5600));
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto event = [&] (juce::Point<int> now)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), shift, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &view, &view, juce::Time(), from.toFloat(), juce::Time(), 1, false);
    };
    view.mouseDown (event (from));
    view.mouseDrag (event (to));
}

juce::Rectangle<int> parseRect (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", {});
    if (parts.size() != 4)
        return {};
    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue() };
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI runtime;

    if (argc < 2)
    {
        std::cerr << "usage: wobblor-snapshot <folder> [--splash] [--program N] [--audio BARS] [--drag] "
                     "[--select] [--band] [--menu] [--name NAME] [--crop X,Y,W,H]\n";
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    bool splash = false, drag = false, select = false, band = false, menu = false;
    int program = 0, bars = 0;
    juce::String name;
    juce::Rectangle<int> crop;

    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--splash")
            splash = true;
        else if (arg == "--drag")
            drag = true;
        else if (arg == "--select")
            select = true;
        else if (arg == "--band")
            band = true;
        else if (arg == "--menu")
            menu = true;
        else if (arg == "--program" && i + 1 < argc)
            program = juce::String (argv[++i]).getIntValue();
        else if (arg == "--audio" && i + 1 < argc)
            bars = juce::String (argv[++i]).getIntValue();
        else if (arg == "--name" && i + 1 < argc)
            name = argv[++i];
        else if (arg == "--crop" && i + 1 < argc)
            crop = parseRect (argv[++i]);
        else
        {
            std::cerr << "unknown argument: " << arg << "\n";
            return 2;
        }
    }

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    StillPointer pointer;
    Pointer::ScopedOverride usePointer (pointer);

    AudioProcessor processor;
    processor.setCurrentProgram (program);
    processor.drainParameterChanges();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* base = dynamic_cast<AudioEditorBase*> (editor.get());
    base->drainParameterMailbox();
    base->dispatcher.deliverQueued();

    // A point held in the middle of a drag; the audio that follows redraws the curve
    // through it, as it would in a host.
    if (drag)
        if (auto* view = waveViewOf (*base))
            dragAPoint (*view, processor.getWaveEditorState(), pointer);

    // The menu opens inside the editor, where the picture can see it.
    WaveControlPopup::ScopedOpener menuInEditor ([&editor] (juce::PopupMenu&& m, juce::Rectangle<int> target,
                                                            std::function<void (int)>)
    {
        const auto local = editor->getLocalArea (nullptr, target);
        m.showMenuAsync (juce::PopupMenu::Options().withParentComponent (editor.get()).withTargetScreenArea (local));
    });

    const int childrenBeforeMenu = editor->getNumChildComponents();

    if (auto* view = waveViewOf (*base))
    {
        if (select)
            view->getGestures().selectAll (view->getShownWave());
        if (band)
            drawABand (*view);
        if (menu)
        {
            const juce::Point<int> at (view->getGeometry().valueLength / 2, (int) view->getGeometry().timePixelOf (7000));
            const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
            view->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), right,
                                               0.0f, 0.0f, 0.0f, 0.0f, 0.0f, view, view, juce::Time(), at.toFloat(),
                                               juce::Time(), 1, false));
        }
    }

    if (bars > 0)
        playDrums (processor, bars, waveViewOf (*base));
    else
        for (int stage = 0; stage < 3; ++stage)   // the two stages of a wave's rebuild
            processor.idleTick();

    base->drainParameterMailbox();
    base->dispatcher.deliverQueued();
    if (auto* view = waveViewOf (*base))
        view->tick();

    if (splash)
        for (auto* child : base->getBackground()->getChildren())
            if (child->getWidth() == editor->getWidth() && child->getHeight() == editor->getHeight())
                child->setVisible (true), child->toFront (false);

    if (name.isEmpty())
        name = splash ? "splash" : "editor";

    const auto area = crop.isEmpty() ? editor->getLocalBounds() : crop.getIntersection (editor->getLocalBounds());

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = editor->createComponentSnapshot (area, true, scale);
        const auto file = folder.getChildFile (name + (scale == 1.0f ? "-100.png" : "-200.png"));
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }

    // An open menu window belongs to the menu system, which deletes it only at shutdown:
    // it must not be the editor's child by then.
    juce::PopupMenu::dismissAllActiveMenus();
    while (editor->getNumChildComponents() > childrenBeforeMenu)
        editor->removeChildComponent (editor->getNumChildComponents() - 1);

    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
