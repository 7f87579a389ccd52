#pragma once

#include "engine/events/EventHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wobblor
{

class EditorEventEndpoint;
class TipClient;

// Anything in the editor that posts and hears events through the editor's dispatcher
// and can carry a tip. Every concrete control is also a juce::Component.
class Control : public EventHandler
{
public:
    explicit Control (EditorEventEndpoint* owner);
    ~Control() override;

    juce::Component* getComponent();

    // An empty text creates no tip client; on an existing client it silences the tip.
    void setTip (const juce::String& text);
    TipClient* getTipClient() const noexcept { return tip.get(); }

private:
    juce::Component* component = nullptr;
    std::unique_ptr<TipClient> tip;
};

}   // namespace wobblor
