/*
 * Edits one wave's points in place. Each slot holds a time x, a value y and a type, and it counts
 * as a point only while its type is above 0, so deleting a point zeroes its type and leaves x and
 * y behind. Slots are in no order of time, so neighbours are found by scanning every slot, and the
 * drag, steps-drawing and placement edits build on those scans. Positions from the view pass
 * through WaveGeometry into cycle units and values.
 */
#include "WaveEdits.h"

#include <algorithm>
#include <cmath>

#include <cmath>

namespace wobblor
{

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
        // A slot of -1, which the neighbour searches return when there is none, reads as no step.
        // The level must match exactly.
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

int hitTest (const WavePoints& p, const WaveGeometry& g, int time, int value) noexcept
{
    // Because the search starts at kHitRadius and compares strictly, a point exactly 8 px away is
    // not hit.
    int best = -1, bestDistance = kHitRadius;

    for (int s = 0; s < kPointsPerWave; ++s)
    {
        if (p.type[s] <= 0)
            continue;

        const int dx = (int) g.timePixelOf (p.x[s]) - time;
        const int dy = (int) g.valuePixelOf (p.y[s]) - value;
        // The distance is truncated to whole pixels: dx 5, dy 6 gives 7.8, read as 7 and hit; dx
        // 6, dy 6 gives 8.5, read as 8 and missed.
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

int nextPoint (const WavePoints& p, int x) noexcept
{
    int best = -1;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] > x && (best < 0 || p.x[s] < p.x[best]))
            best = s;

    return best;
}

int previousPoint (const WavePoints& p, int x) noexcept
{
    int best = -1;

    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] < x && (best < 0 || p.x[s] >= p.x[best]))
            best = s;

    return best;
}

TimeMove moveInTime (const WavePoints& p, const WaveGeometry& g, int slot, int t, bool snap, const Grid& grid) noexcept
{
    // Snapping ignores neighbours: with 64 divisions, a time fraction of 0.51 floors to 32/64,
    // which is x 4096.
    if (snap)
    {
        const float n = (float) grid.timeDivisions;
        return { WaveGeometry::xOfFraction (std::floor (g.timeFractionOf (t) * n) / n), false };
    }

    const int current = p.x[slot];
    const float mouse = (float) t;

    // When the mouse is at or past the next point's pixel, the point stays one unit before it
    // while within 50 px. For a neighbour at pixel 300, a mouse at 350 stays and a mouse at 351
    // jumps to one unit after.
    if (const int next = nextPoint (p, current); next >= 0 && mouse >= g.timePixelOf (p.x[next]))
    {
        // A neighbour at the cycle's end has nothing behind it to jump to.
        if (mouse <= g.timePixelOf (p.x[next]) + (float) kJumpDistance || p.x[next] == WaveGeometry::kMaxX)
            return { p.x[next] - 1, false };

        return { p.x[next] + 1, true };
    }

    if (const int previous = previousPoint (p, current); previous >= 0 && mouse <= g.timePixelOf (p.x[previous]))
    {
        // This comparison is strict, so a mouse exactly 50 px before the previous point still
        // stays one unit after it.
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

    // Floors to a row: with 16 rows, 0.74 becomes 11/16, which is 0.6875.
    const float m = (float) grid.valueRows;
    return std::floor (y * m) / m;
}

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

    // With 16 columns the width is 512, so x 1000 gives start 512, end 1023, before 511 and after
    // 1024. The first cell's before wraps to 8191, and the last cell's after wraps to 0.
    return { start, end, start == 0 ? WaveGeometry::kMaxX : start - 1, end == WaveGeometry::kMaxX ? 0 : end + 1 };
}

float stepLevel (const WaveGeometry& g, int valueCoordinate, const Grid& grid) noexcept
{
    const float m = (float) grid.valueRows;
    // Rounds to the nearest row, where valueAt floors: with 16 rows, 0.72 gives 12.02, so the
    // level is 12/16, which is 0.75.
    return std::floor (g.valueOfValuePixel (valueCoordinate) * m + 0.5f) / m;
}

