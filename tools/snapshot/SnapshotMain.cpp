// wobblor-snapshot: renders the plug-in's editor into PNG files, at 100 % and 200 %,
// without a window; for looking at the editor and for the pictures in docs/images.
//
//     wobblor-snapshot <folder> [--splash] [--program N]

#include "gui/AudioEditorBase.h"
#include "gui/ImagePanel.h"
#include "plugin/AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI runtime;

    if (argc < 2)
    {
        std::cerr << "usage: wobblor-snapshot <folder> [--splash] [--program N]\n";
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    bool splash = false;
    int program = 0;

    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--splash")
            splash = true;
        else if (arg == "--program" && i + 1 < argc)
            program = juce::String (argv[++i]).getIntValue();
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

    AudioProcessor processor;
    processor.setCurrentProgram (program);
    processor.drainParameterChanges();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* base = dynamic_cast<AudioEditorBase*> (editor.get());
    base->drainParameterMailbox();
    base->dispatcher.deliverQueued();

    if (splash)
        for (auto* child : base->getBackground()->getChildren())
            if (child->getWidth() == editor->getWidth() && child->getHeight() == editor->getHeight())
                child->setVisible (true), child->toFront (false);

    const auto name = juce::String (splash ? "splash" : "editor");
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const auto file = folder.getChildFile (name + (scale == 1.0f ? "-100.png" : "-200.png"));
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
