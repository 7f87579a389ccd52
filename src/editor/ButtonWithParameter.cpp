/*
 * Owns a type-0 icon Button as its face and listens to the face's mouse events, nested ones
 * included, so the MouseMovable drag rules apply on it; the component takes the face's size.
 */
#include "ButtonWithParameter.h"
#include "AudioEditorBase.h"
#include "Button.h"

#include <WobblorImages.h>

namespace wobblor
{

ButtonWithParameter::ButtonWithParameter (AudioEditorBase* e, int index, float defaultV)
    : MouseMovable (e, index, defaultV)
{
    face = new Button (e, WobblorImages::button_face_png, WobblorImages::button_face_pngSize, 0);
    face->addMouseListener (this, true);
    face->setTopLeftPosition (0, 0);
    addAndMakeVisible (face);
    setSize (face->getWidth(), face->getHeight());
}

ButtonWithParameter::~ButtonWithParameter()
{
    face->removeMouseListener (this);
    delete face;
}

}   // namespace wobblor
