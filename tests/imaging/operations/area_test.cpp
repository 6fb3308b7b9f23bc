#include "imaging/operations/area.h"

#include "imaging/error.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/operations/geometry.h"
#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

namespace {

using imaging::Image;
using imaging::PixelArea;
using operation_tests::RandomImage;
using testing_support::ImagesEqual;

// What the area should hold: `change` applied to a copy of just that part, written back into
// destination pixel by pixel; everything else as destination had it.
Image Reference(const Image& source, const PixelArea& area, void (*change)(Image&), Image destination)
{
    Image part(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            part.At(x, y) = source.At(area.x + x, area.y + y);
    change(part);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            destination.At(area.x + x, area.y + y) = part.At(x, y);
    return destination;
}

void Brighten(Image& image) { imaging::AdjustBrightness(image, 70); }

struct AreaCase {
    const char* name;
    PixelArea area;
};

// On a 23 x 17 picture: the whole of it, inner parts, single pixels and strips along each edge.
const AreaCase kAreas[] = {
    {"Whole", {0, 0, 23, 17}},        {"Inner", {5, 3, 9, 7}},          {"TopLeftPixel", {0, 0, 1, 1}},
    {"BottomRightPixel", {22, 16, 1, 1}}, {"LeftColumn", {0, 0, 1, 17}}, {"BottomRow", {0, 16, 23, 1}},
    {"RightPart", {12, 2, 11, 15}},
};

class ChangeAreaTest : public testing::TestWithParam<AreaCase> {};

// A mirror shows that the part is changed as a picture of its own, not in place in the whole.
TEST_P(ChangeAreaTest, ChangesThePartAsAPictureOfItsOwnAndNothingElse)
{
    const Image source = RandomImage(23, 17, 1);
    const Image before = RandomImage(23, 17, 2);
    for (void (*change)(Image&) : {&Brighten, &imaging::Mirror}) {
        Image destination = before;
        imaging::ChangeArea(source, GetParam().area, change, destination);
        EXPECT_TRUE(ImagesEqual(Reference(source, GetParam().area, change, before), destination));
    }
}

// The use it is made for: a pointwise adjustment of the shown part gives there the pixels of
// adjusting the whole picture.
TEST_P(ChangeAreaTest, APointwiseChangeGivesThePixelsOfTheWholeChanged)
{
    const Image source = RandomImage(23, 17, 3);
    Image whole = source;
    Brighten(whole);
    Image destination = source;
    imaging::ChangeArea(source, GetParam().area, Brighten, destination);
    const PixelArea a = GetParam().area;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            ASSERT_EQ(whole.At(x, y), destination.At(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Areas, ChangeAreaTest, testing::ValuesIn(kAreas),
                         [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(ChangeArea, RefusesAMismatchLeavingTheDestinationAlone)
{
    const Image source = RandomImage(10, 8, 4);
    const Image before = RandomImage(10, 8, 5);
    const PixelArea refused[] = {{-1, 0, 3, 3}, {0, -1, 3, 3}, {8, 0, 3, 3}, {0, 6, 3, 3},
                                 {0, 0, 0, 3}, {0, 0, 3, 0},  {0, 0, 11, 8}};
    for (const PixelArea& area : refused) {
        Image destination = before;
        EXPECT_THROW(imaging::ChangeArea(source, area, Brighten, destination), imaging::Error)
            << area.x << "," << area.y << " " << area.width << "x" << area.height;
        EXPECT_TRUE(ImagesEqual(before, destination));
    }
    Image other = RandomImage(10, 9, 6);
    EXPECT_THROW(imaging::ChangeArea(source, {0, 0, 2, 2}, Brighten, other), imaging::Error);
    // A change that turns the part into another size cannot be written back.
    for (const PixelArea area : {PixelArea{1, 1, 4, 3}, PixelArea{0, 0, 10, 8}}) {
        Image destination = before;
        EXPECT_THROW(imaging::ChangeArea(source, area, imaging::RotateQuarterClockwise, destination), imaging::Error);
        EXPECT_TRUE(ImagesEqual(before, destination));
    }
}

}  // namespace
