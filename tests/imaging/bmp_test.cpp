/*
 * Tests the bitmap codec in both directions. Writing is checked by a round trip and by the exact
 * header fields and bottom-up pixel bytes. Reading is checked against fixture files compared with
 * their PNM sources, against hand-built variants from MakeBmp, and against damaged or unsupported
 * files that must fail with a given text. BmpLayout holds every field MakeBmp writes. Valid8Bit
 * and Rle8Base give readable bases, which the damage cases alter through With, Truncated and
 * Patched32.
 */
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ImageFromRows;
using testing_support::ImagesEqual;
using testing_support::Patch32;
using testing_support::Put16;
using testing_support::Put32;

// Every damage case expects this text except the oversized ones.
const std::string kInvalid = "Bitmap image is not valid";

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("bmp", name); }

// A plain-text PNM (P3 colour or P2 grey) from the fixture folder, as an opaque image.
Image ReadPnm(const std::string& name) { return testing_support::ReadPnmFixture("bmp", name); }

// Reads header fields little-endian: the bytes 36 00 00 00 give 54.
std::uint32_t U32At(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16At(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }

// A bitmap file built field by field, for the variants and damage the converter does not make.
struct BmpLayout {
    // 12 selects the core header, with 16-bit sizes and 3-byte palette entries; any other value is
    // the 40-byte layout cut or padded to that size.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    // A negative value means the rows are stored top-down.
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 4> masks{};  // inside headers of 52 bytes and more
    std::vector<std::uint32_t> afterHeader;  // e.g. the masks after a 40-byte header
    std::vector<Pixel> palette;              // written as B, G, R (, 0)
    Bytes pixels;
    std::optional<std::uint32_t> offBits;    // default: right after the colour table
    std::uint32_t fileSize = 0;              // the file header's size field; 0: the real size
};

// Builds the info header first, then any extra words and the colour table. Next it puts the
// 14-byte file header in front with the pixel offset, fills any gap up to that offset, and appends
// the pixels. The size field at byte 2 is patched last, once the length is known.
Bytes MakeBmp(const BmpLayout& s)
{
    Bytes info;
    if (s.headerSize == 12) {
        Put32(info, 12);
        // The core header holds width and height in 16 bits, so larger values are cut.
        Put16(info, std::uint16_t(s.width));
        Put16(info, std::uint16_t(s.height));
        Put16(info, 1);
        Put16(info, s.bits);
    } else {
        Put32(info, s.headerSize);
        Put32(info, std::uint32_t(s.width));
        Put32(info, std::uint32_t(s.height));
        Put16(info, 1);
        Put16(info, s.bits);
        Put32(info, s.compression);
        Put32(info, 0);     // image size
        Put32(info, 2835);  // resolution
        Put32(info, 2835);
        Put32(info, s.colorsUsed);
        Put32(info, 0);
        // The masks go to header bytes 40 to 55, and only the resize below decides how many
        // survive: 52 keeps three, 56 keeps all four, and 40 keeps none.
        for (std::uint32_t m : s.masks)
            Put32(info, m);
        info.resize(s.headerSize, 0);  // cut short (OS/2 2.x) or padded with zeros (V4, V5)
    }
    for (std::uint32_t word : s.afterHeader)
        Put32(info, word);
    for (Pixel p : s.palette) {
        info.push_back(std::uint8_t(imaging::Blue(p)));
        info.push_back(std::uint8_t(imaging::Green(p)));
        info.push_back(std::uint8_t(imaging::Red(p)));
        if (s.headerSize != 12)
            info.push_back(0);
    }
    // By default the offset is 14 bytes of file header plus everything written so far, for example
    // 14 + 40 + 2 × 4 = 62 for Valid8Bit.
    const std::uint32_t offBits = s.offBits ? *s.offBits : std::uint32_t(14 + info.size());
    Bytes file = {'B', 'M'};
    // This is a placeholder for the size, patched below; the next four bytes are the reserved
    // field.
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, offBits);
    file.insert(file.end(), info.begin(), info.end());
    // An offset past the colour table leaves a gap filled with 0xEE; an offset inside the header
    // is written as given and makes no gap.
    if (file.size() < offBits)
        file.resize(offBits, 0xEE);  // a gap before the pixels, which must be skipped
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    Patch32(file, 2, s.fileSize ? s.fileSize : std::uint32_t(file.size()));
    return file;
}

