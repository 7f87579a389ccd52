#pragma once

#include "Control.h"

namespace wobblor
{

class Button;
class Label;

// Shows a message sent as event 2 ("Title\nMessage") over the dimmed editor until the
// user presses OK, Return or Escape, or the screen loses the keyboard focus. While it is
// shown no key reaches the editor.
class MessageScreen : public Control, public juce::Component, public juce::Button::Listener
{
public:
    MessageScreen (EditorEventEndpoint* owner, int width, int height);
    ~MessageScreen() override;

    void respond (const Event&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void buttonClicked (juce::Button*) override;

    juce::String getTitle() const;
    const juce::String& getMessage() const noexcept { return message; }

private:
    static constexpr int panelWidth = 400, panelHeight = 280;
    int panelX, panelY;
    Label* titleLabel;
    juce::String message;
    Button* okButton;
};

}   // namespace wobblor
