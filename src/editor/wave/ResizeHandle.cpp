/*
 * A square handle on a selection's frame. It grows when hovered and hides the cursor while
 * pressed. It passes press, drag offset and release to its listener, which calls the static
 * `resize` to compute new bounds from the bounds at the press. `resize` works each axis
 * separately: a near side moves the origin and a far side moves the extent. With ALT, the result
 * is mirrored about the start's centre and clamped into the allowed area.
 */
#include "ResizeHandle.h"
#include "editor/Pointer.h"

namespace wobblor
{

ResizeHandle::ResizeHandle (EditorEventEndpoint* e, Listener& l, CursorKeeper* hider, int mark, int size, int pos)
    : Control (e), listener (l), cursorHider (hider), markSize (mark), handleSize (size), position (pos)
{
    setSize (handleSize, handleSize);
    setTip ("Click and drag the mouse to resize the current selection. Hold ALT to resize relative to the center.");
}

juce::Rectangle<int> ResizeHandle::resize (int pos, juce::Rectangle<int> s, juce::Rectangle<int> current,
                                           juce::Rectangle<int> a, int dx, int dy, bool aboutCentre,
                                           const Limits& l) noexcept
{
    // One axis: the near side moves the origin (never past the far side's reach nor out
    // of the area), the far side the extent.
    struct Axis { int origin, extent; };
    // For a near side, the origin moves by `d` but may come no closer to the far edge than `2 *
    // inset + halfLimit`. With the selection's limits (24, 16, 8), start x 100, width 100 and dx
    // 90, the origin stops at 168 and the extent becomes max(24, 10) = 24.
    auto axis = [&l] (bool nearSide, bool farSide, int origin, int extent, int currentEnd, int areaOrigin,
                      int areaExtent, int d)
    {
        if (nearSide)
        {
            const int o = std::min (origin + d, origin + extent - 2 * l.inset - l.halfLimit);
            // Past the area's start, the origin is pinned to the area and the extent reaches the
            // current bounds' far edge, so that edge stays put.
            if (o < areaOrigin)
                return Axis { areaOrigin, currentEnd - areaOrigin };
            return Axis { o, std::max (l.minimumExtent, extent - d) };
        }

        // A far side keeps the origin. Its extent is at least `minimumExtent` and at most reaches
        // the area's end.
        if (farSide)
            return Axis { origin, std::min (std::max (l.minimumExtent, extent + d), areaOrigin + areaExtent - origin) };

        return Axis { origin, extent };
    };

    // Positions map to sides as follows: 0, 6 and 7 are left; 2 to 4 are right; 0 to 2 are top; 4
    // to 6 are bottom. The edge handles 1 and 5 leave x alone, and 3 and 7 leave y alone.
    const bool left = pos == 0 || pos == 6 || pos == 7, right = pos >= 2 && pos <= 4;
    const bool top = pos <= 2, bottom = pos >= 4 && pos <= 6;
    auto h = axis (left, right, s.getX(), s.getWidth(), current.getRight(), a.getX(), a.getWidth(), dx);
    auto v = axis (top, bottom, s.getY(), s.getHeight(), current.getBottom(), a.getY(), a.getHeight(), dy);

    if (aboutCentre)
    {
        // Both sides move: the extent grows twice the drag, about the start's centre,
        // clamped into the area on either side.
        auto centred = [&l] (Axis& ax, int startOrigin, int startExtent, int areaOrigin, int areaExtent)
        {
            const int centre = startOrigin + startExtent / 2;
            const int areaEnd = areaOrigin + areaExtent;
            // `2 * extent - startExtent` doubles the one-sided change. Start width 100 dragged out
            // by 10 gives 110, then 120, placed as 60 either side of the start's centre. The same
            // formula works for a near-side drag, whose extent also grows by the drag.
            ax.extent = std::max (l.minimumExtent, 2 * ax.extent - startExtent);
            ax.origin = centre - ax.extent / 2;

            // If the centred origin leaves the area, it is clamped and the extent becomes twice
            // its distance to the centre, keeping the rectangle symmetric.
            if (ax.origin < areaOrigin || ax.origin > areaEnd)
            {
                ax.origin = juce::jlimit (areaOrigin, areaEnd, ax.origin);
                ax.extent = 2 * (centre - ax.origin);
            }

            // The same mirroring applies when the far end leaves the area: the end is clamped and
            // the origin is set back by twice its distance to the centre.
            if (const int end = ax.origin + ax.extent; end < areaOrigin || end > areaEnd)
            {
                const int clamped = juce::jlimit (areaOrigin, areaEnd, end);
                ax.extent = 2 * (clamped - centre);
                ax.origin = clamped - ax.extent;
            }
        };

        // Only the axes the handle drags are centred, so an edge handle with ALT keeps the other
        // axis exactly as `axis` left it.
        if (pos != 3 && pos != 7)
            centred (v, s.getY(), s.getHeight(), a.getY(), a.getHeight());
        if (pos != 1 && pos != 5)
            centred (h, s.getX(), s.getWidth(), a.getX(), a.getWidth());
    }

    return { h.origin, v.origin, h.extent, v.extent };
}

void ResizeHandle::paint (juce::Graphics& g)
{
    // When hovered, the square fills the whole handle. Otherwise a smaller mark is centred in it;
    // with sizes 9 and 7 the offset is 1.
    const int side = hovered ? handleSize : markSize;
    const int offset = hovered ? 0 : (handleSize - markSize) / 2;
    const juce::Rectangle<int> square (offset, offset, side, side);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (square);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (square, 1);
}

void ResizeHandle::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ResizeHandle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ResizeHandle::mouseDown (const juce::MouseEvent&)
{
    // The handle comes to the front and takes the focus, and the cursor is hidden for the drag.
    toFront (true);
    cursorHider->hide (*this);
    listener.handlePressed (*this);
}

void ResizeHandle::mouseDrag (const juce::MouseEvent& e)
{
    // The offset is measured from the press, not from the last event, so the listener recomputes
    // from its start bounds each time and errors do not add up.
    listener.handleDragged (*this, e.getOffsetFromDragStart(), e.mods.isAltDown());
}

void ResizeHandle::mouseUp (const juce::MouseEvent& e)
{
    listener.handleReleased (e);
}

}   // namespace wobblor
