#pragma once

#include "Control.h"

#include <functional>
#include <vector>

namespace wobblor
{

// A push or toggle button drawn from one embedded PNG: ready-made frames cut from a
// vertical strip, or an icon whose alpha is painted in the editor's fixed greys.
//
// type  frames  pictures                                                   toggles
//  0     1      icon: normal, over, pressed                                  no
//  1     1      icon: normal, over, pressed, and the same in the accent (on) yes
//  2     2      icon of frame 0 (off), of frame 1 (on)                       yes
//  3     2      frame 0 normal, frame 1 over                                 no
//  4     3      frame 0 normal, 1 over, 2 pressed                            no
//  5     2      frame 0 off, frame 1 on                                      yes
//  6     4      frame 0 normal, 1 over, 2 on, 3 on and over                  yes
class Button : public juce::DrawableButton, public Control
{
public:
    using Callback = std::function<void()>;

    Button (EditorEventEndpoint* owner, const void* pngData, int pngSize, int type);
    ~Button() override;

    // A SHIFT-click does what a click does unless a SHIFT callback is given.
    Button* setCallbacks (Callback onClick, Callback onShiftClick = {});
    Button* setOnEventId (int id);
    Button* setOffEventId (int id);

    void respond (const Event&) override;

    // What a completed click does: the SHIFT callbacks when SHIFT is held, else the plain ones.
    void runCallbacks (const juce::ModifierKeys&);

    static int framesOfType (int type) noexcept;
    static juce::Image iconPicture (const juce::Image& frame, juce::Colour glyph, juce::Colour background);

protected:
    void clicked (const juce::ModifierKeys&) override;

private:
    std::vector<Callback> clickCallbacks, shiftClickCallbacks;
    int onEventId = 0, offEventId = 0;
};

}   // namespace wobblor