std::string ReadError(const Bytes& file) { return testing_support::ReadError(imaging::ReadBmp, file); }

// ---------------------------------------------------------------------------------------------
// Writing

Image VariedAlphaPattern(int width, int height)
{
    // Keeps the pattern's colour but varies alpha per pixel, held in the Pixel's top byte: at x =
    // 1, y = 1, alpha is (37 + 91) & 0xFF = 128.
    Image image = testing_support::PatternImage(width, height, 7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = (image.At(x, y) & 0x00FFFFFFu) | (Pixel((x * 37 + y * 91) & 0xFF) << 24);
    return image;
}

TEST(BmpWrite, RoundTripKeepsEveryChannel)
{
    // Covers a single pixel, an odd width and a tall narrow image.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{3, 40}}) {
        const Image image = VariedAlphaPattern(w, h);
        EXPECT_TRUE(ImagesEqual(image, imaging::ReadBmp(imaging::WriteBmp(image)))) << w << " x " << h;
    }
}

TEST(BmpWrite, HeaderAndBottomUpRows)
{
    const Image image = ImageFromRows({
        {0x11223344, 0x55667788, 0x99AABBCC},
        {0x00010203, 0xFF040506, 0x80070809},
    });
    const Bytes file = imaging::WriteBmp(image);
    // 54 header bytes plus 3 × 2 pixels of 4 bytes each; 32-bit rows are already whole words, so
    // there is no padding.
    ASSERT_EQ(file.size(), 54u + 3 * 2 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), file.size());  // file size
    EXPECT_EQ(U32At(file, 6), 0u);           // reserved
    EXPECT_EQ(U32At(file, 10), 54u);         // pixel offset
    EXPECT_EQ(U32At(file, 14), 40u);         // header size
    EXPECT_EQ(U32At(file, 18), 3u);          // width
    EXPECT_EQ(U32At(file, 22), 2u);          // height, positive: bottom-up
    EXPECT_EQ(U16At(file, 26), 1u);          // planes
    EXPECT_EQ(U16At(file, 28), 32u);         // bits per pixel
    EXPECT_EQ(U32At(file, 30), 0u);          // BI_RGB
    EXPECT_EQ(U32At(file, 34), 24u);         // image size
    EXPECT_EQ(U32At(file, 38), 2835u);       // resolution
    EXPECT_EQ(U32At(file, 42), 2835u);
    EXPECT_EQ(U32At(file, 46), 0u);          // colours used
    EXPECT_EQ(U32At(file, 50), 0u);
    // The bottom row comes first, each pixel as blue, green, red, alpha.
    const Bytes pixels(file.begin() + 54, file.end());
    // 0x00010203 from the bottom row is written as 03 02 01 00, so the top byte is stored as
    // alpha, even when it is 0.
    const Bytes expected = {
        0x03, 0x02, 0x01, 0x00, 0x06, 0x05, 0x04, 0xFF, 0x09, 0x08, 0x07, 0x80,
        0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99,
    };
    EXPECT_EQ(pixels, expected);
}

TEST(BmpWrite, EmptyImageFails)
{
    // An image with no pixels cannot be written.
    EXPECT_THROW(imaging::WriteBmp(Image()), imaging::Error);
}

// ---------------------------------------------------------------------------------------------
// Files made by ImageMagick (tests/data/bmp/make_fixtures.sh), compared with their sources.

struct FixtureCase {
    const char* file;
    const char* source;
    const char* alpha;  // grey PNM holding the expected alpha, or nullptr for opaque
    std::uint32_t headerSize;
    unsigned bits;
    std::uint32_t compression;  // not stored in the 12-byte header
};

class BmpFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BmpFixtureTest, DecodesLikeItsSource)
{
    const FixtureCase& c = GetParam();
    const Bytes file = ReadFixture(c.file);
    ASSERT_GT(file.size(), 30u);
    // The fixture is the variant this case is about.
    ASSERT_EQ(U32At(file, 14), c.headerSize);
    // In the 12-byte header the bit count sits at byte 24 (14 + 4 + 2 + 2 + 2); in larger headers
    // it sits at 28, with compression at 30.
    if (c.headerSize == 12) {
        EXPECT_EQ(U16At(file, 24), c.bits);
    } else {
        EXPECT_EQ(U16At(file, 28), c.bits);
        EXPECT_EQ(U32At(file, 30), c.compression);
    }

