#include "imaging/operations/commands.h"

#include "imaging/operations/operations.h"
#include "imaging/resampling/resample.h"
#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using imaging::Image;
using operation_tests::RandomImage;
using testing_support::ImagesEqual;

struct CommandCase {
    const char* name;
    const char* value;
    bool changesSize;
    std::function<void(Image&)> expected;  // the same work done by the operation's own function
};

const CommandCase kCommands[] = {
    {"flip", "", false, imaging::Flip},
    {"mirror", "", false, imaging::Mirror},
    {"rotate", "", true, imaging::RotateQuarterClockwise},
    {"invert", "", false, imaging::Invert},
    {"grayscale", "", false, imaging::Grayscale},
    {"brightness", "-40", false, [](Image& i) { imaging::AdjustBrightness(i, -40); }},
    {"contrast", "+255", false, [](Image& i) { imaging::AdjustContrast(i, 255); }},
    {"border", "1,2,3,100", true, [](Image& i) { i = imaging::AddBorders(i, 1, 2, 3, 100, 0xFF000000); }},
    {"border", "5,5,5,5,ff8000", true, [](Image& i) { i = imaging::AddBorders(i, 5, 5, 5, 5, 0xFFFF8000); }},
    {"resize", "40x9", true, [](Image& i) { i = imaging::Resize(i, 40, 9, imaging::StretchFilter::Linear); }},
    {"resize", "7x30,mitchell", true, [](Image& i) { i = imaging::Resize(i, 7, 30, imaging::StretchFilter::Mitchell); }},
    {"crop", "-5,3,20,100", true, [](Image& i) { i = imaging::Crop(i, imaging::SelectionRect{-5, 3, 15, 103}); }},
    {"emboss", "", false, [](Image& i) { imaging::Convolve3x3(i, imaging::Kernel3x3{{1, 0, 1, 0, 0, 0, 1, 0, -2}, 1}); }},
};

class ImageCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ImageCommandTest, DoesWhatItsOperationDoes)
{
    const imaging::ImageCommand* command = imaging::FindImageCommand(GetParam().name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->changesSize, GetParam().changesSize);
    const Image source = RandomImage(23, 17, 7);
    Image actual = source;
    command->apply(actual, GetParam().value);
    Image expected = source;
    GetParam().expected(expected);
    EXPECT_TRUE(ImagesEqual(expected, actual));
}

INSTANTIATE_TEST_SUITE_P(Commands, ImageCommandTest, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

// Every convolution of the table is a command by its name, so a new kernel needs nothing more.
TEST(ImageCommands, EveryConvolutionIsACommandByItsName)
{
    for (const imaging::ConvolutionEffect& effect : imaging::ConvolutionEffects()) {
        const imaging::ImageCommand* command = imaging::FindImageCommand(effect.name);
        ASSERT_NE(command, nullptr) << effect.name;
        EXPECT_FALSE(command->changesSize);
        const Image source = RandomImage(9, 7, unsigned(effect.tag));
        Image actual = source;
        command->apply(actual, {});
        Image expected = source;
        imaging::Convolve3x3(expected, effect.kernel);
        EXPECT_TRUE(ImagesEqual(expected, actual)) << effect.name;
    }
}

TEST(ImageCommands, NamesAreUniqueAndUnknownNamesAreNone)
{
    std::set<std::string_view> names;
    for (const imaging::ImageCommand& command : imaging::ImageCommands())
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_EQ(names.size(), 10 + imaging::ConvolutionEffects().size());
    for (const char* unknown : {"", "sparkle", "Flip", "blur=", "resize "})
        EXPECT_EQ(imaging::FindImageCommand(unknown), nullptr) << unknown;
}

struct RefusedCase {
    const char* name;
    const char* value;
    const char* why;  // the whole text of the refusal
};

// A refused value says why and leaves the picture as it was.
TEST(ImageCommands, ARefusedValueSaysWhyAndChangesNothing)
{
    const RefusedCase refused[] = {
        {"flip", "1", "it takes no value"},
        {"blur", "2", "it takes no value"},
        {"brightness", "256", "N must be a whole number from -255 to 255"},
        {"contrast", "abc", "N must be a whole number from -255 to 255"},
        {"border", "0,1,1,1", "T must be a whole number from 1 to 100"},
        {"border", "1,1,1", "expected border=T,B,L,R[,RRGGBB]"},
        {"border", "1,1,1,1,GG0000", "the colour must be six hexadecimal digits, red first"},
        {"resize", "10x10000", "H must be a whole number from 1 to 9999"},
        {"resize", "10", "expected resize=WxH[,FILTER]"},
        {"resize", "10x10,cubic", "FILTER must be nearest, linear, spline, lanczos or mitchell"},
        {"crop", "23,0,4,4", "the rectangle has no area inside the picture"},
        {"crop", "0,0,0,5", "the rectangle has no area inside the picture"},
        {"crop", "1,2,3", "expected crop=X,Y,W,H"},
    };
    const Image source = RandomImage(23, 17, 8);
    for (const RefusedCase& c : refused) {
        Image image = source;
        try {
            imaging::FindImageCommand(c.name)->apply(image, c.value);
            ADD_FAILURE() << c.name << "=" << c.value << " was taken";
        } catch (const imaging::BadCommandValue& e) {
            EXPECT_STREQ(e.what(), c.why) << c.name << "=" << c.value;
        }
        EXPECT_TRUE(ImagesEqual(source, image)) << c.name << "=" << c.value;
    }
}

}  // namespace
