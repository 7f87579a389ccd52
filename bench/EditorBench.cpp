// The whole product window painted once, as the host's 50 ms repaint does while the
// oscilloscope runs; compare the time with the 50 ms between two ticks.
#include "BenchSupport.h"
#include "editor/AudioEditorBase.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace wobblor;

namespace
{
void EditorFullWindowPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    const float scale = (float) state.range (0) / 100.0f;

    AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* base = dynamic_cast<AudioEditorBase*> (editor.get());

    // Fill the scope's traces and the play position, then show every value.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 200; ++block)
    {
        fillNoise (buffer);
        processor.processBlock (buffer, midi);
    }
    base->drainParameterMailbox();

    juce::Image image (juce::Image::RGB, juce::roundToInt (525 * scale), juce::roundToInt (633 * scale), false);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}
BENCHMARK (EditorFullWindowPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