    Image expected = ReadPnm(c.source);
    if (c.alpha) {
        const Image alpha = ReadPnm(c.alpha);
        ASSERT_EQ(alpha.PixelCount(), expected.PixelCount());
        expected = testing_support::WithAlphaOf(expected, alpha);
    }
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadBmp(file)));
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpFixtureTest,
    ::testing::Values(FixtureCase{"rgb24.bmp", "colours.ppm", nullptr, 40, 24, 0},
                      FixtureCase{"core_rgb24.bmp", "colours.ppm", nullptr, 12, 24, 0},
                      FixtureCase{"v5_rgb24.bmp", "colours.ppm", nullptr, 124, 24, 0},
                      FixtureCase{"pal8.bmp", "colours256.ppm", nullptr, 40, 8, 0},
                      FixtureCase{"core_pal8.bmp", "colours256.ppm", nullptr, 12, 8, 0},
                      FixtureCase{"pal4.bmp", "colours16.ppm", nullptr, 40, 4, 0},
                      FixtureCase{"pal1.bmp", "colours2.ppm", nullptr, 40, 1, 0},
                      FixtureCase{"rle8.bmp", "runs.ppm", nullptr, 40, 8, 1},
                      FixtureCase{"rgb555.bmp", "colours555.ppm", nullptr, 124, 16, 3},
                      FixtureCase{"rgb565.bmp", "colours565.ppm", nullptr, 124, 16, 3},
                      // 16 bits keep no alpha, even with an alpha mask.
                      FixtureCase{"argb4444.bmp", "colours444.ppm", nullptr, 124, 16, 3},
                      FixtureCase{"argb32.bmp", "colours.ppm", "alpha.pgm", 124, 32, 3},
                      FixtureCase{"rgba32.bmp", "colours.ppm", "alpha.pgm", 40, 32, 0}),
    [](const auto& info) { return testing_support::FileStem(info.param.file); });

// ---------------------------------------------------------------------------------------------
// Variants built by hand

const Pixel kRed = MakePixel(255, 0, 0);
const Pixel kGreen = MakePixel(0, 255, 0);
const Pixel kBlue = MakePixel(0, 0, 255);
const Pixel kWhite = MakePixel(255, 255, 255);
const Pixel kBlack = MakePixel(0, 0, 0);
const Pixel kGrey = MakePixel(128, 128, 128);

// A case holds a layout built on demand and the image ReadBmp must return, with rows listed top
// first.
struct HandCase {
    const char* name;
    std::function<BmpLayout()> layout;
    Image expected;
};

class BmpHandMadeTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(BmpHandMadeTest, Decodes)
{
    const HandCase& c = GetParam();
    const Bytes file = MakeBmp(c.layout());
    Image image;
    ASSERT_NO_THROW(image = imaging::ReadBmp(file));
    EXPECT_TRUE(ImagesEqual(c.expected, image));
}

// The header-size cases share this layout, so 12, 16, 64 and 40-byte headers must all decode the
// same pixels.
BmpLayout Palette2x2(std::uint32_t headerSize)
{
    // 1 bit, 3 x 2: rows bottom-up, each padded to 4 bytes.
    BmpLayout s;
    s.headerSize = headerSize;
    s.width = 3;
    s.height = 2;
    s.bits = 1;
    s.palette = {kRed, kBlue};
    s.pixels = {0b01000000, 0, 0, 0,   // bottom row: red blue red
                0b10100000, 0, 0, 0};  // top row: blue red blue
    return s;
}

// 16-bit 5-5-5 levels: 31 -> 255, 3 -> 25 (3 x 255 / 31 = 24.7 rounded), 16 -> 132.
std::uint16_t Rgb555(unsigned r, unsigned g, unsigned b) { return std::uint16_t((r << 10) | (g << 5) | b); }

Bytes Words16(std::initializer_list<std::uint16_t> words)
{
    Bytes b;
    for (std::uint16_t w : words)
        Put16(b, w);
    return b;
}

Bytes Words32(std::initializer_list<std::uint32_t> words)
{
    Bytes b;
    for (std::uint32_t w : words)
        Put32(b, w);
    return b;
}

// A valid 4 x 2 bitmap of 8 bits with a 2-entry colour table, the base of most damage below.
BmpLayout Valid8Bit()
{
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bits = 8;
    s.colorsUsed = 2;
    s.palette = {kBlack, kWhite};
    // The bottom row 0 1 0 1 reads black white black white; four 8-bit pixels fill a row, so no
    // padding is needed.
    s.pixels = {0, 1, 0, 1, 1, 0, 1, 0};
    return s;
}

