#pragma once

#include "Control.h"
#include "EditorTickClient.h"

namespace wobblor
{

// A text that, when too long for its view, stands at the top for 2 s, rises by 10 px/s
// until its end shows, stands for 3 s and starts again. A text that fits never moves.
class ScrollableText : public Control, public EditorTickClient, public juce::Component
{
public:
    ScrollableText (EditorEventEndpoint* owner, const juce::String& initialText);

    void setText (const juce::String& t);
    const juce::String& getText() const noexcept { return text; }

    void tick() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Where the text's top is drawn, in view coordinates.
    int getTextTop() const noexcept;
    bool isScrolling() const noexcept { return needsScrolling; }

private:
    juce::String text;
    int sizeCode = 3;
    juce::TextLayout layout;
    int textHeight = 0;
    float scrollOffset = 20.0f;
    bool needsScrolling = false;
    juce::Colour textColour;
};

// The tip area: shows whatever text arrives as event 1.
class TipView : public ScrollableText
{
public:
    TipView (EditorEventEndpoint* owner, const juce::String& initialText);

    void respond (const Event&) override;
};

}   // namespace wobblor
