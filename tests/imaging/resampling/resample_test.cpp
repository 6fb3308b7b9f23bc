/*
 * Tests the resampler against a slow per-pixel reference that rebuilds mapping lists, nearest
 * indices, bilinear taps and the fixed-point separable sum from the kernel definitions. Mapping
 * lists and taps are checked against worked numbers and against the reference. Whole resizes, and
 * clipped rectangles drawn by DrawScaled, are compared pixel for pixel under each tuning in
 * kTunings, set through TuningScope. Worked cases then pin down method choice, rounding, limiting
 * at edges, uniform and opaque images, argument errors and the resampler registry.
 */
#include "imaging/error.h"
#include "imaging/resampling/mapping.h"
#include "imaging/resampling/resample.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using imaging::BilinearTap;
using imaging::Image;
using imaging::MakePixel;
using imaging::MappingList;
using imaging::Pixel;
using imaging::ResampleMethod;
using imaging::ResampleTuning;
using imaging::StretchFilter;
using testing_support::ImageFromRows;
using testing_support::ImagesEqual;

namespace {

// ---------------------------------------------------------------------------------------------
// The slow, obvious resampler: every destination pixel computed on its own, straight from the
// definitions, with no merging of taps, no vectors and no threads.
namespace reference {

constexpr float kPi = 3.14159265358979f;

// Normalised sinc, sin(pi x) / (pi x); the zero case returns the limit 1 instead of dividing 0 by
// 0.
float Sinc(float x)
{
    if (x == 0.0f)
        return 1.0f;
    return std::sin(kPi * x) / (kPi * x);
}

// A tent for Linear, the cubic B-spline for Spline, three-lobe Lanczos, and Mitchell-Netravali
// with B = C = 1/3 for Mitchell; Nearest has no kernel and gives 0, and Draw never asks List for
// it.
float Kernel(StretchFilter filter, float x)
{
    const float ax = std::fabs(x);
    switch (filter) {
    case StretchFilter::Linear:
        return ax < 1.0f ? 1.0f - ax : 0.0f;
    case StretchFilter::Spline:
        if (ax < 1.0f)
            return ax * ax * ax / 2.0f - x * x + 2.0f / 3.0f;
        if (ax < 2.0f)
            return (2.0f - ax) * (2.0f - ax) * (2.0f - ax) / 6.0f;
        return 0.0f;
    case StretchFilter::Lanczos:
        return ax < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
    case StretchFilter::Mitchell:
        if (ax < 1.0f)
            return (7.0f * ax * ax * ax - 12.0f * x * x + 16.0f / 3.0f) / 6.0f;
        if (ax < 2.0f)
            return (-(7.0f / 3.0f) * ax * ax * ax + 12.0f * x * x - 20.0f * ax + 32.0f / 3.0f) / 6.0f;
        return 0.0f;
    case StretchFilter::Nearest:
        break;
    }
    return 0.0f;
}

// Half-width of each kernel's support, beyond which Kernel is 0.
float Radius(StretchFilter filter)
{
    return filter == StretchFilter::Linear ? 1.0f : filter == StretchFilter::Lanczos ? 3.0f : 2.0f;
}

// Clamps a tap position to 0 .. length - 1, so taps past an edge reuse the edge pixel and show up
// as repeated indices in the list.
int Clamp(long long k, int length)
{
    return static_cast<int>(k < 0 ? 0 : k > length - 1 ? length - 1 : k);
}

// Weights, in 256ths, with which source pixels feed destination index i when length L becomes N.
// The destination centre maps to source position c = (i + 0.5) x L / N - 0.5; for 4 -> 2 at i = 0
// that is 0.5.
MappingList List(int L, int N, int i, StretchFilter filter)
{
    // A one-pixel source takes the whole weight, whatever the filter.
    if (L == 1)
        return {{0, 256}};
    const float scale = float(N) / float(L);
    const float c = (float(i) + 0.5f) / scale - 0.5f;
    const float R = Radius(filter);
    MappingList list;
    // Growing or same size: the kernel keeps its width and tap k weighs 256 x K(c - k). For 2 -> 4
    // at i = 1, c = 0.25, so k = 0 and 1 get 192 and 64.
    if (scale >= 1.0f) {
        for (long long k = (long long)std::floor(c - R); k <= (long long)std::ceil(c + R); ++k) {
            // nearbyint in the default rounding mode sends halves to even, which the 16 -> 1
            // worked list relies on.
            const int w = (int)std::nearbyint(256.0f * Kernel(filter, c - float(k)));
            // Zero weights are left out, so the list holds only taps that contribute.
            if (w != 0)
                list.push_back({Clamp(k, L), w});
        }
    } else {
        // Shrinking: the kernel is widened by 1 / scale and lowered by scale, so the weights still
        // total about 256. For 4 -> 2 at i = 0, the linear weights 128 x (1 - |0.5 - k| / 2) are
        // 32, 96, 96 and 32 for k = -1 .. 2, with k = -1 clamped to 0.
        for (long long k = (long long)std::floor(c - R / scale); k <= (long long)std::ceil(c + R / scale); ++k) {
            const int w = (int)std::nearbyint(scale * 256.0f * Kernel(filter, (c - float(k)) * scale));
            if (w != 0)
                list.push_back({Clamp(k, L), w});
        }
        // When every weight rounds to 0, the pixel under the centre takes everything: 2000 -> 3 at
        // i = 1 has c = 999.5 and gives {999, 256}.
        if (list.empty())
            list.push_back({(int)std::floor(c), 256});
    }
    int sum = 0;
    for (const auto& p : list)
        sum += p.second;
    // Rounding can leave the total off 256, and the pair at (size - 1) / 2 absorbs the difference:
    // spline at scale 1 turns 43, 171, 43 into 43, 170, 43.
    if (sum != 256)
        list[(list.size() - 1) / 2].second -= sum - 256;
    return list;
}

// A single destination pixel takes the middle, (SW - 1) / 2, so 5 -> 1 picks 2; otherwise the
// index is i x SW / DW, truncated.
int NearestIndex(int SW, int DW, int i)
{
    if (DW == 1)
        return (SW - 1) / 2;
    const float ratio = float(SW) / float(DW);
    // The ratio is rounded to float but the product is taken in long double, so float's error
    // survives: 2 / 50 becomes 0.0399999991, and index 25 gives just under 1, hence 0.
    return (int)(long long)((long double)i * (long double)ratio);
}

// x0 is the left source pixel and w its weight in 256ths; x0 + 1 gets 256 - w.
struct Bilinear {
    int x0;
    int w;
};

// Source position s = ratio x (i + 0.5) - 0.5, clamped to 0 .. SW - 1. For 2 -> 4, s is -0.25,
// 0.25, 0.75 and 1.25, giving {0, 256}, {0, 192}, {0, 64} and {1, 256}.
Bilinear BilinearTapOf(int SW, int DW, int i)
{
    const float ratio = float(SW) / float(DW);
    float s = ratio * (float(i) + 0.5f) - 0.5f;
    if (s < 0.0f)
        s = 0.0f;
    if (s > float(SW - 1))
        s = float(SW - 1);
    const int x0 = (int)std::floor(s);
    // The last column has no right neighbour, so x0 takes the whole weight.
    if (x0 == SW - 1)
        return {x0, 256};
    return {x0, 256 - (int)std::nearbyint(256.0f * (s - std::floor(s)))};
}

unsigned Channel(Pixel p, int c)
{
    return (p >> (8 * c)) & 0xFF;
}

// The raw sum S of one channel of destination pixel (i, j) of the separable filter.
std::int32_t SeparableSum(const Image& s, const MappingList& columns, const MappingList& rows, int c)
{
    std::int32_t S = 0;
    for (const auto& [x, wx] : columns) {
        std::int32_t T = 0;
        for (const auto& [y, wy] : rows)
            T += wy * std::int32_t(Channel(s.At(x, y), c));
        S += wx * T;
    }
    return S;
}

Pixel SeparablePixel(const Image& s, StretchFilter filter, const MappingList& columns, const MappingList& rows)
{
    Pixel result = 0;
    for (int c = 0; c < 4; ++c) {
        const std::int32_t S = SeparableSum(s, columns, rows, c);
        unsigned v;
        // Lanczos and Mitchell have negative lobes, so S can fall below 0 or exceed 255 x 65536
        // and is limited to 0 .. 255; the other filters take bits 16 to 23 of S, dropping the
        // fraction.
        if (filter == StretchFilter::Lanczos || filter == StretchFilter::Mitchell)
            v = S > 255 * 65536 ? 255u : S < 0 ? 0u : unsigned(S >> 16);
        else
            v = unsigned(S >> 16) & 0xFF;
        result |= Pixel(v) << (8 * c);
    }
    return result;
}

// Blends vertically in columns x0 and x0 + 1, then horizontally, flooring after each step: between
// 0 and 255 at w = 192 it gives 255 x 64 / 256 = 63.
Pixel BilinearPixel(const Image& s, Bilinear bx, Bilinear by)
{
    // P clamps to the last column and row because x0 + 1 can lie one past the edge; there its
    // weight is 256 - 256 = 0.
    const auto P = [&](int x, int y, int c) {
        return int(Channel(s.At(x < s.Width() ? x : s.Width() - 1, y < s.Height() ? y : s.Height() - 1), c));
    };
    Pixel result = 0;
    for (int c = 0; c < 4; ++c) {
        const int u = (P(bx.x0, by.x0, c) * by.w + P(bx.x0, by.x0 + 1, c) * (256 - by.w)) / 256;
        const int v = (P(bx.x0 + 1, by.x0, c) * by.w + P(bx.x0 + 1, by.x0 + 1, c) * (256 - by.w)) / 256;
        result |= Pixel((u * bx.w + v * (256 - bx.w)) / 256) << (8 * c);
    }
    return result;
}

// Draws only the pixels of the rectangle that are inside the destination, each computed as part of
// the whole rectangle.
void Draw(const Image& s, StretchFilter filter, Image& d, int dx, int dy, int dw, int dh)
{
    // Empty or negative rectangles draw nothing.
    if (dw <= 0 || dh <= 0)
        return;
    const int SW = s.Width();
    const int SH = s.Height();
    for (long long Y = std::max(0, dy); Y < std::min<long long>(d.Height(), (long long)dy + dh); ++Y) {
        const int j = int(Y - dy);
        for (long long X = std::max(0, dx); X < std::min<long long>(d.Width(), (long long)dx + dw); ++X) {
            const int i = int(X - dx);
            Pixel& out = d.At(int(X), int(Y));
            // Copy only when both lengths are unchanged. Linear uses bilinear taps only when both
            // lengths grow; every other case, such as 4x4 -> 8x4, goes through the separable
            // lists.
            if (dw == SW && dh == SH)
                out = s.At(i, j);
            else if (filter == StretchFilter::Nearest)
                out = s.At(NearestIndex(SW, dw, i), NearestIndex(SH, dh, j));
            else if (filter == StretchFilter::Linear && dw > SW && dh > SH)
                out = BilinearPixel(s, BilinearTapOf(SW, dw, i), BilinearTapOf(SH, dh, j));
            else
                out = SeparablePixel(s, filter, List(SW, dw, i, filter), List(SH, dh, j, filter));
        }
    }
}

// Draw at the origin with the destination's own size writes every pixel of d.
Image Resize(const Image& s, int w, int h, StretchFilter filter)
{
    Image d(w, h);
    Draw(s, filter, d, 0, 0, w, h);
    return d;
}

}  // namespace reference

constexpr StretchFilter kAllFilters[] = {StretchFilter::Nearest, StretchFilter::Linear, StretchFilter::Spline,
                                         StretchFilter::Lanczos, StretchFilter::Mitchell};
// Leaves out Nearest, which has no kernel for the mapping lists.
constexpr StretchFilter kKernelFilters[] = {StretchFilter::Linear, StretchFilter::Spline, StretchFilter::Lanczos,
                                            StretchFilter::Mitchell};

const char* FilterName(StretchFilter filter)
{
    switch (filter) {
    case StretchFilter::Nearest:
        return "nearest";
    case StretchFilter::Linear:
        return "linear";
    case StretchFilter::Spline:
        return "spline";
    case StretchFilter::Lanczos:
        return "lanczos";
    case StretchFilter::Mitchell:
        return "mitchell";
    }
    return "?";
}

// Every channel random, alpha included, so that the channels are checked independently.
Image RandomImage(int width, int height, unsigned seed)
{
    // A fixed seed makes each picture the same on every run; each 32-bit output becomes one pixel.
    std::mt19937 random(seed);
    Image image(width, height);
    for (Pixel& p : image.Pixels())
        p = Pixel(random());
    return image;
}

// Restores the default tuning when a test ends.
class TuningScope {
public:
    // The tuning in force is saved before the new one is set, so the destructor restores whatever
    // was there, not a fixed default.
    explicit TuningScope(const ResampleTuning& tuning) : saved_(imaging::GetResampleTuning())
    {
        imaging::SetResampleTuning(tuning);
    }
    ~TuningScope() { imaging::SetResampleTuning(saved_); }
    // Copying is deleted so the saved tuning is restored exactly once.
    TuningScope(const TuningScope&) = delete;
    TuningScope& operator=(const TuningScope&) = delete;

private:
    ResampleTuning saved_;
};

// The ways the optimised code can run: vector instructions on or off (they are only used where the
// processor has them), one thread or the rows split even on tiny pictures.
struct TuningCase {
    const char* name;
    ResampleTuning tuning;
};
void PrintTo(const TuningCase& tuningCase, std::ostream* os)
{
    *os << tuningCase.name;
}
const TuningCase kTunings[] = {
    {"default", {true, 0, 4'000'000}},
    {"portable", {false, 1, 4'000'000}},
    {"vector-split", {true, 3, 1}},
    {"portable-split", {false, 2, 1}},
};

// ---------------------------------------------------------------------------------------------
// Mapping lists

struct ListCase {
    int sourceLength;
    int destinationLength;
    int index;
    StretchFilter filter;
    MappingList expected;
};

class ResampleMappingListTest : public testing::TestWithParam<ListCase> {};

// Equality checks the order and the repeated clamped indices as well as the weights.
TEST_P(ResampleMappingListTest, MatchesWorkedList)
{
    const ListCase& c = GetParam();
    EXPECT_EQ(imaging::BuildMappingList(c.sourceLength, c.destinationLength, c.index, c.filter), c.expected);
}

// Centre c = 0.5 x 16 - 0.5 = 7.5. For k = -8 and 23 the weight is 0.5, which rounds to 0 and is
// dropped, so the list runs from -7 to 22. Each side rounds to 16, 14, 14, 12, 12 ... 2, 2,
// summing to 128, so the total is 256.
MappingList HalvesToEvenList()
{
    // 16 -> 1 linear: each weight is 16 - d for d = 0.5, 1.5, ... so every one is a half.
    MappingList list;
    for (int k = -7; k <= 22; ++k) {
        const int weight = int(std::nearbyint(16.0 - std::fabs(7.5 - k)));
        // Indices clamp to 0 .. 15 because the builder repeats edge pixels.
        list.push_back({k < 0 ? 0 : k > 15 ? 15 : k, weight});
    }
    return list;
}

// For 2000 -> 3 the centres are about 332.8 at i = 0 and 999.5 at i = 1, whose floors are the lone
// indices. For 2 -> 4 linear at i = 0, c = -0.25 gives k = -1 at 64 and k = 0 at 192, both on
// index 0 after clamping.
INSTANTIATE_TEST_SUITE_P(
    Resample, ResampleMappingListTest,
    testing::Values(
        // 4 -> 2 linear: the kernel stretched to twice its width, the left edge repeated.
        ListCase{4, 2, 0, StretchFilter::Linear, {{0, 32}, {0, 96}, {1, 96}, {2, 32}}},
        ListCase{4, 2, 1, StretchFilter::Linear, {{1, 32}, {2, 96}, {3, 96}, {3, 32}}},
        // 2 -> 4 linear: two taps.
        ListCase{2, 4, 1, StretchFilter::Linear, {{0, 192}, {1, 64}}},
        ListCase{2, 4, 0, StretchFilter::Linear, {{0, 64}, {0, 192}}},
        // Spline at scale 1: 43 + 171 + 43 = 257, the middle pair loses 1.
        ListCase{3, 3, 1, StretchFilter::Spline, {{0, 43}, {1, 170}, {2, 43}}},
        ListCase{3, 3, 0, StretchFilter::Spline, {{0, 43}, {0, 170}, {1, 43}}},
        // Spline 2 -> 4: four pairs summing to 257; the correction is at position (4 - 1) / 2 = 1.
        ListCase{2, 4, 0, StretchFilter::Spline, {{0, 1}, {0, 80}, {0, 157}, {1, 18}}},
        // Mitchell at scale 1: 14 + 228 + 14.
        ListCase{5, 5, 2, StretchFilter::Mitchell, {{1, 14}, {2, 228}, {3, 14}}},
        // Halves round to even and the sum is exactly 256 with no correction.
        ListCase{16, 1, 0, StretchFilter::Linear, HalvesToEvenList()},
        // A one-pixel source maps everything to it.
        ListCase{1, 9, 4, StretchFilter::Lanczos, {{0, 256}}},
        // Shrinking so far that every weight rounds to 0: the pixel under the centre alone.
        ListCase{2000, 3, 1, StretchFilter::Linear, {{999, 256}}},
        ListCase{2000, 3, 0, StretchFilter::Mitchell, {{332, 256}}},
        // Nearest has a single pair: the nearest source index.
        ListCase{4, 2, 1, StretchFilter::Nearest, {{2, 256}}}));

struct LengthPair {
    int source;
    int destination;
};
// Covers one-pixel sources and destinations, ratios near 1, and shrinks as steep as 2000 -> 3,
// where the single-tap fallback applies.
const LengthPair kLengthPairs[] = {{1, 1}, {1, 5}, {2, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 17}, {17, 5}, {7, 100},
                                   {100, 7}, {33, 65}, {65, 33}, {600, 7}, {2000, 3}, {999, 1000}, {1000, 999}};

// Every list from BuildMappingLists must equal the reference list, keep its indices inside 0 .. L
// - 1 and sum to 256.
TEST(Resample, MappingListsMatchReferenceAndSumTo256)
{
    for (const StretchFilter filter : kKernelFilters) {
        for (const auto [L, N] : kLengthPairs) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " " + std::to_string(L) + " -> " + std::to_string(N));
            const std::vector<MappingList> lists = imaging::BuildMappingLists(L, N, filter);
            ASSERT_EQ(lists.size(), std::size_t(N));
            for (int i = 0; i < N; ++i) {
                ASSERT_EQ(lists[std::size_t(i)], reference::List(L, N, i, filter)) << "index " << i;
                int sum = 0;
                for (const auto& [index, weight] : lists[std::size_t(i)]) {
                    EXPECT_GE(index, 0);
                    EXPECT_LT(index, L);
                    sum += weight;
                }
                EXPECT_EQ(sum, 256) << "index " << i;
            }
        }
    }
}

