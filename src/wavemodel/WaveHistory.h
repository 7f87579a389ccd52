#pragma once

#include "WavePoints.h"

#include <deque>

namespace wobblor
{

// One wave's edit history: whole-wave snapshots and the position of the one the wave
// matches. Commits before and after every edit make a change from outside the view (host
// automation) a step of its own. Capped so a long session cannot grow without bound: the
// oldest snapshots go first.
class WaveHistory
{
public:
    static constexpr int kMaxSnapshots = 1000;

    // Equal: same times and types, values within 0.000001.
    static bool sameRow (const WavePoints&, const WavePoints&) noexcept;

    // Records the row unless it is the snapshot at the position; drops the redo tail.
    void commit (const WavePoints& row);

    // The snapshot to apply, or nullptr when there is nothing to undo or redo.
    const WavePoints* undo (const WavePoints& current) noexcept;
    const WavePoints* redo() noexcept;

    void reset() noexcept;

    int getPosition() const noexcept { return position; }
    int size() const noexcept        { return (int) snapshots.size(); }

private:
    std::deque<WavePoints> snapshots;
    int position = -1;
};

}   // namespace wobblor
