#include "imaging/resampling/mapping.h"

#include "imaging/error.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace imaging {

namespace {

constexpr float kPi = 3.14159265358979f;

float Sinc(float x)
{
    if (x == 0.0f)
        return 1.0f;
    const float px = kPi * x;
    return std::sin(px) / px;
}

long long ClampIndex(long long k, int length)
{
    return std::clamp<long long>(k, 0, length - 1);
}

// Round to nearest, halves to even (the default rounding mode).
int RoundWeight(float w)
{
    return static_cast<int>(std::nearbyint(w));
}

}  // namespace

float KernelValue(StretchFilter filter, float x)
{
    const float ax = std::fabs(x);
    switch (filter) {
    case StretchFilter::Nearest:
        return x == 0.0f ? 1.0f : 0.0f;
    case StretchFilter::Linear:
        return ax < 1.0f ? 1.0f - ax : 0.0f;
    case StretchFilter::Spline:
        if (ax < 1.0f)
            return ax * ax * ax / 2.0f - x * x + 2.0f / 3.0f;
        if (ax < 2.0f) {
            const float t = 2.0f - ax;
            return t * t * t / 6.0f;
        }
        return 0.0f;
    case StretchFilter::Lanczos:
        return ax < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
    case StretchFilter::Mitchell:
        if (ax < 1.0f)
            return (7.0f * ax * ax * ax - 12.0f * x * x + 16.0f / 3.0f) / 6.0f;
        if (ax < 2.0f)
            return (-(7.0f / 3.0f) * ax * ax * ax + 12.0f * x * x - 20.0f * ax + 32.0f / 3.0f) / 6.0f;
        return 0.0f;
    }
    return 0.0f;
}

int KernelRadius(StretchFilter filter)
{
    switch (filter) {
    case StretchFilter::Nearest:
        return 0;
    case StretchFilter::Linear:
        return 1;
    case StretchFilter::Spline:
    case StretchFilter::Mitchell:
        return 2;
    case StretchFilter::Lanczos:
        return 3;
    }
    return 0;
}

int NearestSourceIndex(int sourceLength, int destinationLength, int index)
{
    if (destinationLength == 1)
        return (sourceLength - 1) / 2;
    const float ratio = float(sourceLength) / float(destinationLength);
    // The product of an int and a float is exact in long double (64-bit significand).
    const auto position = static_cast<long long>(static_cast<long double>(index) * static_cast<long double>(ratio));
    return static_cast<int>(ClampIndex(position, sourceLength));
}

BilinearTap BilinearSourceTap(int sourceLength, int destinationLength, int index)
{
    const float ratio = float(sourceLength) / float(destinationLength);
    float s = ratio * (float(index) + 0.5f) - 0.5f;
    s = std::clamp(s, 0.0f, float(sourceLength - 1));
    const float whole = std::floor(s);
    BilinearTap tap;
    tap.first = static_cast<int>(whole);
    if (tap.first >= sourceLength - 1) {
        tap.first = sourceLength - 1;
        tap.weight = 256;
    } else {
        tap.weight = 256 - RoundWeight(256.0f * (s - whole));
    }
    return tap;
}

MappingList BuildMappingList(int sourceLength, int destinationLength, int index, StretchFilter filter)
{
    if (sourceLength <= 0 || destinationLength <= 0 || index < 0 || index >= destinationLength)
        throw Error("Invalid resampling mapping");
    if (filter == StretchFilter::Nearest)
        return {{NearestSourceIndex(sourceLength, destinationLength, index), 256}};
    if (sourceLength == 1)
        return {{0, 256}};

    const float scale = float(destinationLength) / float(sourceLength);
    const float centre = (float(index) + 0.5f) / scale - 0.5f;
    const float radius = float(KernelRadius(filter));
    MappingList list;
    const auto add = [&](long long k, int w) {
        if (w != 0)
            list.emplace_back(static_cast<int>(ClampIndex(k, sourceLength)), w);
    };
    if (scale >= 1.0f) {
        const auto first = static_cast<long long>(std::floor(centre - radius));
        const auto last = static_cast<long long>(std::ceil(centre + radius));
        for (long long k = first; k <= last; ++k)
            add(k, RoundWeight(256.0f * KernelValue(filter, centre - float(k))));
    } else {
        // Shrinking stretches the kernel over 1 / scale source pixels.
        const float support = radius / scale;
        const auto first = static_cast<long long>(std::floor(centre - support));
        const auto last = static_cast<long long>(std::ceil(centre + support));
        for (long long k = first; k <= last; ++k)
            add(k, RoundWeight(scale * 256.0f * KernelValue(filter, (centre - float(k)) * scale)));
    }
    if (list.empty())
        list.emplace_back(static_cast<int>(ClampIndex(static_cast<long long>(std::floor(centre)), sourceLength)), 256);

    // Rounding each weight may leave the sum off 256; the middle pair takes up the difference so
    // that a uniform image stays uniform.
    int sum = 0;
    for (const auto& pair : list)
        sum += pair.second;
    const int excess = sum - 256;
    if (excess != 0)
        list[(list.size() - 1) / 2].second -= excess;
    return list;
}

std::vector<MappingList> BuildMappingLists(int sourceLength, int destinationLength, StretchFilter filter)
{
    std::vector<MappingList> lists;
    lists.reserve(std::size_t(std::max(destinationLength, 0)));
    for (int i = 0; i < destinationLength; ++i)
        lists.push_back(BuildMappingList(sourceLength, destinationLength, i, filter));
    return lists;
}

ResampleMethod ChooseResampleMethod(int sourceWidth, int sourceHeight, int destinationWidth,
                                    int destinationHeight, StretchFilter filter)
{
    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight)
        return ResampleMethod::Copy;
    if (filter == StretchFilter::Nearest)
        return ResampleMethod::Nearest;
    if (filter == StretchFilter::Linear && destinationWidth > sourceWidth && destinationHeight > sourceHeight)
        return ResampleMethod::Bilinear;
    return ResampleMethod::Separable;
}

namespace {
std::mutex tuningMutex;
ResampleTuning currentTuning;
}  // namespace

ResampleTuning GetResampleTuning()
{
    std::lock_guard lock(tuningMutex);
    return currentTuning;
}

void SetResampleTuning(const ResampleTuning& tuning)
{
    std::lock_guard lock(tuningMutex);
    currentTuning = tuning;
}

}  // namespace imaging
