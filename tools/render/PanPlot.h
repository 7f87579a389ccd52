#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A picture of what a setting does: the pan position over time (from the gains the plug-in
// applies to a constant 1.0 on each input) and the left and right gains, with bar and
// beat lines and the notes sent. Each pixel column shows the range its samples covered,
// so modulation faster than a column stays visible as a band.
class PanPlot
{
public:
    PanPlot (juce::int64 totalSamples, double sampleRate, double bpm, int width = 1400, int height = 760);

    // n samples of each output channel from `offset`: the gains for those samples.
    void add (const juce::AudioBuffer<float>& gains, int offset, int n);
    void addNote (juce::int64 sample, int noteNumber);
    // A hit that restarts the wave (an audio trigger): a vertical line through both panels.
    void addHit (juce::int64 sample);
    void setTitle (const juce::String& title, const juce::String& subtitle);

    juce::Image draw() const;

    // Throws RenderError if the file cannot be written.
    void write (const juce::File& png) const;

    // Equal-power pan position of a pair of gains: +1 left only, 0 centre, -1 right only
    // (at Mix 1 this is the LFO value).
    static float panOf (float left, float right) noexcept;

private:
    struct Column
    {
        float panMin = 0, panMax = 0, leftMin = 0, leftMax = 0, rightMin = 0, rightMax = 0;
        double panSum = 0, leftSum = 0, rightSum = 0;
        int count = 0;
    };

    juce::Rectangle<float> plotArea (float top, float bottom) const;
    void drawTimeGrid (juce::Graphics&, juce::Rectangle<float> area, bool labels) const;
    float xOfSample (double sample) const;

    juce::int64 total;
    double sampleRate, bpm;
    int width, height;
    int left = 80, right = 30;
    std::vector<Column> columns;
    juce::int64 written = 0;
    std::vector<std::pair<juce::int64, int>> notes;
    std::vector<juce::int64> hits;
    juce::String title, subtitle;
};
