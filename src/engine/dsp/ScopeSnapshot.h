#pragma once

#include "ScopeTrace.h"

namespace wobblor
{

// A copy of the four traces' columns as the audio thread last handed them to the view,
// in the order of ScopeTraceSet::Index.
struct ScopeSnapshot
{
    static constexpr int kNumTraces = 4;

    float minimum[kNumTraces][ScopeTrace::kMaxColumns] {};
    float maximum[kNumTraces][ScopeTrace::kMaxColumns] {};
};

}   // namespace wobblor
