#include "EngineContext.h"

#include <cmath>

namespace wobblor
{

EngineContext::EngineContext()
{
    // Accumulate in double so the 128 products drift less than a float chain would.
    double f = 6.875 * std::pow (2.0, 0.25);
    const double semitone = std::pow (2.0, 1.0 / 12.0);

    for (auto& n : noteFrequencies)
    {
        n = (float) f;
        f *= semitone;
    }

    int start = 0;

    for (int level = 0; level < kNumLevels; ++level)
    {
        levelStarts[level] = start;
        start += 8192 >> level;
    }
}

}   // namespace wobblor
