#pragma once

#include "../core/AudioProcessorMixin.h"
#include "../gui/wave/WaveEditorState.h"
#include "Wave.h"

#include <memory>

// Owns the ten waves, registers their point parameters and rebuilds their tables.
class WaveProcessor : public AudioProcessorMixin
{
public:
    explicit WaveProcessor (AudioProcessorBase& owner);
    ~WaveProcessor() override;

    void respond (const Event& event) override;
    void prepareBlock (juce::AudioBuffer<float>&) override;
    void addWaveParameters() override;
    void waveParameterChanged (int index) override;
    Wave* getWave (int index) override;
    WaveEditorState* getWaveEditorState() override { return &editorState; }

    // One step of the two-stage rebuild of every wave that needs it.
    void updateWaves();

protected:
    std::unique_ptr<Wave> waves[kNumWaves];
    WaveEditorState editorState;
};
