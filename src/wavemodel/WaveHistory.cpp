/*
 * Keeps an undo list of whole-wave snapshots, with position marking the one in effect, or -1 when
 * the list is empty. A commit drops every snapshot after position before appending, skips a row
 * equal to the current one, and drops the oldest snapshot once the list passes kMaxSnapshots. Undo
 * and redo move position and return the snapshot to apply, or nullptr.
 */
#include "WaveHistory.h"

#include <cmath>

namespace wobblor
{

bool WaveHistory::sameRow (const WavePoints& a, const WavePoints& b) noexcept
{
    // Every slot is compared, free ones included, and values count as equal within 0.000001.
    for (int s = 0; s < kPointsPerWave; ++s)
        if (a.x[s] != b.x[s] || a.type[s] != b.type[s] || std::abs (a.y[s] - b.y[s]) > 0.000001f)
            return false;

    return true;
}

void WaveHistory::commit (const WavePoints& row)
{
    if (position >= 0 && sameRow (snapshots[(size_t) position], row))
        return;

    ++position;
    snapshots.resize ((size_t) position);
    snapshots.push_back (row);

    if ((int) snapshots.size() > kMaxSnapshots)
    {
        snapshots.pop_front();
        --position;
    }
}

const WavePoints* WaveHistory::undo (const WavePoints& current) noexcept
{
    // Undo is also refused when the earlier snapshot already equals the wave, so undo never hands
    // back a row equal to current.
    if (position <= 0 || sameRow (snapshots[(size_t) position - 1], current))
        return nullptr;

    --position;
    return &snapshots[(size_t) position];
}

const WavePoints* WaveHistory::redo() noexcept
{
    if (position >= (int) snapshots.size() - 1)
        return nullptr;

    ++position;
    return &snapshots[(size_t) position];
}

void WaveHistory::reset() noexcept
{
    snapshots.clear();
    position = -1;
}

}   // namespace wobblor
