#include "imaging/operations/convolution.h"

#include "imaging/error.h"
#include "operation_test_support.h"
#include "support/convolution_cases.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>

namespace {

using imaging::Image;
using imaging::Kernel3x3;
using imaging::MakePixel;
using imaging::Pixel;
using operation_tests::ForEveryPath;
using operation_tests::PathText;
using operation_tests::RandomImage;
using operation_tests::Size;
using testing_support::ImagesEqual;

using TagCase = testing_support::ConvolutionCase;
using testing_support::ReferenceConvolve;

class ConvolutionTagTest : public testing::TestWithParam<TagCase> {};

TEST_P(ConvolutionTagTest, MatchesReferenceOnEveryPath)
{
    unsigned seed = unsigned(GetParam().tag) * 100;
    ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
        const Image source = RandomImage(size.width, size.height, seed++);
        Image image = source;
        imaging::Convolve3x3(image, GetParam().tag);
        EXPECT_TRUE(ImagesEqual(ReferenceConvolve(source, GetParam().weights, GetParam().divisor), image))
            << PathText(level, threads, size);
    });
}

// Low values, where negative sums and small quotients decide the result.
TEST_P(ConvolutionTagTest, MatchesReferenceOnDarkImages)
{
    Image source = RandomImage(45, 13, 99);
    for (Pixel& p : source.Pixels())
        p &= 0xFF0F0F0F;
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        Image image = source;
        imaging::Convolve3x3(image, GetParam().tag);
        EXPECT_TRUE(ImagesEqual(ReferenceConvolve(source, GetParam().weights, GetParam().divisor), image))
            << operation_tests::LevelName(level);
    }
}

TEST_P(ConvolutionTagTest, TableEntryIsTheEffect)
{
    const imaging::ConvolutionEffect* effect = imaging::FindConvolutionEffect(GetParam().tag);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(GetParam().tag, effect->tag);
    EXPECT_EQ(GetParam().name, effect->name);
    EXPECT_EQ(GetParam().weights, effect->kernel.weights);
    EXPECT_EQ(GetParam().divisor, effect->kernel.divisor);
    EXPECT_EQ(effect, imaging::FindConvolutionEffect(std::string_view(GetParam().name)));
    EXPECT_EQ(effect, &imaging::ConvolutionEffects()[std::size_t(GetParam().tag - 1)]);
}

TEST_P(ConvolutionTagTest, BorderPixelsNeverChange)
{
    const Image source = RandomImage(23, 17, 5);
    Image image = source;
    imaging::Convolve3x3(image, GetParam().tag);
    for (int x = 0; x < 23; ++x) {
        EXPECT_EQ(source.At(x, 0), image.At(x, 0)) << x;
        EXPECT_EQ(source.At(x, 16), image.At(x, 16)) << x;
    }
    for (int y = 0; y < 17; ++y) {
        EXPECT_EQ(source.At(0, y), image.At(0, y)) << y;
        EXPECT_EQ(source.At(22, y), image.At(22, y)) << y;
    }
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 22; ++x)
            EXPECT_EQ(255u, imaging::Alpha(image.At(x, y))) << x << ", " << y;
}

TEST_P(ConvolutionTagTest, ImagesUnderThreePixelsStayUnchanged)
{
    for (const Size size : {Size{1, 1}, Size{2, 2}, Size{2, 9}, Size{9, 2}, Size{1, 40}, Size{40, 1}}) {
        const Image source = RandomImage(size.width, size.height, 3);
        Image image = source;
        imaging::Convolve3x3(image, GetParam().tag);
        EXPECT_TRUE(ImagesEqual(source, image)) << size.width << " x " << size.height;
    }
}

