#pragma once

#include "editor/StandardWidgetBuilder.h"

#include <atomic>

namespace wobblor
{

class AudioProcessor;
class TriggerMeter;
class WaveControl;

// The plug-in window: every control of the product at its place on the background.
// Afterwards it only enables and disables the controls that depend on other settings.
class AudioEditor : public StandardWidgetBuilder
{
public:
    static constexpr int kWidth = 525;
    static constexpr int kHeight = 633;

    explicit AudioEditor (AudioProcessor& owner);
    ~AudioEditor() override;

    void editorStepChanged (int index, int step) override;
    // Audio thread: hands the oscillator's position to the wave view.
    void setPlayPosition (float phase, float frequency) override;
    // Audio thread: hands the detector's level and hits to the meter.
    void setTriggerLevel (float level, bool hit) override;

    // The window's size: the user's choice (100, 150 or 200 %, remembered per user) times
    // the scale the host reports for its screen.
    void setScaleFactor (float hostScale) override;
    void setUserScale (float scale);
    float getUserScale() const noexcept { return userScale; }
    void mouseDown (const juce::MouseEvent&) override;

private:
    // A knob for a row of the parameter table: its name, value text and default come from there.
    Knob* addParameterKnob (int index, int x, int y, const juce::String& tip);
    // A menu for a row with step names: one item per step, in step order.
    Menu* addParameterMenu (int index, int x, int y, const void* png, int pngSize, int states, const juce::String& tip);
    void addMenus();
    void addAboutScreen();
    void addTipView();
    void addUpdateLink();
    void showUsedWave();
    void addWaveView();
    void addToolbar();
    void addTriggerSection();

    void applyScale();
    void showScaleMenu();

    AudioProcessor& owner;
    // Set before the processor links this editor, read by the audio thread.
    std::atomic<WaveControl*> waveView { nullptr };
    std::atomic<TriggerMeter*> triggerMeter { nullptr };
    float userScale = 1.0f;
    float hostScale = 1.0f;
};

}   // namespace wobblor
