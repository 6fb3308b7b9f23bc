#include "imaging/operations/simd.h"

#include <atomic>

namespace imaging {
namespace {

SimdLevel DetectLevel()
{
#if IMAGING_X86_SIMD
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::Avx2;
    return SimdLevel::Sse2;
#else
    return SimdLevel::Portable;
#endif
}

std::atomic<SimdLevel> limit{SimdLevel::Avx2};

}  // namespace

SimdLevel HighestSimdLevel()
{
    static const SimdLevel highest = DetectLevel();
    return highest;
}

SimdLevel ActiveSimdLevel()
{
    const SimdLevel wanted = limit.load(std::memory_order_relaxed);
    const SimdLevel highest = HighestSimdLevel();
    return int(wanted) < int(highest) ? wanted : highest;
}

void LimitSimdLevel(SimdLevel level) { limit.store(level, std::memory_order_relaxed); }

}  // namespace imaging
