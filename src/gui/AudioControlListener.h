#pragma once

// Observes one AudioControl: hears every value it is shown.
class AudioControlListener
{
public:
    virtual ~AudioControlListener() = default;
    virtual void controlStepChanged (int) {}
    virtual void controlValueChanged (float) {}
};