bool drawStep (WavePoints& p, const StepCell& cell, float level, float valueBefore, float valueAfter) noexcept
{
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0 && p.x[s] >= cell.start && p.x[s] <= cell.end)
            p.type[s] = 0;

    int freeSlots[kPointsPerWave];
    int numFree = 0;

    // Free slots are gathered in ascending order. The first two take the corners, and the third
    // and fourth take the outside points, but only when four are free.
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] == 0)
            freeSlots[numFree++] = s;

    if (numFree < 2)
        return false;

    // Left edge: a step of the same level just before continues into this one, and a
    // third one in a row would only repeat it.
    if (const int before = previousPoint (p, cell.start); ! isStepAt (p, before, level))
    {
        // No point is added at cell.before when one already sits there and keeps the curve's
        // value.
        if (numFree >= 4 && ! hasPointAt (p, cell.before))
            setPoint (p, freeSlots[2], cell.before, valueBefore, 3);

        setPoint (p, freeSlots[0], cell.start, level, 3);
    }
    else if (isStepAt (p, previousPoint (p, p.x[before]), level))
    {
        // No left corner is set in this case, because the earlier same-level corner carries the
        // level into the cell. Of three such corners in a row, the middle one is freed.
        p.type[before] = 0;
    }

    // The right edge mirrors the left using slots 1 and 3. Its neighbour search runs after the
    // left edge's points are set.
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

void rotate (WavePoints& p, int delta) noexcept
{
    // The second modulo brings negative results into range: x 100 with delta -300 gives -200, then
    // 7992.
    for (int s = 0; s < kPointsPerWave; ++s)
        if (p.type[s] > 0)
            p.x[s] = ((p.x[s] + delta) % WaveGeometry::kCycle + WaveGeometry::kCycle) % WaveGeometry::kCycle;
}

bool applyShape (WavePoints& p, int shape) noexcept
{
    struct Point { int x; float y; int type; };
    struct Shape { int value; int count; Point points[4]; };
    constexpr int m = WaveGeometry::kMaxX;
    // Shapes are looked up by modifier value, and 16 has no entry. Points go into slots 0 upward
    // in the order listed, not in time order. A shape with no points only clears the wave.
    static const Shape shapes[] = {
        { 9, 1, { { 0, 0.0f, 3 } } },
        { 10, 0, {} },
        { 11, 1, { { 0, 1.0f, 3 } } },
        { 12, 4, { { 0, 0.5f, 3 }, { 2048, 1.0f, 1 }, { 4096, 0.5f, 3 }, { 6144, 0.0f, 1 } } },
        { 13, 2, { { 0, 1.0f, 3 }, { m, 0.0f, 3 } } },
        { 14, 4, { { 0, 1.0f, 3 }, { 4096, 1.0f, 3 }, { 4097, 0.0f, 3 }, { m, 0.0f, 3 } } },
        { 15, 2, { { 2048, 1.0f, 3 }, { 6144, 0.0f, 3 } } },
        { 17, 2, { { 0, 0.0f, 3 }, { m, 0.0f, 1 } } },
        { 18, 2, { { 0, 1.0f, 3 }, { 0, 0.5f, 1 } } },
        { 19, 1, { { 0, 0.5f, 3 } } },
        { 20, 2, { { 0, 0.0f, 3 }, { m, 1.0f, 3 } } },
        { 21, 4, { { 0, 0.0f, 3 }, { m, 0.75f, 3 }, { m / 2, 0.5f, 3 }, { (int) (m * 0.75), 0.7f, 1 } } },
        { 22, 3, { { 0, 0.0f, 3 }, { m, 0.7f, 3 }, { m / 4, 0.5f, 1 } } },
        { 23, 4, { { 0, 0.0f, 3 }, { m, 0.55f, 3 }, { (int) (m * 0.45), 0.0f, 2 }, { (int) (m * 0.55), 0.55f, 2 } } },
        { 24, 3, { { 0, 0.0f, 3 }, { m, 0.2f, 3 }, { 1, 0.2f, 3 } } },
    };

    for (const auto& s : shapes)
    {
        if (s.value != shape)
            continue;

        // The wave is cleared only on a match, so an unknown value leaves it as it was.
        deleteAll (p);

        for (int i = 0; i < s.count; ++i)
            setPoint (p, i, s.points[i].x, s.points[i].y, s.points[i].type);

        return true;
    }

    return false;
}

void randomize (WavePoints& p, const std::function<int()>& draw, bool snap, const Grid& grid)
{
    // The time and value grids of randomizing: 64 or 48 columns, 16 or 12 rows.
    const float columns = (float) grid.timeDivisions, rows = (float) grid.valueRows;

    for (int s = 0; s < kPointsPerWave; ++s)
    {
        if (p.type[s] <= 0)
            continue;

        // Each draw is divided by 32767, so 0..32767 maps to 0..1. A draw of 16384 gives x 4096.
        float f = (float) draw() / 32767.0f;
        if (snap)
            f = std::floor (f * columns) / columns;

        const int x = std::min (WaveGeometry::kMaxX, (int) (f * (float) WaveGeometry::kCycle));
        bool taken = false;
        // The check reads every slot, including free ones and this one. A refused time keeps the
        // old x, and the value and type draws still follow, so each point takes three draws.
        for (int other = 0; other < kPointsPerWave; ++other)
            taken = taken || p.x[other] == x;
        if (! taken)
            p.x[s] = x;

        f = (float) draw() / 32767.0f;
        if (snap)
            f = std::floor (f * rows) / rows;
        p.y[s] = f;

        // Draws up to 10922 give type 1, and draws from 21845 give type 3. A draw of 32767 gives
        // 4, which is held at 3.
        p.type[s] = std::min (3, 1 + (int) (3.0f * (float) draw() / 32767.0f));
    }
}

