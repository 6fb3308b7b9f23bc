#include "imaging/operations/brightness_contrast.h"

#include "imaging/error.h"
#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using operation_tests::ForEveryPath;
using operation_tests::PathText;
using operation_tests::RandomImage;
using operation_tests::Size;
using testing_support::ImagesEqual;

const int kAmounts[] = {-255, -254, -128, -1, 0, 1, 2, 127, 128, 254, 255};

Image ReferenceBrightness(const Image& source, int b)
{
    Image result = source;
    // Columns outside, rows inside, as the editor walks them; the order does not change the result.
    for (int x = 0; x < source.Width(); ++x) {
        for (int y = 0; y < source.Height(); ++y) {
            const Pixel p = source.At(x, y);
            const auto add = [b](unsigned v) { return unsigned(std::max(0, std::min(255, int(v) + b))); };
            result.At(x, y) = MakePixel(add(imaging::Red(p)), add(imaging::Green(p)), add(imaging::Blue(p)), 255);
        }
    }
    return result;
}

int ReferenceContrastEntry(int i, int c)
{
    const int t = (std::abs(128 - i) * c) / 256;
    const int value = i <= 126 ? i - t : i + t;
    return std::max(0, std::min(255, value));
}

Image ReferenceContrast(const Image& source, int c)
{
    Image result = source;
    for (Pixel& p : result.Pixels())
        p = MakePixel(unsigned(ReferenceContrastEntry(int(imaging::Red(p)), c)),
                      unsigned(ReferenceContrastEntry(int(imaging::Green(p)), c)),
                      unsigned(ReferenceContrastEntry(int(imaging::Blue(p)), c)), 255);
    return result;
}

// Every channel value in every channel, alpha varied, in a row long enough for the vector paths.
Image AllValues()
{
    Image image(256 + 5, 1);
    for (int i = 0; i < image.Width(); ++i) {
        const unsigned v = unsigned(i % 256);
        image.At(i, 0) = MakePixel(v, (v + 85) % 256, (v + 170) % 256, (v * 7) % 256);
    }
    return image;
}

TEST(Brightness, MatchesReferenceOnEveryPath)
{
    for (int offset : kAmounts) {
        unsigned seed = 1;
        ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
            const Image source = RandomImage(size.width, size.height, seed++);
            Image image = source;
            imaging::AdjustBrightness(image, offset);
            EXPECT_TRUE(ImagesEqual(ReferenceBrightness(source, offset), image))
                << "offset " << offset << ", " << PathText(level, threads, size);
        });
    }
}

TEST(Brightness, EveryValueAtEveryOffset)
{
    const Image source = AllValues();
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        for (int offset = -255; offset <= 255; ++offset) {
            Image image = source;
            imaging::AdjustBrightness(image, offset);
            ASSERT_TRUE(ImagesEqual(ReferenceBrightness(source, offset), image))
                << "offset " << offset << ", " << operation_tests::LevelName(level);
        }
    }
}

TEST(Brightness, ExtremesGiveWhiteAndBlack)
{
    Image white = RandomImage(13, 5, 3);
    imaging::AdjustBrightness(white, 255);
    EXPECT_TRUE(ImagesEqual(Image(13, 5, MakePixel(255, 255, 255)), white));
    Image black = RandomImage(13, 5, 4);
    imaging::AdjustBrightness(black, -255);
    EXPECT_TRUE(ImagesEqual(Image(13, 5, MakePixel(0, 0, 0)), black));
}

TEST(Brightness, ZeroOnlyMakesOpaque)
{
    Image image = RandomImage(13, 5, 6);
    Image expected = image;
    for (Pixel& p : expected.Pixels())
        p |= 0xFF000000;
    imaging::AdjustBrightness(image, 0);
    EXPECT_TRUE(ImagesEqual(expected, image));
}

TEST(Brightness, OffsetOutOfRangeThrows)
{
    for (int offset : {-256, 256, 100000}) {
        Image image(3, 3, MakePixel(1, 2, 3));
        EXPECT_THROW(imaging::AdjustBrightness(image, offset), imaging::Error) << offset;
        EXPECT_TRUE(ImagesEqual(Image(3, 3, MakePixel(1, 2, 3)), image));
    }
}

TEST(Contrast, TableMatchesReferenceForEveryAmount)
{
    for (int c = -255; c <= 255; ++c) {
        const auto table = imaging::ContrastTable(c);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(ReferenceContrastEntry(i, c), int(table[std::size_t(i)])) << "amount " << c << ", value " << i;
    }
}

struct TableEntry {
    int amount;
    int value;
    int result;
};

TEST(Contrast, WorkedTableEntries)
{
    const TableEntry entries[] = {
        {255, 0, 0},     {255, 63, 0},    {255, 64, 1},      {255, 127, 127}, {255, 128, 128},
        {255, 191, 253}, {255, 192, 255}, {255, 255, 255},   {-255, 0, 127},  {-255, 126, 127},
        {-255, 127, 127}, {-255, 128, 128}, {-255, 129, 129}, {-255, 255, 129}, {0, 0, 0},
        {0, 200, 200},   {1, 0, 0},       {-1, 255, 255},    {100, 0, 0},     {100, 28, 0},
        {100, 50, 20},  // 50 - (78 * 100) / 256 = 50 - 30
        {-100, 50, 80}, // 50 - (78 * -100) / 256 = 50 + 30 (truncated toward zero)
        {-100, 200, 172}, // 200 + (72 * -100) / 256 = 200 - 28
    };
    for (const TableEntry& e : entries)
        EXPECT_EQ(e.result, int(imaging::ContrastTable(e.amount)[std::size_t(e.value)]))
            << "amount " << e.amount << ", value " << e.value;
    for (int c = -255; c <= 255; ++c) {
        EXPECT_EQ(127, imaging::ContrastTable(c)[127]) << c;
        EXPECT_EQ(128, imaging::ContrastTable(c)[128]) << c;
    }
}

TEST(Contrast, EveryValueAtEveryAmountOnEveryPath)
{
    const Image source = AllValues();
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        for (int c = -255; c <= 255; ++c) {
            Image image = source;
            imaging::AdjustContrast(image, c);
            ASSERT_TRUE(ImagesEqual(ReferenceContrast(source, c), image))
                << "amount " << c << ", " << operation_tests::LevelName(level);
        }
    }
}

TEST(Contrast, MatchesReferenceOnEveryPath)
{
    for (int c : kAmounts) {
        unsigned seed = 50;
        ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
            const Image source = RandomImage(size.width, size.height, seed++);
            Image image = source;
            imaging::AdjustContrast(image, c);
            EXPECT_TRUE(ImagesEqual(ReferenceContrast(source, c), image))
                << "amount " << c << ", " << PathText(level, threads, size);
        });
    }
}

TEST(Contrast, AmountOutOfRangeThrows)
{
    for (int c : {-256, 256, -100000}) {
        Image image(3, 3, MakePixel(1, 2, 3));
        EXPECT_THROW(imaging::AdjustContrast(image, c), imaging::Error) << c;
        EXPECT_THROW(imaging::ContrastTable(c), imaging::Error) << c;
        EXPECT_TRUE(ImagesEqual(Image(3, 3, MakePixel(1, 2, 3)), image));
    }
}

}  // namespace
