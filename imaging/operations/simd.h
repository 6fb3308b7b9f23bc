#pragma once

// Which vector instructions the image operations use. Every level gives bit-identical results;
// the choice only changes speed. Tests walk through every level the processor offers.

namespace imaging {

enum class SimdLevel { Portable, Sse2, Avx2 };

// The best level this processor supports, lowered by any LimitSimdLevel in force.
SimdLevel ActiveSimdLevel();

// The best level this processor supports.
SimdLevel HighestSimdLevel();

// Keeps the operations at or below level (tests and benchmarks use it to reach every path).
// LimitSimdLevel(HighestSimdLevel()) lifts the limit again.
void LimitSimdLevel(SimdLevel level);

}  // namespace imaging

// IMAGING_NO_X86_SIMD builds the portable code alone, as on other processors.
#if !defined(IMAGING_NO_X86_SIMD) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#define IMAGING_X86_SIMD 1
#else
#define IMAGING_X86_SIMD 0
#endif