void flipValues (WavePoints& p, const std::vector<int>& selected) noexcept
{
    // Without a selection, every slot's value flips about 0.5, free slots included.
    if (selected.empty())
    {
        for (auto& y : p.y)
            y = 1.0f - y;
        return;
    }

    float lo = 1.0f, hi = 0.0f;
    for (int s : selected)
    {
        lo = std::min (lo, p.y[s]);
        hi = std::max (hi, p.y[s]);
    }

    const float mid = lo + (hi - lo) / 2.0f;

    // The ends swap exactly instead of going through the float mirror. Values 0.2, 0.3 and 0.6
    // give mid 0.4, so 0.2 and 0.6 trade places and 0.3 becomes 0.5. A single selected point stays
    // where it is.
    for (int s : selected)
        p.y[s] = p.y[s] == lo ? hi : p.y[s] == hi ? lo : 2.0f * mid - p.y[s];
}

bool moveValues (WavePoints& p, const std::vector<int>& selected, float delta) noexcept
{
    // Every point is checked before any moves: a value of 0.95 plus 0.1 refuses the whole move.
    for (int s : selected)
        if (p.y[s] + delta < 0.0f || p.y[s] + delta > 1.0f)
            return false;

    for (int s : selected)
        p.y[s] += delta;

    // An empty selection passes the check but still reports false.
    return ! selected.empty();
}

bool moveTimes (WavePoints& p, const std::vector<int>& selected, int delta) noexcept
{
    for (int s : selected)
        if (p.x[s] + delta < 0 || p.x[s] + delta > WaveGeometry::kMaxX)
            return false;

    for (int s : selected)
        p.x[s] += delta;

    return ! selected.empty();
}

void deleteSlots (WavePoints& p, const std::vector<int>& selected) noexcept
{
    for (int s : selected)
        p.type[s] = 0;
}

void placeSelected (WavePoints& p, const WaveGeometry& g, std::vector<Placement> placements) noexcept
{
    // In groups of equal time, earliest first; within a group in the order given.
    std::stable_sort (placements.begin(), placements.end(),
                      [&p] (const Placement& a, const Placement& b) { return p.x[a.slot] < p.x[b.slot]; });

    const int n = (int) placements.size();
    std::vector<int> times ((size_t) n);
    int prev = 0;

    // The forward pass pushes each group to at least one unit after the previous group's
    // last-assigned time. If group A is placed at 4000, then group B aimed at 3990 lands at 4001.
    for (int i = 0; i < n;)
    {
        int last = prev;
        const int groupX = p.x[placements[(size_t) i].slot];

        for (; i < n && p.x[placements[(size_t) i].slot] == groupX; ++i)
            last = times[(size_t) i] = std::max (g.xOfTimePixel (placements[(size_t) i].time), prev);

        prev = last + 1;
    }

    // The x parameter holds no more than 8191: from the end back, each group stops one
    // unit before the one after it.
    int cap = WaveGeometry::kMaxX;

    // The backward pass caps each group below the group after it: forward-pass times 8190, 8191
    // and 8192 become 8189, 8190 and 8191.
    for (int i = n - 1; i >= 0;)
    {
        int lowest = cap;
        const int groupX = p.x[placements[(size_t) i].slot];

        for (; i >= 0 && p.x[placements[(size_t) i].slot] == groupX; --i)
            lowest = std::min (lowest, times[(size_t) i] = std::min (times[(size_t) i], cap));

        cap = lowest - 1;
    }

    // Times go in only now: the grouping reads the old ones.
    for (int i = 0; i < n; ++i)
    {
        const auto& pl = placements[(size_t) i];
        // x is held at 0 if the caps run below it. The value pixel maps through the geometry,
        // which holds it to 0..1.
        p.x[pl.slot] = std::max (0, times[(size_t) i]);
        p.y[pl.slot] = g.valueOfValuePixel (pl.value);
    }
}
} // namespace WaveEdits

}   // namespace wobblor
