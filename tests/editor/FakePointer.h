/*
 * Test double for the editor's Pointer: the test writes position and mods itself, each
 * setScreenPosition both moves the position and appends it to warps, hideCursor and restoreCursor
 * only count their calls, and every display reports a height of 1000 px.
 */
#pragma once

#include "editor/Pointer.h"

#include <vector>

using namespace wobblor;

// The pointer as the test moves it; records where the widget puts it back.
struct FakePointer : public Pointer
{
    juce::Point<int> position { 500, 500 };
    juce::ModifierKeys mods { juce::ModifierKeys::leftButtonModifier };
    std::vector<juce::Point<int>> warps;
    int hides = 0, restores = 0;

    juce::Point<int> getScreenPosition() override         { return position; }
    void setScreenPosition (juce::Point<int> p) override  { position = p; warps.push_back (p); }
    juce::ModifierKeys getLiveModifiers() override        { return mods; }
    int getDisplayHeightAt (juce::Point<int>) override    { return 1000; }
    void hideCursor (juce::Component&) override           { ++hides; }
    void restoreCursor (juce::Component&, const juce::MouseCursor&) override { ++restores; }
};
