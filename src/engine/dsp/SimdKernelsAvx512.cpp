// The kernels for AVX-512 (F); this unit alone is compiled with -mavx512f.
#include "SimdKernelBodies.h"

namespace wobblor
{
extern const SimdKernels avx512Kernels;
constexpr SimdKernels avx512Kernels = simd::kernelsFor<xsimd::avx512f> ("avx512");
}   // namespace wobblor
