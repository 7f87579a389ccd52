#include "SimdKernels.h"

#include <cstdlib>
#include <cstring>

namespace wobblor
{

extern const SimdKernels baselineKernels;
#if WOBBLOR_SIMD_X86
extern const SimdKernels avx2Kernels;
extern const SimdKernels avx512Kernels;
#endif

namespace
{
// The compiler's own check also asks the operating system whether it saves the wide
// registers, which the processor's flags alone don't tell.
bool runs (SimdKernels::Level level) noexcept
{
#if WOBBLOR_SIMD_X86
    __builtin_cpu_init();

    if (level == SimdKernels::kAvx2)
        return __builtin_cpu_supports ("avx2") != 0;

    if (level == SimdKernels::kAvx512)
        return __builtin_cpu_supports ("avx512f") != 0;
#endif

    return level == SimdKernels::kBaseline;
}

SimdKernels::Level highestAllowed() noexcept
{
    const char* cap = std::getenv ("WOBBLOR_SIMD");

    if (cap != nullptr && std::strcmp (cap, "baseline") == 0)
        return SimdKernels::kBaseline;

    if (cap != nullptr && std::strcmp (cap, "avx2") == 0)
        return SimdKernels::kAvx2;

    return SimdKernels::kAvx512;
}

// Decided once as the library loads, never on the audio thread.
const SimdKernels* choose() noexcept
{
    for (int level = highestAllowed(); level > SimdKernels::kBaseline; --level)
        if (const auto* kernels = SimdKernels::atLevel ((SimdKernels::Level) level))
            return kernels;

    return &baselineKernels;
}
}   // namespace

// The baseline until the library's initialisers run (a constant, so right from the start),
// then the widest set this machine runs.
const SimdKernels* SimdKernels::active = &baselineKernels;
const bool SimdKernels::chosenAtLoad = (active = choose(), true);

bool SimdKernels::use (Level level) noexcept
{
    const auto* kernels = atLevel (level);

    if (kernels == nullptr)
        return false;

    active = kernels;
    return true;
}

const SimdKernels* SimdKernels::atLevel (Level level) noexcept
{
    if (! runs (level))
        return nullptr;

    switch (level)
    {
#if WOBBLOR_SIMD_X86
        case kAvx2: return &avx2Kernels;
        case kAvx512: return &avx512Kernels;
#endif
        case kBaseline: return &baselineKernels;
        case kNumLevels:
        default: return nullptr;
    }
}

}   // namespace wobblor
