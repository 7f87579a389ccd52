#pragma once

#include "AudioControl.h"
#include "EditorTickClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace wobblor
{

class TriggerLamp;

// The level the hit detector hears, on a scale of -60 to 0 dB, with the threshold as a line
// across it: what lies right of the line triggers. The audio thread only stores into two
// atomics (post); the editor's tick takes them, so the bar jumps up at once and falls back
// slowly, and a peak mark stays a little longer, to read well at 20 frames a second.
// Registered under the threshold parameter, it hears its value and is enabled with its knob.
class TriggerMeter : public AudioControl, public juce::Component, public EditorTickClient
{
public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 14;
    static constexpr float kFloorDb = -60.0f;
    static constexpr float kBarFallDb = 3.0f;    // a tick: 60 dB a second
    static constexpr float kPeakFallDb = 1.5f;   // a tick, once it has been held
    static constexpr int kPeakHoldTicks = 10;    // half a second

    TriggerMeter (AudioEditorBase* editor, int thresholdIndex);

    // The lamp that flashes on hits; it may go before the meter.
    void setLamp (TriggerLamp* lamp);

    // Any thread, the audio thread among them: never blocks or allocates. The highest level
    // and any hit since the last tick are kept.
    void post (float level, bool hit) noexcept;

    void tick() override;
    void valueChanged (float thresholdValue) override;
    void paint (juce::Graphics&) override;
    void enablementChanged() override { repaint(); }

    float getLevelDb() const noexcept { return levelDb; }
    float getPeakDb() const noexcept { return peakDb; }
    float getThresholdDb() const noexcept;
    // Where a level sits on the bar, in the meter's pixels.
    float xOfDb (float db) const noexcept;

private:
    std::atomic<float> pendingLevel { 0.0f };
    std::atomic<bool> pendingHit { false };

    float levelDb = kFloorDb;
    float peakDb = kFloorDb;
    int peakHeldTicks = 0;
    float threshold = 0.0f;
    juce::Component::SafePointer<TriggerLamp> lamp;
};

}   // namespace wobblor
