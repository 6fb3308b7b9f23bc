#include "imaging/operations/borders.h"

#include "imaging/error.h"
#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

namespace {

using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using operation_tests::RandomImage;
using testing_support::ImagesEqual;

Image ReferenceBorders(const Image& source, int top, int bottom, int left, int right, Pixel colour)
{
    Image result(source.Width() + left + right, source.Height() + top + bottom);
    for (int y = 0; y < result.Height(); ++y) {
        for (int x = 0; x < result.Width(); ++x) {
            const int sx = x - left;
            const int sy = y - top;
            const bool inside = sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height();
            result.At(x, y) = inside ? source.At(sx, sy) : colour;
        }
    }
    return result;
}

struct BorderCase {
    int width, height;
    int top, bottom, left, right;
};

TEST(Borders, MatchReference)
{
    const BorderCase cases[] = {
        {100, 80, 1, 1, 1, 1}, {1, 1, 1, 2, 3, 4}, {17, 9, 100, 1, 1, 100}, {5, 33, 0, 0, 0, 0}, {3, 2, 0, 7, 0, 1},
    };
    const Pixel colour = MakePixel(12, 34, 56);
    for (const BorderCase& c : cases) {
        const Image source = RandomImage(c.width, c.height, 4);
        const Image result = imaging::AddBorders(source, c.top, c.bottom, c.left, c.right, colour);
        EXPECT_TRUE(ImagesEqual(ReferenceBorders(source, c.top, c.bottom, c.left, c.right, colour), result))
            << c.width << " x " << c.height << " with " << c.top << ", " << c.bottom << ", " << c.left << ", "
            << c.right;
    }
}

TEST(Borders, OnePixelFrameAroundHundredByEighty)
{
    const Image source = RandomImage(100, 80, 9);
    const Pixel red = MakePixel(255, 0, 0);
    const Image result = imaging::AddBorders(source, 1, 1, 1, 1, red);
    ASSERT_EQ(102, result.Width());
    ASSERT_EQ(82, result.Height());
    for (int x = 0; x < 102; ++x) {
        EXPECT_EQ(red, result.At(x, 0));
        EXPECT_EQ(red, result.At(x, 81));
    }
    for (int y = 0; y < 82; ++y) {
        EXPECT_EQ(red, result.At(0, y));
        EXPECT_EQ(red, result.At(101, y));
    }
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(source.At(x, y), result.At(x + 1, y + 1)) << x << ", " << y;
}

TEST(Borders, ColourIsMadeOpaque)
{
    const Image result = imaging::AddBorders(Image(2, 2, MakePixel(1, 1, 1, 9)), 1, 1, 1, 1, 0x00FFFFFF);
    EXPECT_EQ(MakePixel(255, 255, 255), result.At(0, 0));
    EXPECT_EQ(MakePixel(1, 1, 1, 9), result.At(1, 1));  // the image's own alpha stays
}

TEST(Borders, BadSidesThrow)
{
    const Image source(4, 4);
    EXPECT_THROW(imaging::AddBorders(source, -1, 1, 1, 1, 0), imaging::Error);
    EXPECT_THROW(imaging::AddBorders(source, 1, 1, 1, -5, 0), imaging::Error);
    EXPECT_THROW(imaging::AddBorders(source, 1, 1, 2147483647, 1, 0), imaging::Error);
    EXPECT_THROW(imaging::AddBorders(source, 100000, 100000, 100000, 100000, 0), imaging::Error);
}

}  // namespace