// Checks every destination index of every length pair against the reference nearest index and
// bilinear tap.
TEST(Resample, NearestAndBilinearTapsMatchReference)
{
    for (const auto [L, N] : kLengthPairs) {
        for (int i = 0; i < N; ++i) {
            EXPECT_EQ(imaging::NearestSourceIndex(L, N, i), reference::NearestIndex(L, N, i)) << L << " " << N << " " << i;
            const reference::Bilinear b = reference::BilinearTapOf(L, N, i);
            EXPECT_EQ(imaging::BilinearSourceTap(L, N, i), (BilinearTap{b.x0, b.w})) << L << " " << N << " " << i;
        }
    }
}

struct IndexCase {
    int sourceLength;
    int destinationLength;
    int index;
    int expected;
};

TEST(Resample, NearestSourceIndexWorkedCases)
{
    // 4 -> 2 at 1 gives 1 x 2 = 2; 4 -> 8 at 5 gives 2.5, truncated to 2; 5 -> 1 and 4 -> 1 take
    // the middle, (5 - 1) / 2 = 2 and (4 - 1) / 2 = 1.
    const IndexCase cases[] = {
        {4, 2, 1, 2},  {4, 8, 5, 2}, {5, 1, 0, 2}, {4, 1, 0, 1}, {1, 7, 6, 0}, {3, 2, 1, 1},
        // 10 / 3 is 3.33333325 in single precision: 2 x that is 6.6666665, truncated to 6.
        {10, 3, 2, 6},
        // 2 / 50 is 0.0399999991 in single precision: 25 x that is just below 1 (index 0), although
        // the product rounded to single precision would be 1.
        {2, 50, 25, 0},
        {2, 50, 26, 1},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(imaging::NearestSourceIndex(c.sourceLength, c.destinationLength, c.index), c.expected)
            << c.sourceLength << " -> " << c.destinationLength << " at " << c.index;
}

TEST(Resample, BilinearTapWorkedCases)
{
    EXPECT_EQ(imaging::BilinearSourceTap(2, 4, 0), (BilinearTap{0, 256}));  // limited at the left edge
    EXPECT_EQ(imaging::BilinearSourceTap(2, 4, 1), (BilinearTap{0, 192}));
    EXPECT_EQ(imaging::BilinearSourceTap(2, 4, 2), (BilinearTap{0, 64}));
    EXPECT_EQ(imaging::BilinearSourceTap(2, 4, 3), (BilinearTap{1, 256}));  // last column alone
    EXPECT_EQ(imaging::BilinearSourceTap(1, 5, 3), (BilinearTap{0, 256}));
}

// Mirrors reference::Draw: equal sizes copy for every filter, and Linear is bilinear only when
// both lengths grow. Linear with a length shrinking or unchanged, and every other kernel, is
// separable.
TEST(Resample, MethodChoice)
{
    using imaging::ChooseResampleMethod;
    for (const StretchFilter filter : kAllFilters)
        EXPECT_EQ(ChooseResampleMethod(7, 5, 7, 5, filter), ResampleMethod::Copy);
    EXPECT_EQ(ChooseResampleMethod(4, 4, 2, 2, StretchFilter::Nearest), ResampleMethod::Nearest);
    EXPECT_EQ(ChooseResampleMethod(2, 2, 4, 4, StretchFilter::Linear), ResampleMethod::Bilinear);
    EXPECT_EQ(ChooseResampleMethod(4, 4, 2, 4, StretchFilter::Linear), ResampleMethod::Separable);
    EXPECT_EQ(ChooseResampleMethod(4, 4, 8, 4, StretchFilter::Linear), ResampleMethod::Separable);
    EXPECT_EQ(ChooseResampleMethod(4, 4, 8, 3, StretchFilter::Linear), ResampleMethod::Separable);
    EXPECT_EQ(ChooseResampleMethod(2, 2, 4, 4, StretchFilter::Spline), ResampleMethod::Separable);
}

// ---------------------------------------------------------------------------------------------
// Whole drawings against the reference

struct SizeCase {
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
};
// Covers one-pixel images, same size, one length unchanged, growing one way while shrinking the
// other, and shrinks steep enough for single-tap lists.
const SizeCase kSizes[] = {
    {1, 1, 1, 1},     {1, 1, 3, 2},    {2, 3, 5, 7},   {17, 9, 33, 65},  {33, 65, 17, 9},   {33, 65, 101, 7},
    {101, 7, 13, 40}, {17, 9, 17, 20}, {17, 9, 5, 9},  {7, 5, 1, 1},     {64, 3, 2, 1},     {5, 5, 5, 5},
    {9, 17, 3, 40},   {200, 3, 7, 3},  {1, 13, 9, 4},  {13, 1, 4, 9},    {600, 5, 7, 3},    {2000, 2, 3, 2},
    {3, 2, 19, 23},   {8, 8, 3, 3},    {61, 47, 60, 48}, {151, 103, 97, 211},
};

class ResampleDrawTest : public testing::TestWithParam<TuningCase> {};

TEST_P(ResampleDrawTest, ResizeMatchesReference)
{
    const TuningScope scope(GetParam().tuning);
    // The seed advances per size so each size gets its own picture, and every filter is compared
    // under this instance's tuning.
    unsigned seed = 1;
    for (const SizeCase& size : kSizes) {
        const Image source = RandomImage(size.sourceWidth, size.sourceHeight, seed++);
        for (const StretchFilter filter : kAllFilters) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " " + std::to_string(size.sourceWidth) + "x" +
                         std::to_string(size.sourceHeight) + " -> " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            EXPECT_TRUE(ImagesEqual(reference::Resize(source, size.width, size.height, filter),
                                    imaging::Resize(source, size.width, size.height, filter)));
        }
    }
}

