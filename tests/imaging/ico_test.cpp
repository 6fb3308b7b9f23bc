#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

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
using testing_support::ClearTransparentColours;
using testing_support::ImageFromRows;
using testing_support::ImagesEqual;
using testing_support::Patch32;
using testing_support::Put16;
using testing_support::Put32;

const std::string kInvalid = "Icon image is not valid";

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("ico", name); }

// A plain-text PNM (P3 colour or P2 grey) from the fixture folder, as an opaque image.
Image ReadPnm(const std::string& name) { return testing_support::ReadPnmFixture("ico", name); }

// The colour source with the alpha of a grey source.
Image WithAlpha(const std::string& colours, const std::string& alpha)
{
    return testing_support::WithAlphaOf(ReadPnm(colours), ReadPnm(alpha));
}

// An icon entry's DIB: a 40-byte header whose height counts the picture and its mask, the colour
// table, the colour pixels and the AND mask, rows bottom-up.
struct DibLayout {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::optional<std::int32_t> storedHeight;  // default: twice the height
    std::uint32_t headerSize = 40;
    std::uint16_t bits = 32;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<Pixel> palette;
    Bytes pixels;
    Bytes mask;
};

Bytes MakeDib(const DibLayout& s)
{
    Bytes b;
    Put32(b, s.headerSize);
    Put32(b, std::uint32_t(s.width));
    Put32(b, std::uint32_t(s.storedHeight ? *s.storedHeight : 2 * s.height));
    Put16(b, 1);
    Put16(b, s.bits);
    Put32(b, s.compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, s.colorsUsed);
    Put32(b, 0);
    for (Pixel p : s.palette) {
        b.push_back(std::uint8_t(imaging::Blue(p)));
        b.push_back(std::uint8_t(imaging::Green(p)));
        b.push_back(std::uint8_t(imaging::Red(p)));
        b.push_back(0);
    }
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    b.insert(b.end(), s.mask.begin(), s.mask.end());
    return b;
}

// 32-bit pixels as stored: blue, green, red, alpha.
Bytes Pixels32(std::initializer_list<Pixel> pixels)
{
    Bytes b;
    for (Pixel p : pixels)
        Put32(b, p);
    return b;
}

