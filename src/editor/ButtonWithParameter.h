#pragma once

#include "MouseMovable.h"

namespace wobblor
{

class Button;

// A MouseMovable whose face is a small icon button: dragging on it changes the parameter
// by every MouseMovable rule; the face only shows the hover and press tints.
class ButtonWithParameter : public MouseMovable
{
public:
    ButtonWithParameter (AudioEditorBase* editor, int parameterIndex, float defaultValue);
    ~ButtonWithParameter() override;

    Button* getFace() const noexcept { return face; }

private:
    Button* face;
};

}   // namespace wobblor
