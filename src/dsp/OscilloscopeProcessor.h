#pragma once

#include "../core/AudioProcessorMixin.h"

// Captures the input and output signals for the editor's oscilloscope.
class OscilloscopeProcessor : public AudioProcessorMixin
{
public:
    explicit OscilloscopeProcessor (AudioProcessorBase& owner);

    void addScopeParameters() override;
    void setScopeSource (int index, WaveLfo* source) override;

    WaveLfo* source = nullptr;
};