INSTANTIATE_TEST_SUITE_P(Convolution, ConvolutionTagTest, testing::ValuesIn(testing_support::kConvolutionCases),
                         [](const testing::TestParamInfo<TagCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(Convolution, EveryEffectInTagOrder)
{
    ASSERT_EQ(std::size(testing_support::kConvolutionCases), imaging::ConvolutionEffects().size());
    for (std::size_t i = 0; i < imaging::ConvolutionEffects().size(); ++i)
        EXPECT_EQ(int(i) + 1, imaging::ConvolutionEffects()[i].tag);
    EXPECT_EQ(nullptr, imaging::FindConvolutionEffect("blurry"));
}

TEST(Convolution, UnknownTagThrows)
{
    const int pastTheLast = int(std::size(testing_support::kConvolutionCases)) + 1;
    for (int tag : {0, pastTheLast, -1, 1000}) {
        Image image(5, 5);
        EXPECT_THROW(imaging::Convolve3x3(image, tag), imaging::Error) << tag;
        EXPECT_EQ(nullptr, imaging::FindConvolutionEffect(tag));
    }
}

TEST(Convolution, DivisorOutsideSixteenBitsThrows)
{
    for (int divisor : {0, -1, 65536}) {
        Image image(5, 5);
        EXPECT_THROW(imaging::Convolve3x3(image, Kernel3x3{{0, 0, 0, 0, 1, 0, 0, 0, 0}, divisor}), imaging::Error)
            << divisor;
    }
}

struct UniformCase {
    int tag;
    Pixel colour;
    Pixel inside;  // the inner pixels afterwards; the border keeps the colour
};

TEST(Convolution, UniformColours)
{
    const Pixel colour = MakePixel(200, 90, 13);
    const UniformCase cases[] = {
        {1, colour, colour},                       // 3 * 8 + 8 = 32 over 32
        {2, colour, colour},                       // 16 over 16
        {3, colour, colour},                       // 16 over 16
        {4, colour, colour},                       // 16 - 8 = 8 over 8
        {7, colour, colour},                       // the emboss weights add up to 1
        {8, colour, MakePixel(0, 0, 0)},           // the edge weights add up to 0
        {9, colour, MakePixel(0, 0, 0)},
        {1, MakePixel(200, 90, 13, 40), colour},   // inner alpha becomes 255
        {8, MakePixel(1, 2, 3, 0), MakePixel(0, 0, 0)},
    };
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        for (const UniformCase& c : cases) {
            Image image(21, 6, c.colour);
            imaging::Convolve3x3(image, c.tag);
            Image expected(21, 6, c.colour);
            for (int y = 1; y < 5; ++y)
                for (int x = 1; x < 20; ++x)
                    expected.At(x, y) = c.inside;
            EXPECT_TRUE(ImagesEqual(expected, image)) << "tag " << c.tag << ", " << operation_tests::LevelName(level);
        }
    }
}

// A bright centre on a dark ground, worked out by hand.
TEST(Convolution, WorkedCentre)
{
    struct Case {
        int tag;
        unsigned centre;
    };
    const Case cases[] = {
        {1, 32},   // (3 * 8 * 10 + 8 * 100) / 32 = 1040 / 32 = 32.5
        {2, 32},   // (12 * 10 + 4 * 100) / 16 = 520 / 16 = 32.5
        {3, 10},   // 160 / 16
        {4, 190},  // (16 * 100 - 80) / 8
        {5, 255},  // 500 - 40 = 460, limited
        {6, 255},  // 500 - 40 = 460, limited
        {7, 10},   // 10 + 10 + 10 - 20 = 10
        {8, 0},    // 30 + 20 - 200 - 30 < 0
    };
    for (const Case& c : cases) {
        Image image(3, 3, MakePixel(10, 10, 10));
        image.At(1, 1) = MakePixel(100, 10, 10);
        imaging::Convolve3x3(image, c.tag);
        EXPECT_EQ(c.centre, imaging::Red(image.At(1, 1))) << "tag " << c.tag;
        EXPECT_EQ(10u, imaging::Red(image.At(0, 0))) << "tag " << c.tag;
    }
}

// Kernels of every shape: divisors that are not powers of two, sums beyond 16 bits, odd weights.
TEST(Convolution, AnyKernelMatchesReference)
{
    const Kernel3x3 kernels[] = {
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
        {{-2, 0, 3, 5, 7, -11, 13, 0, 1}, 4},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 32768},
        {{0, 0, 0, 0, 128, 0, 0, 0, 0}, 128},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 45},
        {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 3},
        {{0, 0, 0, 0, 300, 0, 0, 0, 0}, 256},
        {{-200, 0, 0, 0, 201, 0, 0, 0, 0}, 1},
        {{1000, -1000, 7, 0, 0, 0, 0, 0, 0}, 1000},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 65535},
    };
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        for (const Kernel3x3& kernel : kernels) {
            const Image source = RandomImage(19, 11, 7);
            Image image = source;
            imaging::Convolve3x3(image, kernel);
            EXPECT_TRUE(ImagesEqual(ReferenceConvolve(source, kernel.weights, kernel.divisor), image))
                << kernel.divisor << ", " << operation_tests::LevelName(level);
        }
    }
}

}  // namespace
