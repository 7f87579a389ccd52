/*
 * Shows a message panel over the dimmed editor. An event carrying a title and message fills the
 * label and the stored message, then brings the screen to the front with keyboard focus. Painting
 * dims the whole editor, draws the panel and word-wraps the message inside it. OK, Return, Escape
 * or a loss of focus hides the screen, and every key is swallowed while it is shown.
 */
#include "MessageScreen.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Palette.h"
#include "engine/events/Event.h"
#include "engine/events/EventIds.h"

#include <WobblorImages.h>

namespace wobblor
{

// The 400 × 280 panel is centred; in an 800 × 600 editor it starts at (200, 160).
MessageScreen::MessageScreen (EditorEventEndpoint* owner, int width, int height)
    : Control (owner), panelX ((width - panelWidth) / 2), panelY ((height - panelHeight) / 2)
{
    setBounds (0, 0, width, height);
    setOpaque (false);
    setWantsKeyboardFocus (true);

    titleLabel = new Label (4, {});
    titleLabel->setTextColour (Palette::colourValue);
    titleLabel->setBounds (panelX + 12, panelY + 10, 360, 20);
    addAndMakeVisible (titleLabel);

    okButton = new Button (owner, WobblorImages::ok_png, WobblorImages::ok_pngSize, 3);
    // Places the OK button 20 px in from the panel's right edge, with its top 34 px above the
    // panel's bottom.
    okButton->setTopLeftPosition (panelX + panelWidth - okButton->getWidth() - 20, panelY + panelHeight - 34);
    okButton->addListener (this);
    addAndMakeVisible (okButton);

    subscribe (kEventMessageScreen);
}

MessageScreen::~MessageScreen()
{
    // The label and button are held as raw pointers and deleted together with the screen.
    delete okButton;
    delete titleLabel;
}

juce::String MessageScreen::getTitle() const
{
    return titleLabel->getText();
}

void MessageScreen::respond (const Event& event)
{
    if (event.id != kEventMessageScreen)
        return;

    const auto text = event.getString();
    // Only the first newline splits the text: "Error\nFile missing" gives the title Error and the
    // message File missing. Text without a newline becomes the title and leaves the message empty.
    const int split = text.indexOfChar ('\n');
    titleLabel->setText (split < 0 ? text : text.substring (0, split), juce::dontSendNotification);
    message = split < 0 ? juce::String() : text.substring (split + 1);

    setVisible (true);
    // toFront(true) also takes the keyboard focus, which keyPressed and focusLost rely on to close
    // the screen.
    toFront (true);
    repaint();
}

void MessageScreen::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> panel ((float) panelX, (float) panelY, (float) panelWidth, (float) panelHeight);
    // Layers, in order: dim the whole editor, fill the grey panel, darken a 39 px band at its top
    // behind the title, then outline the panel.
    g.fillAll (juce::Colour (0xb3000000));
    g.setColour (juce::Colour (0xe66e6e6e));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (juce::Colour (0xe6000000));
    g.fillRoundedRectangle (panel.withHeight (39.0f), 8.0f);
    g.setColour (Palette::colourText);
    g.drawRoundedRectangle (panel, 8.0f, 1.0f);

    juce::AttributedString text;
    text.append (message, Font (4).get(), juce::Colour (0xff000000));
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    // The message wraps at 360 px and is drawn 20 px in from the panel's left and 62 px below its
    // top, as tall as the layout needs.
    layout.createLayout (text, 360.0f);
    layout.draw (g, { (float) panelX + 20.0f, (float) panelY + 62.0f, 360.0f, layout.getHeight() });
}

bool MessageScreen::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::escapeKey)
        setVisible (false);

    return true;   // every key stops here while the message is shown
}

void MessageScreen::focusLost (FocusChangeType)
{
    // Clicking elsewhere takes the focus away and so dismisses the message.
    setVisible (false);
}

void MessageScreen::buttonClicked (juce::Button*)
{
    setVisible (false);
}

}   // namespace wobblor