// The same 4 × 2 bitmap with RLE8 compression and the given stream as its pixels; with a two-entry
// table, any index above 1 is out of range.
BmpLayout Rle8Base(Bytes stream)
{
    BmpLayout s = Valid8Bit();
    s.compression = 1;
    s.pixels = std::move(stream);
    return s;
}

// In RleRunsAddingUpPastRowEndAreCut, 3 white and 2 black fill the 4-pixel bottom row with one
// black pixel cut. The next run of 2 white is dropped whole, because only the end-of-line command
// moves on. So the top row holds just the last run's single white.
const HandCase kHandCases[] = {
    {"Core1Bit", [] { return Palette2x2(12); },
     ImageFromRows({{kBlue, kRed, kBlue}, {kRed, kBlue, kRed}})},
    {"Os2Short16ByteHeader", [] { return Palette2x2(16); },
     ImageFromRows({{kBlue, kRed, kBlue}, {kRed, kBlue, kRed}})},
    {"Os2Full64ByteHeader", [] { return Palette2x2(64); },
     ImageFromRows({{kBlue, kRed, kBlue}, {kRed, kBlue, kRed}})},
    {"Info40", [] { return Palette2x2(40); },
     ImageFromRows({{kBlue, kRed, kBlue}, {kRed, kBlue, kRed}})},
    {"TopDown24",
     [] {
         BmpLayout s;
         s.width = 2;
         // The height is negative, so the first stored row is the top one, with bytes B, G, R per
         // pixel.
         s.height = -2;
         s.pixels = {0, 0, 255, 0, 255, 0, 0, 0,    // first stored row is the top one
                     255, 0, 0, 10, 20, 30, 0, 0};  // 6 bytes padded to 8
         return s;
     },
     ImageFromRows({{kRed, kGreen}, {kBlue, MakePixel(30, 20, 10)}})},
    {"Plain16Is555",
     [] {
         BmpLayout s;
         s.width = 3;
         s.height = 1;
         // Without compression 3, 16 bits mean 5-5-5. In the second pixel, green 31 gives 255 and
         // blue 1 gives 1 × 255 / 31 = 8.2, so 8; in the third, blue 30 gives 246.8, so 247.
         s.bits = 16;
         // The top bit is not part of any channel.
         s.pixels = Words16({Rgb555(31, 3, 16), std::uint16_t(0x8000 | Rgb555(0, 31, 1)), Rgb555(1, 0, 30)});
         // Three pixels take 6 bytes, padded to 8.
         s.pixels.resize(8, 0);
         return s;
     },
     ImageFromRows({{MakePixel(255, 25, 132), MakePixel(0, 255, 8), MakePixel(8, 0, 247)}})},
    {"BitFields565After40ByteHeader",
     [] {
         BmpLayout s;
         s.width = 2;
         s.height = 1;
         s.bits = 16;
         s.compression = 3;
         // A 40-byte header holds no masks, so they follow it: red 0xF800, green 0x07E0, blue
         // 0x001F.
         s.afterHeader = {0xF800, 0x07E0, 0x001F};
         // green 6 bits: 63 -> 255, 32 -> 130 (32 x 255 / 63 = 129.5 rounded up)
         s.pixels = Words16({std::uint16_t((31u << 11) | (32u << 5) | 0), std::uint16_t(63u << 5 | 31u)});
         return s;
     },
     ImageFromRows({{MakePixel(255, 130, 0), MakePixel(0, 255, 255)}})},
    {"Masks16In56ByteHeader",
     [] {
         BmpLayout s;
         s.headerSize = 56;
         s.width = 1;
         s.height = 1;
         s.bits = 16;
         s.compression = 3;
         s.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};  // 4-4-4-4: 16 bits never give alpha
         // 0x0F85 gives red F, which is 255, green 8, which is 8 × 255 / 15 = 136, and blue 5,
         // which is 85. The second word pads the row to 4 bytes.
         s.pixels = Words16({0x0F85, 0});
         return s;
     },
     ImageFromRows({{MakePixel(255, 136, 85)}})},
    {"SwappedMasks32In52ByteHeader",
     [] {
         BmpLayout s;
         s.headerSize = 52;
         s.width = 2;
         s.height = 1;
         s.bits = 32;
         s.compression = 3;
         // Red sits in the low byte: 0x40030201 gives red 1, green 2, blue 3, and the top byte
         // 0x40 becomes alpha even though the alpha mask is 0.
         s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
         s.pixels = Words32({0x40030201, 0x00C0B0A0});
         return s;
     },
     ImageFromRows({{MakePixel(1, 2, 3, 0x40), MakePixel(0xA0, 0xB0, 0xC0, 0)}})},
    {"TenBitMasks32KeepFourthByteAsAlpha",
     [] {
         BmpLayout s;
         s.width = 2;
         s.height = 1;
         s.bits = 32;
         s.compression = 3;
         s.afterHeader = {0x3FF00000, 0x000FFC00, 0x000003FF};
         // red 1023, green 512 (-> 128), blue 0; the fourth byte 0x3F doubles as alpha.
         s.pixels = Words32({(1023u << 20) | (512u << 10), (4u << 20) | (1u << 10) | 1023u});
         return s;
     },
     ImageFromRows({{MakePixel(255, 128, 0, 0x3F), MakePixel(1, 0, 255, 0x00)}})},
    {"AlphaBitFields40",
     [] {
         BmpLayout s;
         s.width = 1;
         s.height = 1;
         s.bits = 32;
         // Compression 6 with four masks after a 40-byte header: 0x7F102030 splits into alpha
         // 0x7F, red 0x10, green 0x20 and blue 0x30.
         s.compression = 6;
         s.afterHeader = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
         s.pixels = Words32({0x7F102030});
         return s;
     },
     ImageFromRows({{MakePixel(0x10, 0x20, 0x30, 0x7F)}})},
    {"V4TopDown32",
     [] {
         BmpLayout s;
         s.headerSize = 108;
         s.width = 1;
         s.height = -2;
         s.bits = 32;
         s.compression = 3;
         s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
         // Top-down, so the first word is the top pixel: red with alpha 0x80.
         s.pixels = Words32({0x80FF0000, 0x010000FF});
         return s;
     },
     ImageFromRows({{MakePixel(255, 0, 0, 0x80)}, {MakePixel(0, 0, 255, 1)}})},
    {"V5Rgb32KeepsAlpha",
     [] {
         BmpLayout s;
         s.headerSize = 124;
         s.width = 2;
         s.height = 1;
         s.bits = 32;
         // Compression 0 at 32 bits still keeps the top byte, so 0x00123456 reads with alpha 0
         // rather than opaque.
         s.pixels = Words32({0x00123456, 0xFE0000FF});
         return s;
     },
     ImageFromRows({{MakePixel(0x12, 0x34, 0x56, 0), MakePixel(0, 0, 255, 0xFE)}})},
    {"FourBitsWithShortTableAndGapBeforePixels",
     [] {
         BmpLayout s;
         s.width = 3;
         s.height = 1;
         s.bits = 4;
         s.colorsUsed = 3;
         s.palette = {kRed, kGreen, kBlue};
         // Three entries of 4 bytes, then 10 filler bytes, make the offset 14 + 40 + 12 + 10 = 76.
         s.offBits = 14 + 40 + 3 * 4 + 10;  // ten unrelated bytes before the pixels
         s.fileSize = 12345;                 // a wrong size field is ignored
         // The nibbles 2, 1, 0 give blue, green, red; the fourth nibble and the padding are not
         // used.
         s.pixels = {0x21, 0x00, 0, 0};
         return s;
     },
     ImageFromRows({{kBlue, kGreen, kRed}})},
    {"CoreTableCutShortByPixelOffset",
     [] {
         // An OS/2 1.x file holds only the entries it uses; the pixel offset tells how many.
         BmpLayout s = Palette2x2(12);
         // Eight bits, but only two 3-byte entries: the default offset 14 + 12 + 6 = 32 ends the
         // table after two entries.
         s.bits = 8;
         s.palette = {kGreen, kWhite};
         // Rows of 3 bytes are padded to 4: the bottom row 1 0 1 is white green white, the top row
         // 0 1 0 is green white green.
         s.pixels = {1, 0, 1, 0, 0, 1, 0, 0};
         return s;
     },
     ImageFromRows({{kGreen, kWhite, kGreen}, {kWhite, kGreen, kWhite}})},
    {"Rle8",
     [] {
         BmpLayout s;
         s.width = 5;
         s.height = 4;
         s.bits = 8;
         s.compression = 1;
         s.colorsUsed = 4;
         s.palette = {kBlack, kRed, kGreen, kBlue};
         // The delta skips row 1 from the bottom, so it keeps index 0, as does the end of the top
         // row.
         s.pixels = {
             2, 1, 0, 3, 1, 3, 1, 0,  // bottom row: run of 2 red, absolute 1 3 1 (+1 padding byte)
             0, 0,                    // end of line (the row was already full)
             0, 2, 1, 1,              // delta: right 1, up 1 -> row 2 from the bottom, x 1
             2, 2,                    // two green
             0, 0,                    // end of line
             0, 4, 3, 3, 2, 1,        // absolute run of 4, even: no padding
             0, 1,                    // end of bitmap: the rest stays colour 0
         };
         return s;
     },
     ImageFromRows({
         {kBlue, kBlue, kGreen, kRed, kBlack},
         {kBlack, kGreen, kGreen, kBlack, kBlack},
         {kBlack, kBlack, kBlack, kBlack, kBlack},
         {kRed, kRed, kRed, kBlue, kRed},
     })},
    {"Rle4",
     [] {
         BmpLayout s;
         s.width = 6;
         s.height = 3;
         s.bits = 4;
         s.compression = 2;
         s.colorsUsed = 4;
         s.palette = {kGrey, kRed, kGreen, kBlue};
         // Index 0 is grey, so pixels no command reaches show grey: the sixth pixel of the bottom
         // row and the first four of the top row.
         s.pixels = {
             5, 0x12,                 // bottom row: 1 2 1 2 1 (a run alternates its two nibbles)
             0, 0,                    // end of line
             0, 5, 0x31, 0x23, 0x10, 0,  // absolute 5: 3 1 2 3 1, three bytes padded to four
             1, 0x20,                 // one more: 2 (the high nibble)
             0, 0,
             0, 2, 4, 0,              // delta right 4
             2, 0x33,                 // 3 3
             0, 1,
         };
         return s;
     },
     ImageFromRows({
         {kGrey, kGrey, kGrey, kGrey, kBlue, kBlue},
         {kBlue, kRed, kGreen, kBlue, kRed, kGreen},
         {kRed, kGreen, kRed, kGreen, kRed, kGrey},
     })},
    // Runs that pass the end of their row are cut there, and the stream goes on in the same row.
    {"RleRunPastRowEndIsCut", [] { return Rle8Base({5, 1, 0, 1}); },
     ImageFromRows({{kBlack, kBlack, kBlack, kBlack}, {kWhite, kWhite, kWhite, kWhite}})},
    {"RleRunsAddingUpPastRowEndAreCut", [] { return Rle8Base({3, 1, 2, 0, 2, 1, 0, 0, 1, 1, 0, 1}); },
     ImageFromRows({{kWhite, kBlack, kBlack, kBlack}, {kWhite, kWhite, kWhite, kBlack}})},
    {"RleAbsoluteRunPastRowEndIsCut", [] { return Rle8Base({0, 5, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1}); },
     ImageFromRows({{kWhite, kBlack, kBlack, kBlack}, {kWhite, kBlack, kWhite, kBlack}})},
    {"Rle4RunPastRowEndIsCut",
     [] {
         // A run of 5 with 0x10 alternates 1 and 0, giving white black white black, and the fifth
         // pixel is cut.
         BmpLayout s = Rle8Base({5, 0x10, 0, 1});
         s.bits = 4;
         s.compression = 2;
         return s;
     },
     ImageFromRows({{kBlack, kBlack, kBlack, kBlack}, {kWhite, kBlack, kWhite, kBlack}})},
    {"Rle8RowsWithTheirPaddingAsImageMagickWritesThem",
     [] {
         // ImageMagick encodes each row with the padding of an uncompressed row (5 pixels padded
         // to 8 bytes): every row's runs end three pixels past the row, before the end of line.
         BmpLayout s;
         s.width = 5;
         s.height = 3;
         s.bits = 8;
         s.compression = 1;
         s.colorsUsed = 4;
         s.palette = {kBlack, kRed, kGreen, kBlue};
         s.pixels = {
             5, 1, 3, 0, 0, 0,                    // bottom row: five red, then the padding
             2, 2, 3, 3, 3, 0, 0, 0,              // two green, three blue, padding
             0, 8, 1, 2, 3, 1, 2, 0, 0, 0, 0, 0,  // absolute run of 8 with the padding inside it
             0, 1,
         };
         return s;
     },
     ImageFromRows({
         {kRed, kGreen, kBlue, kRed, kGreen},
         {kGreen, kGreen, kBlue, kBlue, kBlue},
         {kRed, kRed, kRed, kRed, kRed},
     })},
    {"RleWithoutEndOfBitmapAfterLastRow",
     [] {
         BmpLayout s;
         s.width = 2;
         s.height = 1;
         s.bits = 8;
         s.compression = 1;
         s.colorsUsed = 2;
         s.palette = {kBlack, kWhite};
         // A run of 2 white and an end of line fill the only row, and no end-of-bitmap is needed
         // after it. Compare RleStreamEndsBeforeLastRow, where a row is still left.
         s.pixels = {2, 1, 0, 0};
         return s;
     },
     ImageFromRows({{kWhite, kWhite}})},
};

