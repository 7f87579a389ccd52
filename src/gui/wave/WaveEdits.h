#pragma once

#include "WaveGeometry.h"
#include "../../dsp/WavePoints.h"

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

    enum class Shape { sine, triangle };
    void applyShape (WavePoints&, Shape) noexcept;
}
