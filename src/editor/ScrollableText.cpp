/*
 * Lays out word-wrapped text at the view's width. On each editor tick, text taller than the view
 * moves up half a pixel. The scroll offset starts at 20, which keeps the text at the top for 40
 * ticks, and getTextTop clamps the drawn top so the text's end rests in view before the offset
 * resets. TipView shows the text that arrives with tip events.
 */
#include "ScrollableText.h"
#include "EditorEventEndpoint.h"
#include "Font.h"
#include "Palette.h"
#include "engine/events/Event.h"
#include "engine/events/EventIds.h"

namespace wobblor
{

ScrollableText::ScrollableText (EditorEventEndpoint* owner, const juce::String& initialText)
    : Control (owner), text (initialText), textColour (Palette::colourValue)
{
    // Registers for the editor's ticks, which drive the scrolling.
    owner->addTickClient (this);
}

void ScrollableText::setText (const juce::String& t)
{
    text = t;

    juce::AttributedString s;
    s.append (text, Font (sizeCode).get(), textColour);
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    // An effectively unlimited height lets the layout measure the whole text. Every new text
    // restarts the scroll from the top.
    layout.createLayout (s, (float) getWidth(), 1.0e6f);

    textHeight = (int) layout.getHeight();
    scrollOffset = 20.0f;
    needsScrolling = textHeight > getHeight();
    repaint();
}

void ScrollableText::resized()
{
    // A new width changes the wrapping, so the text is laid out again.
    setText (text);
}

void ScrollableText::tick()
{
    if (! needsScrolling)
        return;

    scrollOffset -= 0.5f;

    // Example: a 100 px view with a 150 px text. The top follows the offset down to -50, holds
    // there while the offset falls to -80, then the offset restarts at 20.
    if (-scrollOffset > (float) (textHeight - getHeight() + 30))
        scrollOffset = 20.0f;

    repaint();
}

int ScrollableText::getTextTop() const noexcept
{
    return juce::jmax (juce::jmin (getHeight() - textHeight, 0), juce::jmin ((int) scrollOffset, 0));
}

void ScrollableText::paint (juce::Graphics& g)
{
    layout.draw (g, { 0.0f, (float) getTextTop(), (float) getWidth(), (float) textHeight + 10.0f });
}

TipView::TipView (EditorEventEndpoint* owner, const juce::String& initialText) : ScrollableText (owner, initialText)
{
    // Subscribes to tip events; respond shows their text.
    subscribe (kEventTip);
}

void TipView::respond (const Event& event)
{
    if (event.id == kEventTip)
        setText (event.getString());
}

}   // namespace wobblor
