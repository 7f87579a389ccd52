// The kernels for AVX2; this unit alone is compiled with -mavx2 (and no FMA).
#include "SimdKernelBodies.h"

namespace wobblor
{
extern const SimdKernels avx2Kernels;
constexpr SimdKernels avx2Kernels = simd::kernelsFor<xsimd::avx2> ("avx2");
}   // namespace wobblor
