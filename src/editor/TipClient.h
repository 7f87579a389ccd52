#pragma once

#include "engine/events/EventPoster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wobblor
{

// Shows a control's tip in the tip view while the pointer is over the control. A control
// inside another one with a tip of its own wins: only the innermost tip is shown.
class TipClient : public juce::MouseListener, public EventPoster
{
public:
    TipClient (EventDispatcher* dispatcher, juce::Component* component);

    void setText (const juce::String& t) { text = t; }
    const juce::String& getText() const noexcept { return text; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    bool innerControlHasTip (const juce::MouseEvent&) const;

    juce::Component* component;
    juce::String text;
};

}   // namespace wobblor
