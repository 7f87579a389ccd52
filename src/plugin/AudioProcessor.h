#pragma once

#include "ParameterTable.h"
#include "ValueTexts.h"
#include "editor/wave/WaveEditorState.h"
#include "engine/dsp/TriggerDetector.h"
#include "engine/voice/AudioProcessorNotesBase.h"

#include <memory>

namespace wobblor
{

class ControlSmoother;
class ToneWobblor;

// The product: builds the sub-processors, registers the parameters of its table,
// owns the tone and the "Mix" smoother and renders the tone. It also keeps the waves'
// editing state, which outlives every editor window.
class AudioProcessor : public AudioProcessorNotesBase
{
public:
    AudioProcessor();
    ~AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    void respond (const Event& event) override;
    void steppedParameterChanged (int index, int step) override;
    void processTone (ToneBase& tone, juce::AudioBuffer<float>&, int offset, int numSamples) override;
    int findHits (juce::AudioBuffer<float>&, int offset, int numSamples, int* positions, int maxHits) override;
    void passBypassed (juce::AudioBuffer<float>&) override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    // The lookahead while the sound triggers the wave, else none.
    int wantedLatency() override;

    // Hosts show the editor's texts: menu step names, Hz, degrees, percent, pan positions.
    juce::String textOfValue (int index, float value) const override;
    bool valueOfText (int index, const juce::String& text, float& value) const override;
    int namedStepCount (int index) const override;
    // What hosts offer as a parameter's default: the editor's, else the first factory program's.
    float getParameterDefaultValue (int index) override;

    ToneWobblor& getTone() noexcept { return *tone; }
    WaveEditorState& getWaveEditorState() noexcept { return waveEditorState; }

private:
    void registerParameters();

    WaveEditorState waveEditorState;
    std::unique_ptr<ValueTexts> valueTexts;
    std::unique_ptr<ControlSmoother> smoother;
    std::unique_ptr<ToneWobblor> tone;
    TriggerDetector detector;
    // Where the side-chain's channels lie in the block's buffer, if the host enabled it.
    int sideChainFirst = -1;
    int sideChainChannels = 0;
};

}   // namespace wobblor