struct Placement {
    int x;
    int y;
    int width;
    int height;
};

TEST_P(ResampleDrawTest, PartialRectanglesMatchReference)
{
    const TuningScope scope(GetParam().tuning);
    const Image source = RandomImage(23, 17, 99);
    const Placement placements[] = {
        {3, 2, 61, 45},    // growing, clipped right and bottom
        {3, 2, 11, 8},     // shrinking, fully inside
        {3, 2, 23, 40},    // same width, taller
        {-10, 2, 40, 12},  // clipped left
        {20, 2, 15, 12},   // clipped right
        {3, -10, 15, 25},  // clipped top
        {3, 10, 15, 25},   // clipped bottom
        {-15, -12, 90, 70},  // clipped on every side
        {-40, -30, 23, 17},  // same size, clipped
        {2, 1, 23, 17},      // same size, inside
        {40, 0, 10, 10},     // entirely to the right
        {-100, 0, 50, 10},   // entirely to the left
        {0, 0, 0, 10},       // no width
        {0, 0, 10, -3},      // negative height
    };
    for (const StretchFilter filter : kAllFilters) {
        for (const Placement& p : placements) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                         " size " + std::to_string(p.width) + "x" + std::to_string(p.height));
            // Both destinations start as the same marker colour, so pixels outside the clipped
            // rectangle must stay untouched in both.
            Image expected(30, 20, 0x12345678);
            Image actual = expected;
            reference::Draw(source, filter, expected, p.x, p.y, p.width, p.height);
            imaging::DrawScaled(source, filter, actual, p.x, p.y, p.width, p.height);
            EXPECT_TRUE(ImagesEqual(expected, actual));
        }
    }
}

