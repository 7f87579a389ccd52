#include "Control.h"
#include "EditorEventEndpoint.h"
#include "TipClient.h"

namespace wobblor
{

Control::Control (EditorEventEndpoint* owner) : EventHandler (&owner->dispatcher) {}

// The component part goes first (it comes later in the object), and its mouse listeners
// with it, so the tip client can simply be deleted.
Control::~Control() = default;

juce::Component* Control::getComponent()
{
    if (component == nullptr)
        component = dynamic_cast<juce::Component*> (this);

    return component;
}

void Control::setTip (const juce::String& text)
{
    if (tip == nullptr)
    {
        if (text.isEmpty() || getComponent() == nullptr)
            return;

        tip = std::make_unique<TipClient> (responderDispatcher, getComponent());
        getComponent()->addMouseListener (tip.get(), true);
    }

    tip->setText (text);
}

}   // namespace wobblor