// One mask row per string, bottom row first, '1' for transparent; each row padded to 4 bytes.
Bytes Mask(std::initializer_list<const char*> rows)
{
    Bytes b;
    for (const char* row : rows) {
        const std::string bits = row;
        const std::size_t stride = ((bits.size() + 31) / 32) * 4;
        const std::size_t start = b.size();
        b.resize(start + stride, 0);
        for (std::size_t x = 0; x < bits.size(); ++x)
            if (bits[x] == '1')
                b[start + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    return b;
}

struct IcoEntry {
    Bytes data;
    std::uint8_t width = 0;  // as the directory says; the DIB's header is what counts
    std::uint8_t height = 0;
};

Bytes MakeIco(const std::vector<IcoEntry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, std::uint16_t(entries.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        b.push_back(e.width);
        b.push_back(e.height);
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, std::uint32_t(e.data.size()));
        Put32(b, offset);
        offset += std::uint32_t(e.data.size());
    }
    for (const IcoEntry& e : entries)
        b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

std::string ReadError(const Bytes& file) { return testing_support::ReadError(imaging::ReadIco, file); }

const Pixel kRed = MakePixel(255, 0, 0);
const Pixel kGreen = MakePixel(0, 255, 0);
const Pixel kBlue = MakePixel(0, 0, 255);
const Pixel kWhite = MakePixel(255, 255, 255);
const Pixel kBlack = MakePixel(0, 0, 0);

// A 2 x 2 entry of the given bits per pixel, every pixel colour index 1 (or the given colour
// for 24 and 32 bits), fully opaque.
Bytes SolidEntry(int side, std::uint16_t bits, Pixel colour)
{
    DibLayout s;
    s.width = side;
    s.height = side;
    s.bits = bits;
    const std::size_t stride = ((std::size_t(side) * bits + 31) / 32) * 4;
    if (bits <= 8) {
        s.colorsUsed = 2;
        s.palette = {kBlack, colour};
        for (int y = 0; y < side; ++y) {
            Bytes row(stride, 0);
            for (int x = 0; x < side; ++x)
                row[std::size_t(x) * bits / 8] |= std::uint8_t(1u << (8 - bits - (x * bits) % 8));
            s.pixels.insert(s.pixels.end(), row.begin(), row.end());
        }
    } else {
        for (int y = 0; y < side; ++y) {
            Bytes row(stride, 0);
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < bits / 8; ++c)
                    row[std::size_t(x) * bits / 8 + std::size_t(c)] = std::uint8_t((colour | 0xFF000000u) >> (8 * c));
            s.pixels.insert(s.pixels.end(), row.begin(), row.end());
        }
    }
    s.mask.assign(std::size_t(side) * ((std::size_t(side) + 31) / 32) * 4, 0);
    return MakeDib(s);
}

// ---------------------------------------------------------------------------------------------
// Icons made by ImageMagick (tests/data/ico/make_fixtures.sh)

TEST(IcoRead, TakesTheLargestOfSeveralSizes)
{
    // Entries of 16, 24 and 32 pixels a side, all 32 bits: the 32 x 32 one, with its alpha.
    const Image image = imaging::ReadIco(ReadFixture("multi.ico"));
    EXPECT_TRUE(ImagesEqual(ClearTransparentColours(WithAlpha("icon.ppm", "icon_alpha.pgm")), ClearTransparentColours(image)));
}

TEST(IcoRead, TakesTheLargerEightBitEntryWithItsMask)
{
    // A 16 x 16 entry of 32 bits and a 32 x 32 entry of 8 bits: more pixels beat more colours,
    // and the mask makes the transparent pixels alpha 0.
    const Image image = imaging::ReadIco(ReadFixture("palette.ico"));
    EXPECT_TRUE(ImagesEqual(ClearTransparentColours(WithAlpha("palette.ppm", "palette_alpha.pgm")), ClearTransparentColours(image)));
}

TEST(IcoRead, EmbeddedPngEntry)
{
    const Image image = imaging::ReadIco(ReadFixture("png_entry.ico"));
    EXPECT_TRUE(ImagesEqual(WithAlpha("entry.ppm", "entry_alpha.pgm"), image));
}

TEST(IcoRead, PngEntryWinsWhenLargest)
{
    Bytes png = ReadFixture("entry.png");
    const Bytes file = MakeIco({{SolidEntry(2, 32, kRed), 2, 2}, {png, 5, 3}, {SolidEntry(3, 8, kBlue), 3, 3}});
    EXPECT_TRUE(ImagesEqual(WithAlpha("entry.ppm", "entry_alpha.pgm"), imaging::ReadIco(file)));
}

// ---------------------------------------------------------------------------------------------
// Icons built by hand

TEST(IcoRead, FourBitEntryTakesTransparencyFromItsMask)
{
    DibLayout s;
    s.width = 5;
    s.height = 2;
    s.bits = 4;
    s.palette.assign(16, kBlack);
    s.palette[1] = kRed;
    s.palette[2] = kGreen;
    s.palette[15] = kWhite;
    s.pixels = {0x12, 0xF1, 0x20, 0x00,   // bottom row: 1 2 15 1 2
                0xFF, 0x21, 0x10, 0x00};  // top row: 15 15 2 1 1
    s.mask = Mask({"10001", "01000"});
    const Image expected = ImageFromRows({
        {kWhite, kWhite & 0x00FFFFFFu, kGreen, kRed, kRed},
        {kRed & 0x00FFFFFFu, kGreen, kWhite, kRed, kGreen & 0x00FFFFFFu},
    });
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadIco(MakeIco({{MakeDib(s), 5, 2}}))));
}

TEST(IcoRead, OneBitEntry)
{
    DibLayout s;
    s.width = 3;
    s.height = 1;
    s.bits = 1;
    s.palette = {kBlue, kWhite};
    s.pixels = {0b10100000, 0, 0, 0};
    s.mask = Mask({"001"});
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{kWhite, kBlue, kWhite & 0x00FFFFFFu}}),
                            imaging::ReadIco(MakeIco({{MakeDib(s), 3, 1}}))));
}

TEST(IcoRead, ThirtyTwoBitEntryUsesItsAlphaNotItsMask)
{
    DibLayout s;
    s.pixels = Pixels32({0x80102030, 0x00405060, 0xFF708090, 0x10A0B0C0});
    s.mask = Mask({"11", "11"});
    const Image expected = ImageFromRows({{0xFF708090, 0x10A0B0C0}, {0x80102030, 0x00405060}});
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadIco(MakeIco({{MakeDib(s), 2, 2}}))));
}

