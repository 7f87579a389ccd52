// The wave view's cost on the message thread, against the editor's 50 ms tick: one full
// paint of the view (273 x 632, factory wave, oscilloscope full of drum-like noise, play
// position lit), and one whole idle tick of the product editor while audio runs: the
// mailbox drain, the tick clients and the repaint of the view's area of the window.
// "of_tick" is the time of one iteration as a fraction of the 50 ms tick.
#include "BenchSupport.h"
#include "editor/ImagePanel.h"
#include "editor/wave/WaveControl.h"
#include "plugin/AudioEditor.h"
#include "plugin/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

using namespace wobblor;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int kBlock = 512;
constexpr double kTickNs = 50.0e6;

struct OpenEditor
{
    OpenEditor()
    {
        processor.prepareToPlay (44100.0, kBlock);
        // "Hertz Synced" at 1 Hz: the scope spans a second of audio, every column filled.
        processor.applyParameter (ParameterTable::kSpeedType, valueOfStep (3, 7));
        processor.applyParameter (ParameterTable::kSpeed, (float) (std::log2 (1.0 / 0.02) / 18.0));
        editor.reset (static_cast<AudioEditor*> (processor.createEditor()));
        editor->drainParameterMailbox();

        for (auto* child : editor->getBackground()->getChildren())
            if (auto* v = dynamic_cast<WaveControl*> (child))
                view = v;

        // The view asks for the traces, the audio thread copies them, the view takes them.
        view->tick();
        process (100);
        editor->drainParameterMailbox();
        view->tick();
    }

    ~OpenEditor() { editor.reset(); }

    void process (int blocks)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            fillNoise (buffer);
            processor.processBlock (buffer, midi);
        }
    }

    AudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    std::unique_ptr<AudioEditor> editor;
    WaveControl* view = nullptr;
};

void WaveViewPaint (benchmark::State& state)
{
    OpenEditor open;
    juce::Image image (juce::Image::RGB, open.view->getWidth(), open.view->getHeight(), true);
    double ns = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        open.view->paintEntireComponent (g, false);
        ns += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }

    state.counters["of_tick"] = ns / (double) state.iterations() / kTickNs;
}

void EditorIdleTick (benchmark::State& state)
{
    OpenEditor open;
    auto& editor = *open.editor;
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    double ns = 0.0;

    for (auto _ : state)
    {
        // About 50 ms of audio between two ticks; it runs on the audio thread, not here.
        open.process (4);

        const auto start = std::chrono::steady_clock::now();
        editor.drainParameterMailbox();
        editor.tickAllClients();
        juce::Graphics g (image);
        g.reduceClipRegion (open.view->getBoundsInParent());
        editor.paintEntireComponent (g, false);
        ns += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }

    state.counters["of_tick"] = ns / (double) state.iterations() / kTickNs;
}
} // namespace

BENCHMARK (WaveViewPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorIdleTick)->Unit (benchmark::kMillisecond);

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
