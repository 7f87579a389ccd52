#pragma once

#include "Control.h"

namespace wobblor
{

class AudioEditorBase;

// A control bound to one parameter. It writes only through the editor (so the host sees
// every edit) and shows only what the editor hands it, so it never drifts from the
// processor however the value changes.
class AudioControl : public Control
{
public:
    AudioControl (AudioEditorBase* editor, int parameterIndex);

    int getParameterIndex() const noexcept { return parameterIndex; }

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
    virtual void stepChanged (int) {}
    virtual void parameterValueChanged (int index, float value);
    virtual void valueChanged (float) {}

protected:
    AudioEditorBase* editor;
    int parameterIndex;
};

}   // namespace wobblor
