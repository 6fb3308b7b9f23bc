#pragma once

#include "imaging/image.h"
#include "imaging/operations/parallel.h"
#include "imaging/operations/simd.h"

#include <random>
#include <string>
#include <vector>

namespace operation_tests {

// Random pixels, alpha included, so that a channel mixed up or an alpha not kept shows.
inline imaging::Image RandomImage(int width, int height, unsigned seed)
{
    imaging::Image image(width, height);
    std::mt19937 random(seed);
    for (imaging::Pixel& p : image.Pixels())
        p = imaging::Pixel(random());
    return image;
}

struct Size {
    int width;
    int height;
};

// Odd sizes: the thinnest images, and widths that leave every remainder of the vector loops.
inline const std::vector<Size> kOddSizes = {{1, 1}, {2, 2}, {3, 3}, {1, 9},  {9, 1},  {2, 3},  {3, 2},
                                            {4, 4}, {5, 3}, {17, 9}, {33, 65}, {101, 7}, {7, 101}, {64, 5},
                                            {4, 17}, {3, 40}, {258, 3}, {67, 66}};

// Large enough that the operations split it into several bands when threads are allowed.
inline constexpr Size kBandedSize = {701, 601};

// Every vector path this processor can run, the portable one first.
inline std::vector<imaging::SimdLevel> SimdLevels()
{
    std::vector<imaging::SimdLevel> levels = {imaging::SimdLevel::Portable};
    if (int(imaging::HighestSimdLevel()) >= int(imaging::SimdLevel::Sse2))
        levels.push_back(imaging::SimdLevel::Sse2);
    if (int(imaging::HighestSimdLevel()) >= int(imaging::SimdLevel::Avx2))
        levels.push_back(imaging::SimdLevel::Avx2);
    return levels;
}

inline std::string LevelName(imaging::SimdLevel level)
{
    switch (level) {
    case imaging::SimdLevel::Portable:
        return "portable";
    case imaging::SimdLevel::Sse2:
        return "SSE2";
    case imaging::SimdLevel::Avx2:
        return "AVX2";
    }
    return "?";
}

// Limits the vector path and the thread count for one scope.
class PathLimit {
public:
    PathLimit(imaging::SimdLevel level, int threads)
    {
        imaging::LimitSimdLevel(level);
        imaging::SetOperationThreads(threads);
    }
    ~PathLimit()
    {
        imaging::LimitSimdLevel(imaging::HighestSimdLevel());
        imaging::SetOperationThreads(0);
    }
    PathLimit(const PathLimit&) = delete;
    PathLimit& operator=(const PathLimit&) = delete;
};

// Calls check(level, threads, size) for every vector path on every odd size with one thread, then
// once on the banded size with three threads (the bands do not depend on the vector path).
template <class Check>
void ForEveryPath(Check check)
{
    for (imaging::SimdLevel level : SimdLevels()) {
        for (const Size& size : kOddSizes) {
            const PathLimit limit(level, 1);
            check(level, 1, size);
        }
    }
    const PathLimit limit(imaging::HighestSimdLevel(), 3);
    check(imaging::HighestSimdLevel(), 3, kBandedSize);
}

inline std::string PathText(imaging::SimdLevel level, int threads, Size size)
{
    return LevelName(level) + ", " + std::to_string(threads) + " thread(s), " + std::to_string(size.width) + " x " +
           std::to_string(size.height);
}

}  // namespace operation_tests
