#include "imaging/operations/geometry.h"

#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using imaging::Image;
using imaging::Pixel;
using operation_tests::ForEveryPath;
using operation_tests::PathText;
using operation_tests::RandomImage;
using operation_tests::Size;
using testing_support::ImageFromRows;
using testing_support::ImagesEqual;

// Slow, obvious versions: each result pixel read from where it came from.
Image ReferenceFlip(const Image& source)
{
    Image result(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            result.At(x, y) = source.At(x, source.Height() - 1 - y);
    return result;
}

Image ReferenceMirror(const Image& source)
{
    Image result(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            result.At(x, y) = source.At(source.Width() - 1 - x, y);
    return result;
}

Image ReferenceRotate(const Image& source)
{
    Image result(source.Height(), source.Width());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            result.At(source.Height() - 1 - y, x) = source.At(x, y);
    return result;
}

struct GeometryCase {
    const char* name;
    std::function<void(Image&)> operation;
    std::function<Image(const Image&)> reference;
    int repeatsToStart;  // applying it this many times gives back the start
};

class GeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, MatchesReferenceOnEveryPath)
{
    unsigned seed = 1;
    ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
        const Image source = RandomImage(size.width, size.height, seed++);
        Image image = source;
        GetParam().operation(image);
        EXPECT_TRUE(ImagesEqual(GetParam().reference(source), image)) << PathText(level, threads, size);
    });
}

TEST_P(GeometryTest, RepeatingGivesBackTheStart)
{
    for (const Size size : {Size{1, 1}, Size{5, 3}, Size{64, 33}, Size{101, 7}}) {
        const Image start = RandomImage(size.width, size.height, 7);
        Image image = start;
        for (int i = 0; i < GetParam().repeatsToStart; ++i)
            GetParam().operation(image);
        EXPECT_TRUE(ImagesEqual(start, image)) << size.width << " x " << size.height;
    }
}

TEST_P(GeometryTest, EmptyImageStaysEmpty)
{
    Image image;
    GetParam().operation(image);
    EXPECT_TRUE(image.Empty());
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryTest,
                         testing::Values(GeometryCase{"Flip", imaging::Flip, ReferenceFlip, 2},
                                         GeometryCase{"Mirror", imaging::Mirror, ReferenceMirror, 2},
                                         GeometryCase{"Rotate", imaging::RotateQuarterClockwise, ReferenceRotate, 4}),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// Written-out pixels, so that a reference sharing a mistake with the operation would still fail.
TEST(Geometry, SmallPicturesMoveAsDescribed)
{
    const Image start = ImageFromRows({{1, 2, 3}, {4, 5, 6}});
    Image flipped = start;
    imaging::Flip(flipped);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{4, 5, 6}, {1, 2, 3}}), flipped));
    Image mirrored = start;
    imaging::Mirror(mirrored);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{3, 2, 1}, {6, 5, 4}}), mirrored));
    // The top row becomes the right column and the left column the top row.
    Image rotated = start;
    imaging::RotateQuarterClockwise(rotated);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{4, 1}, {5, 2}, {6, 3}}), rotated));
}

TEST(Geometry, OddMiddleRowAndColumnStay)
{
    const Image start = ImageFromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    Image flipped = start;
    imaging::Flip(flipped);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{7, 8, 9}, {4, 5, 6}, {1, 2, 3}}), flipped));
    Image mirrored = start;
    imaging::Mirror(mirrored);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{3, 2, 1}, {6, 5, 4}, {9, 8, 7}}), mirrored));
}

TEST(Geometry, RotateSwapsWidthAndHeight)
{
    Image image = RandomImage(640, 480, 3);
    const Pixel topLeft = image.At(0, 0);
    const Pixel bottomLeft = image.At(0, 479);
    imaging::RotateQuarterClockwise(image);
    EXPECT_EQ(480, image.Width());
    EXPECT_EQ(640, image.Height());
    EXPECT_EQ(topLeft, image.At(479, 0));
    EXPECT_EQ(bottomLeft, image.At(0, 0));
}

}  // namespace
