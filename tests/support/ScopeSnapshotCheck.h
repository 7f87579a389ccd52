#pragma once

#include "engine/dsp/ScopeTraceSet.h"

#include <cstring>

using namespace wobblor;

// True when a snapshot holds the four traces' columns bit for bit.
inline bool sameAsTraces (const ScopeSnapshot& snapshot, const ScopeTraceSet& set)
{
    for (int t = 0; t < ScopeTraceSet::kNumTraces; ++t)
        if (std::memcmp (snapshot.minimum[t], set[t].minimum, sizeof (snapshot.minimum[t])) != 0
            || std::memcmp (snapshot.maximum[t], set[t].maximum, sizeof (snapshot.maximum[t])) != 0)
            return false;

    return true;
}
