/*
 * Posts a control's tip text to the tip view when the pointer enters the control, and posts an
 * empty message when it leaves. Both are skipped when the control has no text. They are also
 * skipped when the event arrived through an inner control that has its own tip client, so only the
 * innermost tip is shown.
 */
#include "TipClient.h"
#include "Control.h"

namespace wobblor
{

TipClient::TipClient (EventDispatcher* dispatcher, juce::Component* c)
    : EventPoster (dispatcher), component (c)
{
}

bool TipClient::innerControlHasTip (const juce::MouseEvent& e) const
{
    // The walk runs from the component that received the event up to, but not including, the
    // listened component. An event on the component itself therefore finds no inner tip.
    for (auto* c = e.eventComponent; c != nullptr && c != component; c = c->getParentComponent())
        if (auto* control = dynamic_cast<Control*> (c); control != nullptr && control->getTipClient() != nullptr)
            return true;

    return false;
}

void TipClient::mouseEnter (const juce::MouseEvent& e)
{
    if (text.isNotEmpty() && ! innerControlHasTip (e))
        postMessage (text);
}

void TipClient::mouseExit (const juce::MouseEvent& e)
{
    if (text.isNotEmpty() && ! innerControlHasTip (e))
        postMessage ({});
}

}   // namespace wobblor
