#pragma once

#include "support/ProcessorProbe.h"
#include "editor/AudioControl.h"
#include "editor/AudioEditorBase.h"
#include "editor/TipClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

using namespace wobblor;

// An editor base with nothing on it, linked to a processor the way createEditor links
// the product editor.
struct BareEditor : public AudioEditorBase
{
    explicit BareEditor (AudioProcessorBase& p) : AudioEditorBase (p) {}
    ~BareEditor() override { detachFromProcessor(); }

    void editorStepChanged (int index, int step) override    { steps.push_back ({ index, step }); }
    void editorValueChanged (int index, float value) override { values.push_back ({ index, value }); }

    std::vector<std::pair<int, int>> steps;
    std::vector<std::pair<int, float>> values;
};

// A control that records what it is shown.
struct RecordingControl : public AudioControl, public juce::Component
{
    RecordingControl (AudioEditorBase* e, int index) : AudioControl (e, index) {}

    void valueChanged (float v) override { values.push_back (v); if (onChange) onChange(); }
    void stepChanged (int s) override    { steps.push_back (s); if (onChange) onChange(); }

    std::vector<float> values;
    std::vector<int> steps;
    std::function<void()> onChange;
};

// The colour of one pixel of a component as it paints itself.
inline juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (x, y);
}

// A PNG in memory, for widgets that take their pictures as PNG data.
inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    out.flush();
    return block;
}

inline juce::MemoryBlock solidPng (int w, int h, juce::Colour colour = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return pngOf (image);
}
