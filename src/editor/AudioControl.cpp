/*
 * Forwards each gesture and edit to the editor, under the control's own parameter index or a given
 * one. It turns the editor's per-index notices into plain stepChanged and valueChanged calls.
 */
#include "AudioControl.h"
#include "AudioEditorBase.h"

namespace wobblor
{

AudioControl::AudioControl (AudioEditorBase* e, int index)
    : Control (e), editor (e), parameterIndex (index)
{
}

void AudioControl::beginGesture()                        { editor->beginParameterGesture (parameterIndex); }
void AudioControl::endGesture()                          { editor->endParameterGesture (parameterIndex); }
void AudioControl::beginGesture (int index)              { editor->beginParameterGesture (index); }
void AudioControl::endGesture (int index)                { editor->endParameterGesture (index); }
void AudioControl::setParameterValue (float value)       { editor->setParameterValue (parameterIndex, value); }
void AudioControl::setParameterValue (int index, float value) { editor->setParameterValue (index, value); }
// Steps reach the editor as steps; the editor converts them into a value for the processor.
void AudioControl::setParameterStep (int step)           { editor->setParameterStep (parameterIndex, step); }
void AudioControl::setParameterStep (int index, int step) { editor->setParameterStep (index, step); }

// The index is dropped here, so a control registered under several indices must override these to
// tell them apart.
void AudioControl::parameterStepChanged (int, int step)  { stepChanged (step); }
void AudioControl::parameterValueChanged (int, float v)  { valueChanged (v); }

}   // namespace wobblor
