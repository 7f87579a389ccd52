// The resize rule of a selection's handles, apart from the mouse.
#include "editor/wave/ResizeHandle.h"

#include <gtest/gtest.h>

using namespace wobblor;

namespace
{
const ResizeHandle::Limits limits { 8 + 2 * 8, 2 * 8, 8 };
const juce::Rectangle<int> area (-1, 14, 275, 603);

TEST (ResizeHandle, DragsResizeFromTheirSideOrAboutTheCentre)
{
    struct Case { int position, dx, dy; bool alt; juce::Rectangle<int> expected; };
    const juce::Rectangle<int> start (50, 100, 100, 100);
    const Case cases[] = {
        { 3, -20, 0, false, { 50, 100, 80, 100 } },    // right-middle 20 px left
        { 3, -20, 0, true, { 70, 100, 60, 100 } },     // with ALT: centred on the old centre
        { 5, 0, 30, false, { 50, 100, 100, 130 } },    // bottom grows
        { 1, 0, 30, false, { 50, 130, 100, 70 } },     // top moves down
        { 1, 0, 500, false, { 50, 168, 100, 24 } },    // never below the smallest extent
        { 4, 500, 500, false, { 50, 100, 224, 517 } }, // stops at the area's far edges
        { 0, -100, 0, false, { -1, 100, 151, 100 } },  // pinned at the area's left edge
    };

    for (const auto& c : cases)
        EXPECT_EQ (ResizeHandle::resize (c.position, start, start, area, c.dx, c.dy, c.alt, limits), c.expected)
            << c.position << " " << c.dx << " " << c.dy;
}

TEST (ResizeHandle, AboutTheCentreStaysInsideTheArea)
{
    const juce::Rectangle<int> start (10, 100, 100, 100);
    const auto r = ResizeHandle::resize (3, start, start, area, 60, 0, true, limits);
    EXPECT_GE (r.getX(), area.getX());
    EXPECT_LE (r.getRight(), area.getRight());
    EXPECT_EQ (r.getCentreX(), start.getCentreX());
}
} // namespace
