// The kernels for the instruction set every build of this architecture may assume: SSE2
// on x86-64, NEON on aarch64.
#include "SimdKernelBodies.h"

namespace wobblor
{
extern const SimdKernels baselineKernels;
constexpr SimdKernels baselineKernels = simd::kernelsFor<xsimd::default_arch> (xsimd::default_arch::name());
}   // namespace wobblor
