#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ImagesEqual;
using testing_support::PixelText;

// A Photo CD file is far too large for a fixture (ImageMagick writes about 770 KB), so the tests
// build one: zeros up to the Base image at 0x30000, the orientation byte at 72, then the Base
// image as 256 pairs of rows: 768 luma bytes of each row, then 384 bytes each of C1 and C2.
constexpr std::size_t kBase = 0x30000;
constexpr std::size_t kPair = 768 * 2 + 384 * 2;
constexpr std::size_t kFileSize = kBase + kPair * 256;

unsigned Luma(int x, int y) { return unsigned(x + 3 * y) % 256; }
unsigned Chroma1(int bx, int pair) { return unsigned(bx + pair) % 256; }
unsigned Chroma2(int bx, int pair) { return unsigned(2 * bx + 5 * pair) % 256; }

struct Block {
    int x, y;  // top-left pixel of a 2 x 2 block
    unsigned y00, y10, y01, y11, c1, c2;
};

// Blocks whose colours were worked out by hand from the conversion.
const Block kBlocks[] = {
    {0, 0, 100, 0, 255, 50, 156, 137},
    {2, 0, 0, 0, 0, 0, 0, 0},
    {4, 0, 255, 255, 255, 255, 255, 255},
    {766, 510, 50, 50, 120, 120, 200, 100},
};

Bytes PcdFile(std::uint8_t orientation)
{
    Bytes file(kFileSize, 0);
    file[72] = orientation;
    for (int pair = 0; pair < 256; ++pair) {
        std::uint8_t* p = file.data() + kBase + std::size_t(pair) * kPair;
        for (int x = 0; x < 768; ++x) {
            p[x] = std::uint8_t(Luma(x, 2 * pair));
            p[768 + x] = std::uint8_t(Luma(x, 2 * pair + 1));
        }
        for (int bx = 0; bx < 384; ++bx) {
            p[1536 + bx] = std::uint8_t(Chroma1(bx, pair));
            p[1920 + bx] = std::uint8_t(Chroma2(bx, pair));
        }
    }
    for (const Block& b : kBlocks) {
        std::uint8_t* p = file.data() + kBase + std::size_t(b.y / 2) * kPair;
        p[b.x] = std::uint8_t(b.y00);
        p[b.x + 1] = std::uint8_t(b.y10);
        p[768 + b.x] = std::uint8_t(b.y01);
        p[768 + b.x + 1] = std::uint8_t(b.y11);
        p[1536 + b.x / 2] = std::uint8_t(b.c1);
        p[1920 + b.x / 2] = std::uint8_t(b.c2);
    }
    return file;
}

// The conversion, written out again for the whole picture.
unsigned Clamped(double v) { return unsigned(std::lround(std::clamp(v, 0.0, 255.0))); }

Pixel Expected(unsigned y, unsigned c1, unsigned c2)
{
    double l = 1.3584 * y, a = 2.2179 * (double(c1) - 156), b = 1.8215 * (double(c2) - 137);
    return MakePixel(Clamped(l + b), Clamped(l - 0.194 * a - 0.509 * b), Clamped(l + a));
}

Image ExpectedLandscape(const Bytes& file)
{
    Image image(768, 512);
    for (int y = 0; y < 512; ++y) {
        const std::uint8_t* p = file.data() + kBase + std::size_t(y / 2) * kPair;
        for (int x = 0; x < 768; ++x)
            image.At(x, y) = Expected(p[(y % 2) * 768 + x], p[1536 + x / 2], p[1920 + x / 2]);
    }
    return image;
}

TEST(Pcd, ConvertsTheBaseImageFromPhotoYcc)
{
    Bytes file = PcdFile(8);
    Image image = imaging::ReadPcd(file);
    ASSERT_EQ(768, image.Width());
    ASSERT_EQ(512, image.Height());
    // Grey at the neutral chroma; clamped extremes; and rounding to the nearest value.
    EXPECT_EQ(PixelText(MakePixel(136, 136, 136)), PixelText(image.At(0, 0)));
    EXPECT_EQ(PixelText(MakePixel(0, 0, 0)), PixelText(image.At(1, 0)));
    EXPECT_EQ(PixelText(MakePixel(255, 255, 255)), PixelText(image.At(0, 1)));
    EXPECT_EQ(PixelText(MakePixel(68, 68, 68)), PixelText(image.At(1, 1)));
    EXPECT_EQ(PixelText(MakePixel(0, 194, 0)), PixelText(image.At(3, 1)));
    EXPECT_EQ(PixelText(MakePixel(255, 194, 255)), PixelText(image.At(5, 0)));
    EXPECT_EQ(PixelText(MakePixel(1, 83, 166)), PixelText(image.At(767, 510)));
    EXPECT_EQ(PixelText(MakePixel(96, 178, 255)), PixelText(image.At(766, 511)));
    EXPECT_TRUE(ImagesEqual(ExpectedLandscape(file), image));
}

TEST(Pcd, TakesOnlyTheLowSixBitsOfTheOrientationByte)
{
    Bytes file = PcdFile(0xC8);
    EXPECT_TRUE(ImagesEqual(ExpectedLandscape(file), imaging::ReadPcd(file)));
}

TEST(Pcd, IgnoresWhatFollowsTheBaseImage)
{
    Bytes file = PcdFile(8);
    file.resize(file.size() + 5000, 0xAB);
    EXPECT_TRUE(ImagesEqual(ExpectedLandscape(file), imaging::ReadPcd(file)));
}

class PcdPortraitTest : public ::testing::TestWithParam<int> {};

TEST_P(PcdPortraitTest, TurnsAPortraitPictureAQuarterTurnClockwise)
{
    Bytes file = PcdFile(std::uint8_t(GetParam()));
    Image landscape = ExpectedLandscape(file);
    Image portrait = imaging::ReadPcd(file);
    ASSERT_EQ(512, portrait.Width());
    ASSERT_EQ(768, portrait.Height());
    // The stored bottom-left corner comes to the top left, the stored top-left to the top right.
    EXPECT_EQ(PixelText(landscape.At(0, 511)), PixelText(portrait.At(0, 0)));
    EXPECT_EQ(PixelText(landscape.At(0, 0)), PixelText(portrait.At(511, 0)));
    EXPECT_EQ(PixelText(landscape.At(767, 511)), PixelText(portrait.At(0, 767)));
    Image turned(512, 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 512; ++x)
            turned.At(x, y) = landscape.At(y, 511 - x);
    EXPECT_TRUE(ImagesEqual(turned, portrait));
}

// ImageMagick writes 0 at offset 72; 9 and 0x4B are other values whose low six bits are not 8.
INSTANTIATE_TEST_SUITE_P(Pcd, PcdPortraitTest, ::testing::Values(0, 9, 0x4B));

TEST(Pcd, FailsWhenTheFileCannotHoldTheBaseImage)
{
    const Bytes whole = PcdFile(8);
    for (std::size_t size : {std::size_t(0), std::size_t(100), kBase, kFileSize - 1}) {
        Bytes file(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        try {
            imaging::ReadPcd(file);
            ADD_FAILURE() << "no error for " << size << " bytes";
        } catch (const imaging::Error& e) {
            EXPECT_STREQ("PCD: Invalid file", e.what()) << size;
        }
    }
}

}  // namespace