// A zoomed view of a large rectangle: only the visible window is computed, each pixel as in the
// whole rectangle.
TEST_P(ResampleDrawTest, WindowOfHugeRectangleMatchesReference)
{
    const TuningScope scope(GetParam().tuning);
    const Image source = RandomImage(50, 40, 7);
    for (const StretchFilter filter : kAllFilters) {
        // Only the 851 pixels of the 37 x 23 destination are computed, even for a 400000 x 320000
        // rectangle; the offsets place the window deep inside it.
        for (const Placement& p : {Placement{-20011, -15007, 400000, 320000}, Placement{-137, -61, 400, 100},
                                   Placement{-5, -3, 45001, 7}}) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            Image expected(37, 23, 0xFF00FF00);
            Image actual = expected;
            reference::Draw(source, filter, expected, p.x, p.y, p.width, p.height);
            imaging::DrawScaled(source, filter, actual, p.x, p.y, p.width, p.height);
            EXPECT_TRUE(ImagesEqual(expected, actual));
        }
    }
}

// Test names may hold only letters, digits and underscores, so the '-' in tuning names becomes
// '_'.
INSTANTIATE_TEST_SUITE_P(Resample, ResampleDrawTest, testing::ValuesIn(kTunings),
                         [](const testing::TestParamInfo<TuningCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Worked cases

TEST(Resample, NearestFourToTwoPicksEvenPixels)
{
    Image source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.At(x, y) = MakePixel(x * 10, y * 10, 0);
    // Ratio 2 picks indices 0 and 2 in each direction, hence the values 0 and 20.
    const Image expected = ImageFromRows({{MakePixel(0, 0, 0), MakePixel(20, 0, 0)},
                                          {MakePixel(0, 20, 0), MakePixel(20, 20, 0)}});
    EXPECT_TRUE(ImagesEqual(expected, imaging::Resize(source, 2, 2, StretchFilter::Nearest)));
}

TEST(Resample, NearestFourToEightMakesTwoByTwoBlocks)
{
    const Image source = RandomImage(4, 4, 3);
    const Image result = imaging::Resize(source, 8, 8, StretchFilter::Nearest);
    // Ratio 0.5 truncates i x 0.5 to i / 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(result.At(x, y), source.At(x / 2, y / 2)) << x << "," << y;
}

TEST(Resample, NearestToOnePixelTakesTheMiddle)
{
    const Image source = RandomImage(5, 4, 4);
    // 5 -> 1 takes column (5 - 1) / 2 = 2 and 4 -> 1 takes row (4 - 1) / 2 = 1; with 4 rows kept,
    // row 3 stays row 3.
    EXPECT_EQ(imaging::Resize(source, 1, 1, StretchFilter::Nearest).At(0, 0), source.At(2, 1));
    EXPECT_EQ(imaging::Resize(source, 1, 4, StretchFilter::Nearest).At(0, 3), source.At(2, 3));
}

TEST(Resample, SameSizeCopiesExactlyForEveryFilter)
{
    const Image source = RandomImage(13, 7, 5);
    // Equal sizes take the copy path, so even Lanczos and Mitchell reproduce the source bit for
    // bit.
    for (const StretchFilter filter : kAllFilters)
        EXPECT_TRUE(ImagesEqual(source, imaging::Resize(source, 13, 7, filter))) << FilterName(filter);
}

// Columns 0 and 255 across: the bilinear path floors the blend, giving 0, 63, 191, 255.
TEST(Resample, LinearTwoToFourUsesBilinear)
{
    const Pixel black = MakePixel(0, 0, 0, 0);
    const Pixel white = MakePixel(255, 255, 255, 255);
    const Image source = ImageFromRows({{black, white}, {black, white}});
    const Image result = imaging::Resize(source, 4, 4, StretchFilter::Linear);
    const unsigned expected[] = {0, 63, 191, 255};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(result.At(x, y), MakePixel(expected[x], expected[x], expected[x], expected[x])) << x << "," << y;

    // A picture on which bilinear interpolation and separable filtering differ.
    const Image checker = ImageFromRows({{MakePixel(0, 7, 200, 255), MakePixel(255, 1, 3, 100)},
                                         {MakePixel(255, 254, 9, 0), MakePixel(1, 128, 77, 31)}});
    // 2x2 -> 5x3 grows both ways, so Linear goes bilinear and must match the reference; the same
    // picture built from separable lists differs, so a wrong path choice would show.
    const Image bilinear = imaging::Resize(checker, 5, 3, StretchFilter::Linear);
    EXPECT_TRUE(ImagesEqual(reference::Resize(checker, 5, 3, StretchFilter::Linear), bilinear));
    Image separable(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            separable.At(x, y) = reference::SeparablePixel(checker, StretchFilter::Linear,
                                                           reference::List(2, 5, x, StretchFilter::Linear),
                                                           reference::List(2, 3, y, StretchFilter::Linear));
    EXPECT_FALSE(separable == bilinear);
}

// 4 -> 2 across with the linear kernel (lists worked above), rows unchanged.
TEST(Resample, LinearFourToTwoAcrossIsSeparable)
{
    const Pixel row[] = {MakePixel(0, 0, 0), MakePixel(64, 64, 64), MakePixel(128, 128, 128), MakePixel(192, 192, 192)};
    Image source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.At(x, y) = row[x];
    const Image result = imaging::Resize(source, 2, 4, StretchFilter::Linear);
    // Across, the lists 0:32, 0:96, 1:96, 2:32 and 1:32, 2:96, 3:96, 3:32 give (64 x 96 + 128 x
    // 32) / 256 = 40 and (64 x 32 + 128 x 96 + 192 x 128) / 256 = 152. Rows at scale 1 have the
    // single tap {y, 256}.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(result.At(0, y), MakePixel(40, 40, 40)) << y;
        EXPECT_EQ(result.At(1, y), MakePixel(152, 152, 152)) << y;
    }
}

TEST(Resample, UniformImageStaysUniform)
{
    // A constant channel v stays exact: separable weights sum to 256 in each direction, so S is v
    // x 65536 even with negative lobes, and bilinear weights w and 256 - w blend v with itself.
    const Pixel colour = MakePixel(201, 7, 99, 130);
    const Image source(19, 11, colour);
    for (const StretchFilter filter : kAllFilters) {
        for (const SizeCase& size : kSizes) {
            const Image result = imaging::Resize(source, size.width, size.height, filter);
            EXPECT_TRUE(ImagesEqual(Image(size.width, size.height, colour), result))
                << FilterName(filter) << " " << size.width << "x" << size.height;
        }
    }
}

// Black then white: the negative lobes overshoot on both sides of the edge; the sums leave the
// range and the values are limited to 0 and 255.
TEST(Resample, LanczosAndMitchellLimitedAtSharpEdges)
{
    const Pixel black = MakePixel(0, 0, 0);
    const Pixel white = MakePixel(255, 255, 255);
    Image source(8, 1);
    for (int x = 0; x < 8; ++x)
        source.At(x, 0) = x < 4 ? black : white;
    for (const StretchFilter filter : {StretchFilter::Lanczos, StretchFilter::Mitchell}) {
        // Width 5 shrinks and 19 grows the 8-pixel row; each must have some sum below 0 and some
        // above 255 x 65536, and at those pixels red must be 0 or 255.
        for (const int width : {5, 19}) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " to " + std::to_string(width));
            const Image result = imaging::Resize(source, width, 1, filter);
            bool below = false;
            bool above = false;
            for (int i = 0; i < width; ++i) {
                const std::int32_t S = reference::SeparableSum(source, reference::List(8, width, i, filter),
                                                               reference::List(1, 1, 0, filter), 2);
                if (S < 0) {
                    below = true;
                    EXPECT_EQ(imaging::Red(result.At(i, 0)), 0u) << i;
                }
                if (S > 255 * 65536) {
                    above = true;
                    EXPECT_EQ(imaging::Red(result.At(i, 0)), 255u) << i;
                }
            }
            EXPECT_TRUE(below);
            EXPECT_TRUE(above);
        }
    }
}

