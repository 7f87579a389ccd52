#pragma once

#include "AudioControlListener.h"
#include "Control.h"

class AudioEditorBase;

// A control bound to one parameter. It writes only through the editor (so the host sees
// every edit) and shows only what the editor hands it, so it never drifts from the
// processor however the value changes.
class AudioControl : public Control
{
public:
    AudioControl (AudioEditorBase* editor, int parameterIndex);

    int getParameterIndex() const noexcept { return parameterIndex; }
    void setListener (AudioControlListener* l) noexcept { listener = l; }

    void beginGesture();
    void endGesture();
    void beginGesture (int index);
    void endGesture (int index);
    void setParameterValue (float value);
    void setParameterValue (int index, float value);
    void setParameterStep (int step);
    void setParameterStep (int index, int step);

    // A control registered under several indices hears which one changed.
    virtual void parameterStepChanged (int index, int step);
    virtual void stepChanged (int step);
    virtual void parameterValueChanged (int index, float value);
    virtual void valueChanged (float value);
    virtual bool isMenuControl() const { return false; }

protected:
    AudioEditorBase* editor;
    int parameterIndex;
    AudioControlListener* listener = nullptr;
};
