/*
 * Pure edits and lookups on one wave's point table. Slots are unordered and a slot counts as a
 * point only while its type is above zero, so every search scans all kPointsPerWave slots and
 * compares x. The view converts mouse pixels into point positions through WaveGeometry and the
 * snapping Grid, then rewrites a copy of the row here. Step drawing combines stepCell, stepLevel
 * and drawStep.
 */
#include "WaveEdits.h"

#include <cmath>

namespace WaveEdits
{
namespace
{
    bool hasPointAt (const WavePoints& p, int x) noexcept
    {
        for (int s = 0; s < kPointsPerWave; ++s)
            if (p.type[s] > 0 && p.x[s] == x)
                return true;

        return false;
    }

    void setPoint (WavePoints& p, int slot, int x, float y, int type) noexcept
    {
        p.x[slot] = x;
        p.y[slot] = y;
        p.type[slot] = type;
    }

    // A corner point of the same level as the step: the step can simply continue it.
    bool isStepAt (const WavePoints& p, int slot, float level) noexcept
    {
        return slot >= 0 && p.type[slot] >= 2 && p.y[slot] == level;
    }
} // namespace

int countPoints (const WavePoints& p) noexcept
{
    int n = 0;

    for (int s = 0; s < kPointsPerWave; ++s)
        n += p.type[s] > 0 ? 1 : 0;

    return n;
}

int firstFreeSlot (const WavePoints& p) noexcept
{
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] == 0)
            return s;

    return -1;
}

// Only points strictly nearer than kHitRadius pixels count, because bestDistance starts there; -1
// means nothing was hit.
int hitTest (const WavePoints& p, const WaveGeometry& g, int time, int value) noexcept
{
    int best = -1, bestDistance = kHitRadius;

    for (int s = 0; s < kPointsPerWave; ++s)
    {
        if (p.type[s] <= 0)
            continue;

        const int dx = (int) g.timePixelOf (p.x[s]) - time;
        const int dy = (int) g.valuePixelOf (p.y[s]) - value;
        const int d = (int) std::sqrt ((float) (dx * dx + dy * dy));

        // Strictly nearer only: of equal distances the lower slot stays.
        if (d < bestDistance)
        {
            best = s;
            bestDistance = d;
        }
    }

    return best;
}

// The point with the smallest x strictly after x, or -1. Of equal x the lower slot wins.
int nextPoint (const WavePoints& p, int x) noexcept
{
    int best = -1;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] > x && (best < 0 || p.x[s] < p.x[best]))
            best = s;

    return best;
}

// The point with the largest x strictly before x, or -1. The `>=` makes the higher slot win a tie,
// unlike nextPoint.
int previousPoint (const WavePoints& p, int x) noexcept
{
    int best = -1;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] < x && (best < 0 || p.x[s] >= p.x[best]))
            best = s;

    return best;
}

// A point cannot be dragged onto or through a neighbour. Dragged less than kJumpDistance pixels
// past one, it stops one unit short. Dragged further, it lands one unit beyond, and the second
// field is true. Snapping floors to a grid division and ignores neighbours.
TimeMove moveInTime (const WavePoints& p, const WaveGeometry& g, int slot, int t, bool snap, const Grid& grid) noexcept
{
    if (snap)
    {
        const float n = (float) grid.timeDivisions;
        return { WaveGeometry::xOfFraction (std::floor (g.timeFractionOf (t) * n) / n), false };
    }

    const int current = p.x[slot];
    const float mouse = (float) t;

    if (const int next = nextPoint (p, current); next >= 0 && mouse >= g.timePixelOf (p.x[next]))
    {
        // A neighbour at the cycle's end has nothing behind it to jump to.
        if (mouse <= g.timePixelOf (p.x[next]) + (float) kJumpDistance || p.x[next] == WaveGeometry::kMaxX)
            return { p.x[next] - 1, false };

        return { p.x[next] + 1, true };
    }

    if (const int previous = previousPoint (p, current); previous >= 0 && mouse <= g.timePixelOf (p.x[previous]))
    {
        if (mouse < g.timePixelOf (p.x[previous]) - (float) kJumpDistance && p.x[previous] != 0)
            return { p.x[previous] - 1, true };

        return { p.x[previous] + 1, false };
    }

    return { std::clamp (g.xOfTimePixel (t), 0, WaveGeometry::kMaxX), false };
}

