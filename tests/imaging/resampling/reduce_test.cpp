/*
 * Compares imaging::ReduceByArea with SlowReduce, a direct per-block average, over sizes that
 * leave partial edge blocks and factors up to 256. It then checks the limits: white stays white at
 * kMaximumAreaReduction, factor 1 copies, an empty image gives an empty result, and factors 0 and
 * 257 throw imaging::Error.
 */
#include "imaging/error.h"
#include "imaging/resampling/reduce.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using imaging::Image;
using imaging::Pixel;
using testing_support::ImagesEqual;
using testing_support::PatternImage;

namespace {

// Every result pixel on its own, straight from the definition.
Image SlowReduce(const Image& source, int factor)
{
    // Ceiling division, so a partial block still yields a pixel: 17 columns at factor 4 give (17 +
    // 3) / 4 = 5, the last covering column 16 alone.
    Image result((source.Width() + factor - 1) / factor, (source.Height() + factor - 1) / factor);
    for (int j = 0; j < result.Height(); ++j) {
        for (int i = 0; i < result.Width(); ++i) {
            // For the factors used here, per-channel totals of at most 256 x 256 x 255 fit in 32
            // bits.
            std::uint32_t total[4] = {0, 0, 0, 0};
            std::uint32_t count = 0;
            // The min bounds stop edge blocks at the image border, so count is the number of
            // pixels actually averaged.
            for (int y = j * factor; y < std::min(source.Height(), (j + 1) * factor); ++y) {
                for (int x = i * factor; x < std::min(source.Width(), (i + 1) * factor); ++x) {
                    for (int c = 0; c < 4; ++c)
                        total[c] += (source.At(x, y) >> (8 * c)) & 0xFF;
                    ++count;
                }
            }
            Pixel pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= ((total[c] + count / 2) / count) << (8 * c);
            result.At(i, j) = pixel;
        }
    }
    return result;
}

struct ReduceCase {
    int width;
    int height;
    int factor;
};

class ReduceByArea : public ::testing::TestWithParam<ReduceCase> {};

// Odd sizes leave partial blocks at the edges and rows shorter than the vector step; the large
// case is split over threads.
TEST_P(ReduceByArea, AveragesEachBlockAsTheDefinitionDoes)
{
    const ReduceCase c = GetParam();
    // The seed mixes width and factor so each case gets its own pattern.
    const Image source = PatternImage(c.width, c.height, unsigned(c.width * 31 + c.factor));
    EXPECT_TRUE(ImagesEqual(SlowReduce(source, c.factor), imaging::ReduceByArea(source, c.factor)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReduceByArea,
                         ::testing::Values(ReduceCase{1, 1, 2}, ReduceCase{3, 2, 2}, ReduceCase{17, 9, 4},
                                           ReduceCase{64, 48, 8}, ReduceCase{101, 37, 10}, ReduceCase{5, 7, 256},
                                           ReduceCase{1203, 811, 7}, ReduceCase{600, 520, 256}));

TEST(ReduceByAreaLimits, WhiteStaysWhiteAtTheLargestFactor)
{
    const Image white(300, 260, 0xFFFFFFFFu);
    const Image reduced = imaging::ReduceByArea(white, imaging::kMaximumAreaReduction);
    EXPECT_TRUE(ImagesEqual(Image(2, 2, 0xFFFFFFFFu), reduced));
}

TEST(ReduceByAreaLimits, FactorOneCopiesAndBadFactorsAreRefused)
{
    const Image source = PatternImage(9, 5);
    EXPECT_TRUE(ImagesEqual(source, imaging::ReduceByArea(source, 1)));
    EXPECT_TRUE(imaging::ReduceByArea(Image(), 4).Empty());
    EXPECT_THROW(imaging::ReduceByArea(source, 0), imaging::Error);
    EXPECT_THROW(imaging::ReduceByArea(source, 257), imaging::Error);
}

}  // namespace
