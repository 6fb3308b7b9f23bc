#include "imaging/error.h"
#include "imaging/image.h"
#include "support/image_compare.h"

#include "operations/operation_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using imaging::Image;
using imaging::MakePixel;

namespace {

TEST(Image, HoldsRowsFromTheTopLeft)
{
    Image image(3, 2, 0x11223344);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.PixelCount(), 6u);
    image.At(2, 1) = 0xFF0000FF;
    EXPECT_EQ(image.Pixels()[5], 0xFF0000FFu);
    EXPECT_EQ(image.Row(1)[2], 0xFF0000FFu);
    EXPECT_EQ(image.At(0, 0), 0x11223344u);
    EXPECT_TRUE(Image().Empty());

    const Image copy = image;
    EXPECT_TRUE(testing_support::ImagesEqual(image, copy));
}

TEST(Image, PixelPartsAreAlphaRedGreenBlueFromTheTop)
{
    constexpr imaging::Pixel p = MakePixel(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(p, 0x78123456u);
    EXPECT_EQ(imaging::Alpha(p), 0x78u);
    EXPECT_EQ(imaging::Red(p), 0x12u);
    EXPECT_EQ(imaging::Green(p), 0x34u);
    EXPECT_EQ(imaging::Blue(p), 0x56u);
    EXPECT_EQ(MakePixel(1, 2, 3), 0xFF010203u);
}

struct SizeCase {
    std::int64_t width;
    std::int64_t height;
    const char* error;  // the start of the expected error, or null when accepted
};

class ImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, SizesBeyondTheLimitAreRefusedWithTheSizeNamed)
{
    const SizeCase& c = GetParam();
    if (!c.error) {
        EXPECT_NO_THROW(imaging::CheckImageSize(c.width, c.height));
        return;
    }
    try {
        imaging::CheckImageSize(c.width, c.height);
        FAIL() << "accepted " << c.width << " x " << c.height;
    } catch (const imaging::Error& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSizeTest,
    ::testing::Values(
        SizeCase{1, 1, nullptr}, SizeCase{16384, 16384, nullptr}, SizeCase{std::int64_t(1) << 28, 1, nullptr},
        SizeCase{1, std::int64_t(1) << 28, nullptr},
        SizeCase{16385, 16384, "Picture too large: 16385 x 16384 pixels (at most 268435456 pixels)"},
        SizeCase{(std::int64_t(1) << 28) + 1, 1, "Picture too large: 268435457 x 1 pixels (at most 268435456 pixels)"},
        SizeCase{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                 "Picture too large: 9223372036854775807 x 9223372036854775807 pixels (at most 268435456 pixels)"},
        SizeCase{0, 10, "Invalid picture size: 0 x 10 pixels"}, SizeCase{10, -1, "Invalid picture size: 10 x -1 pixels"}));

TEST(Image, RefusesToAllocateBeyondTheLimit)
{
    EXPECT_THROW(Image(70000, 70000), imaging::Error);
    EXPECT_THROW(Image(0, 5), imaging::Error);
}

struct ComposeCase {
    imaging::Pixel in;
    imaging::Pixel out;
};

TEST(Image, ComposingOntoBlackScalesColoursByAlphaAndMakesThemOpaque)
{
    for (const ComposeCase& c : {ComposeCase{0xFF123456, 0xFF123456}, ComposeCase{0x00FFFFFF, 0xFF000000},
                                 ComposeCase{0x80FFFFFF, 0xFF808080}, ComposeCase{0x7FFFFFFF, 0xFF7F7F7F},
                                 ComposeCase{0x01FFFFFF, 0xFF010101}, ComposeCase{0x80010203, 0xFF010102},
                                 ComposeCase{0x40C86432, 0xFF32190D}}) {
        Image image(1, 1, c.in);
        imaging::ComposeOntoBlack(image);
        EXPECT_EQ(testing_support::PixelText(image.At(0, 0)), testing_support::PixelText(c.out))
            << "from " << testing_support::PixelText(c.in);
    }
}

TEST(Image, ComposingOntoBlackGivesTheSameAtEveryLevel)
{
    using namespace operation_tests;
    for (imaging::SimdLevel level : SimdLevels()) {
        const PathLimit limit(level, 1);
        for (const Size& size : kOddSizes) {
            // Mostly opaque, as pictures are, with a few transparent pixels anywhere.
            Image image = RandomImage(size.width, size.height, unsigned(size.width * 131 + size.height));
            for (std::size_t i = 0; i < image.PixelCount(); ++i)
                if (i % 11 != 3)
                    image.Pixels()[i] |= 0xFF000000u;
            Image expected = image;
            for (imaging::Pixel& p : expected.Pixels()) {
                const unsigned a = imaging::Alpha(p);
                p = MakePixel((imaging::Red(p) * a + 127) / 255, (imaging::Green(p) * a + 127) / 255,
                              (imaging::Blue(p) * a + 127) / 255);
            }
            imaging::ComposeOntoBlack(image);
            EXPECT_TRUE(testing_support::ImagesEqual(expected, image)) << PathText(level, 1, size);
        }
    }
}

TEST(Image, AnUnfilledImageHasItsSizeAndChecksIt)
{
    const Image image = Image::Uninitialised(7, 3);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.PixelCount(), 21u);
    EXPECT_THROW(Image::Uninitialised(0, 3), imaging::Error);
    EXPECT_THROW(Image::Uninitialised(1 << 15, 1 << 15), imaging::Error);
    // Large enough to take the huge-page allocation; filled pictures still start filled.
    const Image large(2048, 1024, 0x12345678u);
    EXPECT_EQ(large.At(2047, 1023), 0x12345678u);
    EXPECT_EQ(large.At(0, 0), 0x12345678u);
}

}  // namespace