// Each test is named after its case, so the names must stay unique.
INSTANTIATE_TEST_SUITE_P(Bmp, BmpHandMadeTest, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Damaged and unsupported files

struct DamageCase {
    const char* name;
    std::function<Bytes()> file;
    std::string error;  // the whole text, or its start when it ends in "..."
};

class BmpDamagedTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BmpDamagedTest, Fails)
{
    const DamageCase& c = GetParam();
    EXPECT_TRUE(testing_support::ErrorTextMatches(c.error, ReadError(c.file())));
}

Bytes Truncated(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

Bytes Patched32(Bytes b, std::size_t at, std::uint32_t v)
{
    Patch32(b, at, v);
    return b;
}

// Changes a copy of the layout, so each damage case starts from an untouched base.
BmpLayout With(BmpLayout s, const std::function<void(BmpLayout&)>& change)
{
    change(s);
    return s;
}

// TruncatedColourTable cuts 5 bytes into the 8-byte table. TruncatedPixels24 gives 20 of the 24
// bytes that two 12-byte rows need. MasksTruncated leaves 6 of the 12 mask bytes.
// RleDeltaPastRowEnd moves right 5 in a 4-pixel row, so a delta past the row end fails where a run
// is only cut. RleDeltaPastImageTop moves up 2 from the bottom of a 2-row image.
// AbsurdTopDownHeight reports the size of INT32_MIN as 2147483648.
const DamageCase kDamageCases[] = {
    {"Empty", [] { return Bytes{}; }, kInvalid},
    {"WrongSignature", [] { Bytes b = MakeBmp(Valid8Bit()); b[1] = 'A'; return b; }, kInvalid},
    {"TruncatedFileHeader", [] { return Truncated(MakeBmp(Valid8Bit()), 10); }, kInvalid},
    {"TruncatedInfoHeader", [] { return Truncated(MakeBmp(Valid8Bit()), 14 + 30); }, kInvalid},
    {"TruncatedColourTable", [] { return Truncated(MakeBmp(Valid8Bit()), 14 + 40 + 5); }, kInvalid},
    {"TruncatedPixels", [] { Bytes b = MakeBmp(Valid8Bit()); b.pop_back(); return b; }, kInvalid},
    {"TruncatedPixels24", [] { return Truncated(MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 24; s.palette.clear(); s.colorsUsed = 0; s.pixels.assign(20, 0); })), 14 + 40 + 20); }, kInvalid},
    {"OffsetPastEnd", [] { Bytes b = MakeBmp(Valid8Bit()); return Patched32(b, 10, std::uint32_t(b.size() + 1)); }, kInvalid},
    {"OffsetHuge", [] { return Patched32(MakeBmp(Valid8Bit()), 10, 0xFFFFFFF0u); }, kInvalid},
    {"OffsetInsideHeader", [] { return Patched32(MakeBmp(Valid8Bit()), 10, 20); }, kInvalid},
    {"HeaderSizeZero", [] { return Patched32(MakeBmp(Valid8Bit()), 14, 0); }, kInvalid},
    {"HeaderSize41", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.headerSize = 41; })); }, kInvalid},
    {"HeaderSize200", [] { return Patched32(MakeBmp(Valid8Bit()), 14, 200); }, kInvalid},
    {"HeaderSizePastEnd", [] { return Truncated(MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.headerSize = 124; })), 14 + 100); }, kInvalid},
    {"BitCount7", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 7; })); }, kInvalid},
    {"BitCount0", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 0; })); }, kInvalid},
    {"JpegInBmp", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 0; s.compression = 4; })); }, kInvalid},
    {"PngInBmp", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 0; s.compression = 5; })); }, kInvalid},
    {"Compression7", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.compression = 7; })); }, kInvalid},
    {"BitFieldsOn8Bits", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.compression = 3; })); }, kInvalid},
    {"Rle8On24Bits", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 24; s.compression = 1; })); }, kInvalid},
    {"Os2HuffmanCompression", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.headerSize = 64; s.bits = 1; s.compression = 3; })); }, kInvalid},
    {"WidthZero", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.width = 0; })); }, kInvalid},
    {"WidthNegative", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.width = -4; })); }, kInvalid},
    {"HeightZero", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.height = 0; })); }, kInvalid},
    {"PaletteIndexPastTable", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.pixels[5] = 2; })); }, kInvalid},
    {"OneBitIndexPastOneEntryTable", [] { return MakeBmp(With(Palette2x2(40), [](BmpLayout& s) { s.colorsUsed = 1; s.palette.pop_back(); })); }, kInvalid},
    {"NonContiguousMask", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 32; s.compression = 3; s.palette.clear(); s.colorsUsed = 0; s.afterHeader = {0x00FF00FF, 0xFF00, 0}; s.pixels.assign(32, 0); })); }, kInvalid},
    {"Mask16PastSixteenBits", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 16; s.compression = 3; s.palette.clear(); s.colorsUsed = 0; s.afterHeader = {0x1F0000, 0x3E0, 0x1F}; s.pixels.assign(16, 0); })); }, kInvalid},
    {"MasksTruncated", [] { return Truncated(MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.bits = 32; s.compression = 3; s.palette.clear(); s.colorsUsed = 0; s.afterHeader = {0xFF0000, 0xFF00, 0xFF}; s.pixels.clear(); })), 14 + 40 + 6); }, kInvalid},
    {"RleTopDown", [] { return MakeBmp(With(Rle8Base({8, 1, 0, 0, 8, 1, 0, 1}), [](BmpLayout& s) { s.height = -2; })); }, kInvalid},
    {"RleDeltaPastImageTop", [] { return MakeBmp(Rle8Base({0, 2, 0, 2, 1, 1, 0, 1})); }, kInvalid},
    {"RleDeltaPastRowEnd", [] { return MakeBmp(Rle8Base({0, 2, 5, 0, 0, 1})); }, kInvalid},
    {"RleRunAfterLastRow", [] { return MakeBmp(Rle8Base({0, 0, 0, 0, 2, 1, 0, 1})); }, kInvalid},
    {"RleIndexPastTable", [] { return MakeBmp(Rle8Base({2, 9, 0, 1})); }, kInvalid},
    {"RleAbsoluteIndexPastTable", [] { return MakeBmp(Rle8Base({0, 3, 1, 0, 7, 0, 0, 1})); }, kInvalid},
    {"RleStreamCutInsideCommand", [] { return MakeBmp(Rle8Base({0, 4, 1, 0})); }, kInvalid},
    {"RleStreamEndsBeforeLastRow", [] { return MakeBmp(Rle8Base({4, 1, 0, 0})); }, kInvalid},
    {"AbsurdSize", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.width = 100000; s.height = 100000; })); }, "Picture too large: 100000 x 100000..."},
    {"AbsurdWidth", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.width = 0x7FFFFFFF; })); }, "Picture too large..."},
    {"AbsurdTopDownHeight", [] { return MakeBmp(With(Valid8Bit(), [](BmpLayout& s) { s.height = INT32_MIN; })); }, "Picture too large: 4 x 2147483648..."},
    {"AbsurdRle", [] { return MakeBmp(With(Rle8Base({0, 1}), [](BmpLayout& s) { s.width = 60000; s.height = 60000; })); }, "Picture too large..."},
};

INSTANTIATE_TEST_SUITE_P(Bmp, BmpDamagedTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpRead, ValidBaseOfTheDamageTableReads)
{
    // The damaged files above differ from this one by the one fault each case names.
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{kWhite, kBlack, kWhite, kBlack}, {kBlack, kWhite, kBlack, kWhite}}),
                            imaging::ReadBmp(MakeBmp(Valid8Bit()))));
    // Run 4 white, end of line, run 2 black, end of bitmap: the valid base of the RLE damage
    // cases.
    EXPECT_NO_THROW(imaging::ReadBmp(MakeBmp(Rle8Base({4, 1, 0, 0, 2, 0, 0, 1}))));
}

}  // namespace
