/*
 * Builds a drawable button from a PNG strip of equal-height frames, with the frame count set by
 * the type number, and turns those frames into normal, hover, pressed and toggled-on pictures.
 * Types 0 to 2 treat a frame as a mask and repaint it in glyph colours over fixed backgrounds,
 * while types 3 to 6 use the frames as drawn. Clicks run the callbacks added through setCallbacks,
 * taking the shift list while Shift is held. Subscribed events only set the toggle picture. Each
 * setter returns the button so calls can be chained.
 */
#include "Button.h"
#include "Palette.h"
#include "TipClient.h"
#include "../events/Event.h"

namespace
{
const juce::Colour kGlyphNormal { 0xffa8a8a8 };
const juce::Colour kGlyphLit { 0xffc9c9c9 };
const juce::Colour kBackOver { 0x1dffffff };
const juce::Colour kBackPressed { 0x28ffffff };

// Wraps an image in a DrawableImage, because setImages takes Drawables rather than images.
std::unique_ptr<juce::Drawable> picture (const juce::Image& image)
{
    auto d = std::make_unique<juce::DrawableImage>();
    d->setImage (image);
    return d;
}
} // namespace

// Frames per strip for each type. For example, a type 4 strip 90 pixels high gives three frames of
// 30 pixels. Unknown types read the whole strip as a single frame.
int Button::framesOfType (int type) noexcept
{
    switch (type)
    {
        case 2: case 3: case 5: return 2;
        case 4:                 return 3;
        case 6:                 return 4;
        default:                return 1;
    }
}

// Fills a canvas the size of the frame with the background, then paints the glyph colour through
// the frame's alpha, so one monochrome icon yields every state picture.
juce::Image Button::iconPicture (const juce::Image& frame, juce::Colour glyph, juce::Colour background)
{
    juce::Image result (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true);
    juce::Graphics g (result);
    g.fillAll (background);
    g.setColour (glyph);
    g.drawImageAt (frame, 0, 0, true);   // the icon's alpha as a mask; its colours are ignored
    return result;
}

Button::Button (ControlEditor* owner, const void* pngData, int pngSize, int type)
    : juce::DrawableButton ("Button", juce::DrawableButton::ImageRaw), Control (owner)
{
    const auto strip = juce::ImageCache::getFromMemory (pngData, pngSize);
    const int frames = framesOfType (type);
    // Integer division: with a strip 91 pixels high and three frames, h is 30 and the last row is
    // never shown.
    const int w = strip.getWidth(), h = strip.getHeight() / frames;
    auto frame = [&] (int k) { return strip.getClippedImage ({ 0, k * h, w, h }); };

    using D = std::unique_ptr<juce::Drawable>;
    D normal, over, down, normalOn, overOn, downOn;

    // Normal has a transparent back, while hover and pressed use the lit glyph on the two
    // translucent backs.
    auto icons = [&] (const juce::Image& f, juce::Colour glyph, juce::Colour glyphLit, D& n, D& o, D& d)
    {
        n = picture (iconPicture (f, glyph, juce::Colours::transparentBlack));
        o = picture (iconPicture (f, glyphLit, kBackOver));
        d = picture (iconPicture (f, glyphLit, kBackPressed));
    };

    // Type 1 draws its on pictures from the same frame in the accent colour, and type 2 draws them
    // from the second frame. Types 3 to 6 take frames as drawn, and any state they leave unset
    // stays null.
    switch (type)
    {
        case 0:
            icons (frame (0), kGlyphNormal, kGlyphLit, normal, over, down);
            break;
        case 1:
            icons (frame (0), kGlyphNormal, kGlyphLit, normal, over, down);
            icons (frame (0), Palette::colourAccent, Palette::colourAccent, normalOn, overOn, downOn);
            break;
        case 2:
            icons (frame (0), kGlyphNormal, kGlyphLit, normal, over, down);
            icons (frame (1), kGlyphNormal, kGlyphLit, normalOn, overOn, downOn);
            break;
        case 3:
            normal = picture (frame (0));
            over = picture (frame (1));
            break;
        case 4:
            normal = picture (frame (0));
            over = picture (frame (1));
            down = picture (frame (2));
            break;
        case 5:
            normal = picture (frame (0));
            normalOn = picture (frame (1));
            break;
        case 6:
            normal = picture (frame (0));
            over = picture (frame (1));
            normalOn = picture (frame (2));
            overOn = picture (frame (3));
            break;
        default:
            break;
    }

    // The button keeps its own copies of these drawables, so the local pointers may go when the
    // constructor ends. The disabled picture is never set.
    setImages (normal.get(), over.get(), down.get(), nullptr, normalOn.get(), overOn.get(), downOn.get());
    // Only the types that built on pictures toggle when clicked.
    setClickingTogglesState (type == 1 || type == 2 || type == 5 || type == 6);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    // The button is one frame in size, not the whole strip.
    setSize (w, h);
}

Button::~Button()
{
    // The Control part, and its tip client with it, goes before the component part here.
    if (auto* tip = getTipClient())
        removeMouseListener (tip);
}

Button* Button::setCallbacks (Callback onClick, Callback onShiftClick)
{
    // The two lists grow together, one entry per call, so the shift entry matching each click
    // entry sits at the same position. A missing shift callback repeats the plain one.
    clickCallbacks.push_back (onClick);
    shiftClickCallbacks.push_back (onShiftClick ? onShiftClick : onClick);
    return this;
}

Button* Button::setOnEventId (int id)
{
    subscribe (id);
    onEventId = id;
    return this;
}

Button* Button::setOffEventId (int id)
{
    subscribe (id);
    offEventId = id;
    return this;
}

void Button::clicked (const juce::ModifierKeys& modifiers)
{
    // Every registered callback runs in order of registration, and empty entries are skipped.
    for (auto& callback : modifiers.isShiftDown() ? shiftClickCallbacks : clickCallbacks)
        if (callback)
            callback();
}

void Button::respond (const Event& event)
{
    // The picture follows what another part of the editor announced; no callback runs.
    setToggleState (event.id == onEventId, juce::dontSendNotification);
}
