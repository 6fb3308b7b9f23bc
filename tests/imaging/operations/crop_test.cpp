#include "imaging/operations/crop.h"

#include "imaging/error.h"
#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <optional>
#include <string>

namespace {

using imaging::Image;
using imaging::PixelArea;
using imaging::SelectionRect;
using operation_tests::RandomImage;
using testing_support::ImagesEqual;

Image ReferenceCrop(const Image& source, PixelArea area)
{
    Image result(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            result.At(x, y) = source.At(area.x + x, area.y + y);
    return result;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

struct CropCase {
    const char* what;
    SelectionRect selection;
    std::optional<PixelArea> area;  // on a 40 x 30 image
};

const CropCase kCases[] = {
    {"inside", {5, 6, 25, 20}, PixelArea{5, 6, 20, 14}},
    {"the whole image", {0, 0, 40, 30}, PixelArea{0, 0, 40, 30}},
    {"over the right and bottom edges", {30, 20, 94, 84}, PixelArea{30, 20, 10, 10}},
    {"over the left and top edges", {-32, -32, 32, 32}, PixelArea{0, 0, 32, 30}},
    {"over every edge", {-100, -100, 1000, 1000}, PixelArea{0, 0, 40, 30}},
    {"a single pixel", {39, 29, 40, 30}, PixelArea{39, 29, 1, 1}},
    {"fractions round halves to even", {2.5f, 3.5f, 12.5f, 13.5f}, PixelArea{2, 4, 10, 10}},
    {"fractions round to nearest", {0.4f, 0.6f, 10.2f, 10.9f}, PixelArea{0, 1, 10, 10}},
    {"rounding that would pass the edge stops there", {1.5f, 0, 40, 30}, PixelArea{2, 0, 38, 30}},
    {"infinite sides are limited", {-kInf, -kInf, kInf, kInf}, PixelArea{0, 0, 40, 30}},
    {"wholly to the right", {50, 0, 60, 10}, std::nullopt},
    {"wholly above", {0, -20, 10, -4}, std::nullopt},
    {"touching the right edge only", {40, 0, 60, 10}, std::nullopt},
    {"touching the bottom edge only", {0, 30, 10, 40}, std::nullopt},
    {"no width", {10, 10, 10, 20}, std::nullopt},
    {"no height", {10, 10, 20, 10}, std::nullopt},
    {"thinner than half a pixel", {10, 10, 10.4f, 20}, std::nullopt},
    {"right before left", {20, 10, 10, 20}, std::nullopt},
    {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0, 10, 10}, std::nullopt},
};

class CropTest : public testing::TestWithParam<CropCase> {};

TEST_P(CropTest, AreaAndPixels)
{
    const CropCase& c = GetParam();
    const std::optional<PixelArea> area = imaging::CropArea(40, 30, c.selection);
    ASSERT_EQ(c.area.has_value(), area.has_value());
    const Image source = RandomImage(40, 30, 8);
    if (!area) {
        try {
            (void)imaging::Crop(source, c.selection);
            FAIL() << "no error";
        } catch (const imaging::Error& error) {
            EXPECT_EQ(std::string("The selection lies outside the picture"), error.what());
        }
        return;
    }
    EXPECT_EQ(c.area->x, area->x);
    EXPECT_EQ(c.area->y, area->y);
    EXPECT_EQ(c.area->width, area->width);
    EXPECT_EQ(c.area->height, area->height);
    EXPECT_TRUE(ImagesEqual(ReferenceCrop(source, *c.area), imaging::Crop(source, c.selection)));
}

INSTANTIATE_TEST_SUITE_P(Crop, CropTest, testing::ValuesIn(kCases), [](const testing::TestParamInfo<CropCase>& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Crop, WholeImageKeepsEveryPixel)
{
    const Image source = RandomImage(13, 7, 2);
    const Image result = imaging::Crop(source, SelectionRect{0, 0, 13, 7});
    EXPECT_TRUE(ImagesEqual(source, result));
}

TEST(Crop, OnePixelImages)
{
    const Image source = RandomImage(1, 1, 3);
    EXPECT_TRUE(ImagesEqual(source, imaging::Crop(source, SelectionRect{-5, -5, 5, 5})));
    EXPECT_THROW((void)imaging::Crop(source, SelectionRect{1, 0, 2, 1}), imaging::Error);
}

}  // namespace