float valueAt (const WaveGeometry& g, int valueCoordinate, bool snap, const Grid& grid) noexcept
{
    const float y = g.valueOfValuePixel (valueCoordinate);

    if (! snap)
        return y;

    // Snapping floors to the row below; stepLevel rounds instead.
    const float m = (float) grid.valueRows;
    return std::floor (y * m) / m;
}

// The cell's neighbours wrap: before the first cell comes kMaxX, and after the last cell comes 0.
// On the triplet grid, t at unit 8000 gives start 7502 and end 8191, before 7501 and after 0.
StepCell stepCell (const WaveGeometry& g, int t, const Grid& grid) noexcept
{
    const int n = grid.stepColumns;
    const int width = WaveGeometry::kCycle / n;
    const int lastStart = (n - 1) * width;

    // The last pixel (and, on the triplet grid, the units that 12 cells of 682 leave
    // over) belong to the last cell, which ends with the cycle: x never passes 8191.
    const int x = std::clamp (g.xOfTimePixel (t), 0, WaveGeometry::kMaxX);
    const int start = std::min (x - x % width, lastStart);
    const int end = start == lastStart ? WaveGeometry::kMaxX : start + width - 1;

    return { start, end, start == 0 ? WaveGeometry::kMaxX : start - 1, end == WaveGeometry::kMaxX ? 0 : end + 1 };
}

float stepLevel (const WaveGeometry& g, int valueCoordinate, const Grid& grid) noexcept
{
    const float m = (float) grid.valueRows;
    return std::floor (g.valueOfValuePixel (valueCoordinate) * m + 0.5f) / m;
}

// Clears the cell, then places a corner point at each edge at the level. With four free slots it
// also places corner points at the neighbouring units, holding the old values, so the curve
// outside the cell keeps its shape. Returns false, leaving the cleared cell, when fewer than two
// slots are free.
bool drawStep (WavePoints& p, const StepCell& cell, float level, float valueBefore, float valueAfter) noexcept
{
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] >= cell.start && p.x[s] <= cell.end)
            p.type[s] = 0;

    // The free slots are gathered once, before any setPoint, so indices 0 to 3 name distinct
    // slots.
    int freeSlots[kPointsPerWave];
    int numFree = 0;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] == 0)
            freeSlots[numFree++] = s;

    if (numFree < 2)
        return false;

    // Left edge: a step of the same level just before continues into this one, and a
    // third one in a row would only repeat it.
    if (const int before = previousPoint (p, cell.start); ! isStepAt (p, before, level))
    {
        if (numFree >= 4 && ! hasPointAt (p, cell.before))
            setPoint (p, freeSlots[2], cell.before, valueBefore, 3);

        setPoint (p, freeSlots[0], cell.start, level, 3);
    }
    else if (isStepAt (p, previousPoint (p, p.x[before]), level))
    {
        p.type[before] = 0;
    }

    if (const int after = nextPoint (p, cell.end); ! isStepAt (p, after, level))
    {
        if (numFree >= 4 && ! hasPointAt (p, cell.after))
            setPoint (p, freeSlots[3], cell.after, valueAfter, 3);

        setPoint (p, freeSlots[1], cell.end, level, 3);
    }
    else if (isStepAt (p, nextPoint (p, p.x[after]), level))
    {
        p.type[after] = 0;
    }

    return true;
}

void deleteAll (WavePoints& p) noexcept
{
    for (auto& t : p.type)
        t = 0;
}

// Double modulo keeps x in range for negative deltas. With a cycle of 8192, x 100 rotated by -300
// gives -200, then 7992.
void rotate (WavePoints& p, int delta) noexcept
{
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0)
            p.x[s] = ((p.x[s] + delta) % WaveGeometry::kCycle + WaveGeometry::kCycle) % WaveGeometry::kCycle;
}

// Slots are written directly after deleteAll. Every shape other than sine gets the same two
// points.
void applyShape (WavePoints& p, Shape shape) noexcept
{
    deleteAll (p);

    if (shape == Shape::sine)
    {
        setPoint (p, 0, 0, 0.5f, 3);
        setPoint (p, 1, 2048, 1.0f, 1);
        setPoint (p, 2, 4096, 0.5f, 3);
        setPoint (p, 3, 6144, 0.0f, 1);
    }
    else
    {
        setPoint (p, 0, 2048, 1.0f, 3);
        setPoint (p, 1, 6144, 0.0f, 3);
    }
}
} // namespace WaveEdits