TEST(Resample, OnePixelWideImageIsRepeated)
{
    // A one-pixel-wide source gives every column the list or tap {0, 256}, so each row must be one
    // colour.
    const Image source = RandomImage(1, 9, 11);
    for (const StretchFilter filter : kAllFilters) {
        for (const auto& [width, height] : {std::pair{7, 9}, std::pair{7, 20}, std::pair{5, 4}}) {
            const Image result = imaging::Resize(source, width, height, filter);
            for (int y = 0; y < height; ++y)
                for (int x = 1; x < width; ++x)
                    ASSERT_EQ(result.At(x, y), result.At(0, y)) << FilterName(filter) << " " << x << "," << y;
            // Rows at scale 1 are unchanged by the kernels that are 1 at 0 and 0 at every other
            // whole distance; spline and Mitchell blur them.
            if (height == 9 && filter != StretchFilter::Spline && filter != StretchFilter::Mitchell) {
                for (int y = 0; y < height; ++y)
                    EXPECT_EQ(result.At(0, y), source.At(0, y)) << FilterName(filter) << " row " << y;
            }
        }
    }
}

TEST(Resample, OpaqueStaysOpaque)
{
    // Where alpha is 255 everywhere, weights summing to 256 give back 255 and any overshoot is
    // limited to 255, so every filter and size must keep it.
    const Image source = testing_support::PatternImage(21, 13, 4);
    for (const StretchFilter filter : kAllFilters) {
        for (const SizeCase& size : kSizes) {
            const Image result = imaging::Resize(source, size.width, size.height, filter);
            for (const Pixel p : result.Pixels())
                ASSERT_EQ(imaging::Alpha(p), 255u) << FilterName(filter) << " " << size.width << "x" << size.height;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The functions themselves

TEST(Resample, ResizeDrawsWithTheFilterItIsGiven)
{
    const Image source = RandomImage(6, 4, 8);
    // 6x4 -> 3x9 shrinks across and grows down, so Lanczos goes through the separable lists.
    const Image result = imaging::Resize(source, 3, 9, StretchFilter::Lanczos);
    EXPECT_TRUE(ImagesEqual(reference::Resize(source, 3, 9, StretchFilter::Lanczos), result));
}

TEST(Resample, ResizeRejectsBadSizesAndEmptySource)
{
    // Zero or negative sizes, a 100000 x 100000 request and an empty source each throw
    // imaging::Error.
    const Image source = RandomImage(6, 4, 8);
    EXPECT_THROW(imaging::Resize(source, 0, 4, StretchFilter::Linear), imaging::Error);
    EXPECT_THROW(imaging::Resize(source, 4, -1, StretchFilter::Linear), imaging::Error);
    EXPECT_THROW(imaging::Resize(source, 100000, 100000, StretchFilter::Linear), imaging::Error);
    EXPECT_THROW(imaging::Resize(Image(), 4, 4, StretchFilter::Linear), imaging::Error);
}

TEST(Resample, DrawScaledOntoItself)
{
    Image image = RandomImage(12, 10, 13);
    Image expected = image;
    // Source and destination are the same image. The expected result is drawn from an unchanged
    // copy, so DrawScaled must read the source as it stood before drawing began.
    reference::Draw(image, StretchFilter::Spline, expected, 1, 2, 7, 5);
    imaging::DrawScaled(image, StretchFilter::Spline, image, 1, 2, 7, 5);
    EXPECT_TRUE(ImagesEqual(expected, image));
}

TEST(Resamplers, EveryFilterOnceInTheOrderOfTheirNumbers)
{
    // Expects five filters, each enum value equal to its position. FindResampler must return a
    // pointer into that same span by name, or nullptr for an unknown name.
    const std::span<const imaging::Resampler> resamplers = imaging::Resamplers();
    ASSERT_EQ(resamplers.size(), 5u);
    const char* names[] = {"nearest", "linear", "spline", "lanczos", "mitchell"};
    for (std::size_t i = 0; i < resamplers.size(); ++i) {
        EXPECT_EQ(int(resamplers[i].filter), int(i));
        EXPECT_EQ(resamplers[i].name, names[i]);
        EXPECT_EQ(imaging::FindResampler(names[i]), &resamplers[i]);
    }
    EXPECT_EQ(imaging::FindResampler("cubic"), nullptr);
}

}  // namespace
