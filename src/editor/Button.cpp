/*
 * Turns one embedded PNG strip into the pictures of a juce::DrawableButton and wires up its clicks
 * and events. The constructor cuts the strip into framesOfType (type) equal frames. It either uses
 * them as they are or repaints them through iconPicture as tinted icons, then hands them to
 * setImages. A click runs the callback lists filled by setCallbacks, while events subscribed
 * through setOnEventId and setOffEventId reach respond, which only sets the toggle state.
 */
#include "Button.h"
#include "Artwork.h"
#include "Palette.h"
#include "TipClient.h"
#include "engine/events/Event.h"

namespace wobblor
{

namespace
{
const juce::Colour kGlyphNormal { 0xffa8a8a8 };
const juce::Colour kGlyphLit { 0xffc9c9c9 };
const juce::Colour kBackOver { 0x1dffffff };
const juce::Colour kBackPressed { 0x28ffffff };
} // namespace

// Frame count per type; each frame is the strip's height divided by it, so a 20 x 80 strip of type
// 6 gives four 20 x 20 frames, and an unknown type counts as one frame.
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

// The background is filled first and the glyph colour is painted through the icon's alpha on top,
// so the result keeps the frame's size and only its shape.
juce::Image Button::iconPicture (const juce::Image& frame, juce::Colour glyph, juce::Colour background)
{
    juce::Image result (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true);
    juce::Graphics g (result);
    g.fillAll (background);
    g.setColour (glyph);
    g.drawImageAt (frame, 0, 0, true);   // the icon's alpha as a mask; its colours are ignored
    return result;
}

Button::Button (EditorEventEndpoint* owner, const void* pngData, int pngSize, int type)
    : juce::DrawableButton ("Button", juce::DrawableButton::ImageRaw), Control (owner)
{
    const ArtworkImage strip (pngData, pngSize);
    const int frames = framesOfType (type);
    const int w = strip.getWidth(), h = strip.getHeight() / frames;

    // Each picture at its own size and, where the double-size artwork exists, at twice it.
    struct Frame { juce::Image normal, hiRes; };
    // Frame k starts at k * h in the normal image and at k * 2h, twice as wide and tall, in the
    // double-size one; without double-size artwork hiRes stays invalid.
    auto frame = [&] (int k) -> Frame
    {
        const auto& hi = strip.getHiRes();
        return { strip.getImage().getClippedImage ({ 0, k * h, w, h }),
                 hi.isValid() ? hi.getClippedImage ({ 0, k * 2 * h, 2 * w, 2 * h }) : juce::Image() };
    };

    using D = std::unique_ptr<juce::Drawable>;
    auto picture = [] (const Frame& f) -> D { return std::make_unique<ArtworkDrawable> (f.normal, f.hiRes); };

    auto icon = [] (const Frame& f, juce::Colour glyph, juce::Colour back) -> D
    {
        return std::make_unique<ArtworkDrawable> (iconPicture (f.normal, glyph, back),
                                                  f.hiRes.isValid() ? iconPicture (f.hiRes, glyph, back) : juce::Image());
    };

    D normal, over, down, normalOn, overOn, downOn;

    // One icon in three states: the unlit glyph on a transparent back, the lit glyph on the hover
    // tint, and the lit glyph on the pressed tint.
    auto icons = [&] (const Frame& f, juce::Colour glyph, juce::Colour glyphLit, D& n, D& o, D& d)
    {
        n = icon (f, glyph, juce::Colours::transparentBlack);
        o = icon (f, glyphLit, kBackOver);
        d = icon (f, glyphLit, kBackPressed);
    };

    switch (type)
    {
        case 0:
            icons (frame (0), kGlyphNormal, kGlyphLit, normal, over, down);
            break;
        case 1:
            icons (frame (0), kGlyphNormal, kGlyphLit, normal, over, down);
            // The on state reuses frame 0, painted in the accent colour in all three states.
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

    // States left empty pass nullptr; setImages keeps its own copies of the drawables, so the
    // local ones can go when the constructor returns.
    setImages (normal.get(), over.get(), down.get(), nullptr, normalOn.get(), overOn.get(), downOn.get());
    // Only the types that have on pictures toggle when clicked.
    setClickingTogglesState (type == 1 || type == 2 || type == 5 || type == 6);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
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
    clickCallbacks.push_back (onClick);
    // Each call appends, so several calls run all their callbacks in order; an absent SHIFT
    // callback repeats the plain one.
    shiftClickCallbacks.push_back (onShiftClick ? onShiftClick : onClick);
    return this;
}

Button* Button::setOnEventId (int id)
{
    // Nothing here unsubscribes an id set by an earlier call.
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
    runCallbacks (modifiers);
}

void Button::runCallbacks (const juce::ModifierKeys& modifiers)
{
    // Empty slots are skipped, such as the pair that setCallbacks ({}) appends.
    for (auto& callback : modifiers.isShiftDown() ? shiftClickCallbacks : clickCallbacks)
        if (callback)
            callback();
}

// Every subscribed event other than the on id, the off id included, turns the button off.
void Button::respond (const Event& event)
{
    // The picture follows what another part of the editor announced; no callback runs.
    setToggleState (event.id == onEventId, juce::dontSendNotification);
}

}   // namespace wobblor
