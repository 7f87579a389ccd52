#pragma once

namespace wobblor
{

// How many parameters hosts see. Every side of the plug-in sizes its per-parameter state by
// this one number; the product's parameter table checks its rows against it.
constexpr int kNumParameters = 1224;

}   // namespace wobblor