TEST(IcoRead, ThirtyTwoBitEntryWithoutAlphaUsesItsMask)
{
    DibLayout s;
    s.pixels = Pixels32({0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0});
    s.mask = Mask({"01", "00"});
    const Image expected = ImageFromRows({{0xFF708090, 0xFFA0B0C0}, {0xFF102030, 0x00405060}});
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadIco(MakeIco({{MakeDib(s), 2, 2}}))));
}

struct ChoiceCase {
    const char* name;
    std::vector<IcoEntry> entries;
    Image expected;
};

class IcoChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IcoChoiceTest, PicksEntry)
{
    EXPECT_TRUE(ImagesEqual(GetParam().expected, imaging::ReadIco(MakeIco(GetParam().entries))));
}

Image Solid(int side, Pixel colour) { return Image(side, side, colour); }

INSTANTIATE_TEST_SUITE_P(
    Ico, IcoChoiceTest,
    ::testing::Values(
        ChoiceCase{"MostBitsAmongEqualSizes",
                   {{SolidEntry(2, 4, kRed), 2, 2}, {SolidEntry(2, 24, kGreen), 2, 2}, {SolidEntry(2, 8, kBlue), 2, 2}},
                   Solid(2, kGreen)},
        ChoiceCase{"FirstOfEquals",
                   {{SolidEntry(2, 8, kRed), 2, 2}, {SolidEntry(2, 8, kGreen), 2, 2}},
                   Solid(2, kRed)},
        ChoiceCase{"MostPixelsBeforeMostBits",
                   {{SolidEntry(2, 32, kRed), 2, 2}, {SolidEntry(3, 1, kWhite), 3, 3}, {SolidEntry(2, 24, kBlue), 2, 2}},
                   Solid(3, kWhite)},
        ChoiceCase{"LargestFirst",
                   {{SolidEntry(4, 4, kBlue), 4, 4}, {SolidEntry(3, 32, kRed), 3, 3}},
                   Solid(4, kBlue)},
        // The sizes in the directory may be wrong; the entry's own header gives the real size.
        ChoiceCase{"SizeFromTheEntryNotTheDirectory",
                   {{SolidEntry(2, 8, kRed), 16, 16}, {SolidEntry(3, 8, kGreen), 1, 1}},
                   Solid(3, kGreen)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Damaged files

// A valid icon with one 2 x 2 entry of 8 bits and two colours; the cases below each break it once.
DibLayout ValidDib()
{
    DibLayout s;
    s.bits = 8;
    s.colorsUsed = 2;
    s.palette = {kBlack, kWhite};
    s.pixels = {0, 1, 0, 0, 1, 0, 0, 0};
    s.mask = Mask({"00", "10"});
    return s;
}

Bytes ValidIco() { return MakeIco({{MakeDib(ValidDib()), 2, 2}}); }

Bytes IcoWith(const std::function<void(DibLayout&)>& change)
{
    DibLayout s = ValidDib();
    change(s);
    return MakeIco({{MakeDib(s), 2, 2}});
}

Bytes Changed(const std::function<void(Bytes&)>& change)
{
    Bytes b = ValidIco();
    change(b);
    return b;
}

constexpr std::size_t kEntrySizeAt = 6 + 8;
constexpr std::size_t kEntryOffsetAt = 6 + 12;

struct DamageCase {
    const char* name;
    std::function<Bytes()> file;
    std::string error;  // the whole text, or its start when it ends in "..."
};

class IcoDamagedTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(IcoDamagedTest, Fails)
{
    const DamageCase& c = GetParam();
    EXPECT_TRUE(testing_support::ErrorTextMatches(c.error, ReadError(c.file())));
}

const DamageCase kDamageCases[] = {
    {"Empty", [] { return Bytes{}; }, kInvalid},
    {"HeaderOnly", [] { return Bytes{0, 0, 1, 0}; }, kInvalid},
    {"ReservedNotZero", [] { return Changed([](Bytes& b) { b[0] = 1; }); }, kInvalid},
    {"CursorType", [] { return Changed([](Bytes& b) { b[2] = 2; }); }, kInvalid},
    {"NoEntries", [] { return Changed([](Bytes& b) { b[4] = 0; }); }, kInvalid},
    {"DirectoryPastEnd", [] { return Bytes{0, 0, 1, 0, 3, 0, 2, 2, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 22, 0, 0, 0}; }, kInvalid},
    {"DirectoryLongerThanFile", [] { return Changed([](Bytes& b) { b[4] = 0xFF; b[5] = 0xFF; }); }, kInvalid},
    {"EntryOffsetPastEnd", [] { return Changed([](Bytes& b) { Patch32(b, kEntryOffsetAt, std::uint32_t(b.size() + 1)); }); }, kInvalid},
    {"EntrySizePastEnd", [] { return Changed([](Bytes& b) { Patch32(b, kEntrySizeAt, std::uint32_t(b.size())); }); }, kInvalid},
    {"EntryOffsetAndSizeWrapAround", [] { return Changed([](Bytes& b) { Patch32(b, kEntryOffsetAt, 0xFFFFFFF0u); Patch32(b, kEntrySizeAt, 0x20); }); }, kInvalid},
    {"EntryInsideDirectory", [] { return Changed([](Bytes& b) { Patch32(b, kEntryOffsetAt, 6); }); }, kInvalid},
    {"EntrySizeZero", [] { return Changed([](Bytes& b) { Patch32(b, kEntrySizeAt, 0); }); }, kInvalid},
    {"SecondEntryBroken", [] { Bytes b = MakeIco({{MakeDib(ValidDib()), 2, 2}, {MakeDib(ValidDib()), 2, 2}}); Patch32(b, kEntryOffsetAt + 16, 0x7FFFFFFF); return b; }, kInvalid},
    {"DibHeaderSizeWrong", [] { return IcoWith([](DibLayout& s) { s.headerSize = 7; }); }, kInvalid},
    {"DibHeaderCut", [] { return Changed([](Bytes& b) { Patch32(b, kEntrySizeAt, 20); }); }, kInvalid},
    {"BitCount7", [] { return IcoWith([](DibLayout& s) { s.bits = 7; }); }, kInvalid},
    {"RunLengthEntry", [] { return IcoWith([](DibLayout& s) { s.compression = 1; }); }, kInvalid},
    {"PngCompressionInDib", [] { return IcoWith([](DibLayout& s) { s.compression = 5; }); }, kInvalid},
    {"NegativeHeight", [] { return IcoWith([](DibLayout& s) { s.storedHeight = -4; }); }, kInvalid},
    {"HeightWithoutRoomForMask", [] { return IcoWith([](DibLayout& s) { s.storedHeight = 1; }); }, kInvalid},
    {"WidthZero", [] { return IcoWith([](DibLayout& s) { s.width = 0; }); }, kInvalid},
    {"PixelsCut", [] { return IcoWith([](DibLayout& s) { s.pixels.resize(5); s.mask.clear(); }); }, kInvalid},
    {"MaskCut", [] { return IcoWith([](DibLayout& s) { s.mask.resize(6); }); }, kInvalid},
    {"MaskMissing", [] { return IcoWith([](DibLayout& s) { s.mask.clear(); }); }, kInvalid},
    {"PaletteIndexPastTable", [] { return IcoWith([](DibLayout& s) { s.pixels[4] = 2; }); }, kInvalid},
    {"PaletteCut", [] { return IcoWith([](DibLayout& s) { s.colorsUsed = 200; }); }, kInvalid},
    {"PngEntryCutInsideHeader", [] { Bytes png = ReadFixture("entry.png"); png.resize(20); return MakeIco({{png, 5, 3}}); }, kInvalid},
    {"PngEntryWithoutHeaderChunk", [] { Bytes png = ReadFixture("entry.png"); png[12] = 'X'; return MakeIco({{png, 5, 3}}); }, kInvalid},
    {"AbsurdSize", [] { return IcoWith([](DibLayout& s) { s.width = 100000; s.storedHeight = 200000; }); }, "Picture too large: 100000 x 100000..."},
};

INSTANTIATE_TEST_SUITE_P(Ico, IcoDamagedTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IcoRead, ValidBaseOfTheDamageTableReads)
{
    const Image expected = ImageFromRows({{kWhite & 0x00FFFFFFu, kBlack}, {kBlack, kWhite}});
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadIco(ValidIco())));
}

}  // namespace
