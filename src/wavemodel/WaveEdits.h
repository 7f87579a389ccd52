#pragma once

#include "WaveGeometry.h"
#include "WavePoints.h"

#include <functional>
#include <vector>

namespace wobblor
{

// The wave view's edits as pure functions on one wave's points: the view maps the mouse
// into logical coordinates, asks these what the points become, and hands the result to
// the processor as parameter changes. Nothing here touches a window or the processor.
namespace WaveEdits
{
    constexpr int kHitRadius = 8;
    constexpr int kJumpDistance = 50;

    // Grid sizes of snapping and steps drawing, normal or triplet.
    struct Grid
    {
        int timeDivisions;   // dragged points' time
        int valueRows;       // dragged points' value, the levels of steps
        int stepColumns;     // cells of steps drawing

        static Grid of (bool triplet) noexcept { return triplet ? Grid { 48, 12, 12 } : Grid { 64, 16, 16 }; }
    };

    int countPoints (const WavePoints&) noexcept;
    int firstFreeSlot (const WavePoints&) noexcept;

    // The point within 8 px of a logical position, the nearest; a tie goes to the lower
    // slot. -1 when there is none.
    int hitTest (const WavePoints&, const WaveGeometry&, int time, int value) noexcept;

    // Neighbours in time of position x: the next has the smallest x above it (lowest
    // slot among equals), the previous the largest x below it (highest slot among equals).
    int nextPoint (const WavePoints&, int x) noexcept;
    int previousPoint (const WavePoints&, int x) noexcept;

    // The x a dragged point takes for the time coordinate t (already limited to 50 px
    // beyond the cycle). Without snapping it stops just before a neighbour until the mouse
    // is more than 50 px past it, then jumps over it; never over a neighbour at a cycle end.
    struct TimeMove
    {
        int x;
        bool jumped;
    };

    TimeMove moveInTime (const WavePoints&, const WaveGeometry&, int slot, int t, bool snap, const Grid&) noexcept;
    float valueAt (const WaveGeometry&, int valueCoordinate, bool snap, const Grid&) noexcept;

    // The cycle's units a step drawn at time coordinate t covers, and the positions just
    // outside it (wrapping round the cycle). The last cell always ends at 8191.
    struct StepCell
    {
        int start, end, before, after;
    };

    StepCell stepCell (const WaveGeometry&, int t, const Grid&) noexcept;
    float stepLevel (const WaveGeometry&, int valueCoordinate, const Grid&) noexcept;

    // A flat step at the level over the cell: the points inside are deleted, two corner
    // points make the step, and where a free slot allows, two more keep the curve's old
    // values (valueBefore, valueAfter) just outside. False when fewer than two slots are
    // free after the deletion; the deletion stands.
    bool drawStep (WavePoints&, const StepCell&, float level, float valueBefore, float valueAfter) noexcept;

    void deleteAll (WavePoints&) noexcept;
    // The rotation of the whole wave in time by delta units, wrapping round the cycle.
    void rotate (WavePoints&, int delta) noexcept;

    // The preset shapes, by the view's modifier value (9..15, 17..24): every point is
    // deleted, then the shape's points set. False for a value that names no shape.
    bool applyShape (WavePoints&, int shape) noexcept;

    // New time, value and type for every point, from three draws of 0..32767 each, in
    // slot order. A time another slot already has is not taken.
    void randomize (WavePoints&, const std::function<int()>& draw, bool snap, const Grid&);

    // Mirrors the values: of every slot without a selection, else of the selected points
    // within their own range.
    void flipValues (WavePoints&, const std::vector<int>& selected) noexcept;

    // The selected points' values or times moved by delta, all or nothing: false, and the
    // points unchanged, when one of them would leave 0..1 or the cycle.
    bool moveValues (WavePoints&, const std::vector<int>& selected, float delta) noexcept;
    bool moveTimes (WavePoints&, const std::vector<int>& selected, int delta) noexcept;

    void deleteSlots (WavePoints&, const std::vector<int>& selected) noexcept;

    // The selected points placed at logical positions (time and value pixels), as the
    // moved or squeezed selection puts them: points keep their order in time and equal
    // times stay equal; pushed against the end of the cycle they stop at 8191 in order.
    struct Placement
    {
        int slot;
        int time, value;
    };

    void placeSelected (WavePoints&, const WaveGeometry&, std::vector<Placement>) noexcept;
}

}   // namespace wobblor
