#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ColourSource;
using testing_support::GreySource;
using testing_support::ImagesEqual;
using testing_support::PatternImage;

const char* const kFailure = "Not supported or invalid TGA-File";

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("tga", name); }

class TgaFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TgaFixtureTest, DecodesTheSourcePixelsExactly)
{
    std::string name = GetParam();
    Bytes file = ReadFixture(name);
    ASSERT_FALSE(file.empty());
    Image expected = name.starts_with("grey") ? GreySource() : ColourSource();
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTga(file)));
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaFixtureTest,
    ::testing::Values("truecolour24_bottomleft.tga", "truecolour24_bottomleft_rle.tga", "truecolour24_topleft.tga",
                      "truecolour24_topleft_rle.tga", "truecolour32_bottomleft.tga", "truecolour32_bottomleft_rle.tga",
                      "truecolour32_topleft.tga", "truecolour32_topleft_rle.tga", "palette_bottomleft.tga",
                      "palette_bottomleft_rle.tga", "palette_topleft.tga", "palette_topleft_rle.tga",
                      "grey_bottomleft.tga", "grey_bottomleft_rle.tga", "grey_topleft.tga", "grey_topleft_rle.tga"),
    [](const auto& info) { return testing_support::FileStem(info.param); });

// A hand-made TGA file: header fields, optional identification and colour map, then the data.
struct TgaBuilder {
    std::uint8_t type = 2;
    std::uint8_t bits = 24;
    std::uint8_t descriptor = 0x20;
    std::uint16_t width = 2;
    std::uint16_t height = 2;
    Bytes id;
    bool hasMap = false;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapBits = 0;
    Bytes map;
    Bytes data;

    Bytes Build() const
    {
        Bytes out = {std::uint8_t(id.size()), std::uint8_t(hasMap ? 1 : 0), type,
                     std::uint8_t(mapFirst), std::uint8_t(mapFirst >> 8), std::uint8_t(mapLength), std::uint8_t(mapLength >> 8),
                     mapBits, 0, 0, 0, 0,
                     std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height), std::uint8_t(height >> 8),
                     bits, descriptor};
        out.insert(out.end(), id.begin(), id.end());
        out.insert(out.end(), map.begin(), map.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

Image Rows(std::initializer_list<std::initializer_list<Pixel>> rows) { return testing_support::ImageFromRows(rows); }

const Pixel kA = MakePixel(1, 2, 3);
const Pixel kB = MakePixel(4, 5, 6);
const Pixel kC = MakePixel(7, 8, 9);
const Pixel kD = MakePixel(10, 11, 12);

// The 24-bit pixels A, B, C, D in stored order (blue, green, red).
const Bytes kAbcd = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};

struct OrderCase {
    std::uint8_t descriptor;
    Image expected;
};

TEST(Tga, PlacesStoredRowsAndColumnsByTheDescriptor)
{
    const OrderCase cases[] = {
        {0x20, Rows({{kA, kB}, {kC, kD}})},  // top-down, left to right
        {0x00, Rows({{kC, kD}, {kA, kB}})},  // bottom-up
        {0x30, Rows({{kB, kA}, {kD, kC}})},  // top-down, right to left
        {0x10, Rows({{kD, kC}, {kB, kA}})},  // bottom-up, right to left
    };
    for (const OrderCase& c : cases) {
        TgaBuilder b;
        b.descriptor = c.descriptor;
        b.data = kAbcd;
        EXPECT_TRUE(ImagesEqual(c.expected, imaging::ReadTga(b.Build()))) << int(c.descriptor);
        // The same pixels run-length encoded: one raw packet of 4 crossing the row boundary.
        b.type = 10;
        b.data.insert(b.data.begin(), 0x03);
        EXPECT_TRUE(ImagesEqual(c.expected, imaging::ReadTga(b.Build()))) << "RLE " << int(c.descriptor);
    }
}

TEST(Tga, SkipsTheImageIdentification)
{
    TgaBuilder b;
    b.id = {'h', 'e', 'l', 'l', 'o'};
    b.data = kAbcd;
    EXPECT_TRUE(ImagesEqual(Rows({{kA, kB}, {kC, kD}}), imaging::ReadTga(b.Build())));
}

TEST(Tga, WidensFiveBitValuesByRepeatingTheirTopBits)
{
    // 16- and 15-bit pixels: x RRRRR GGGGG BBBBB, little-endian; the top bit is not alpha.
    for (std::uint8_t bits : {16, 15}) {
        TgaBuilder b;
        b.bits = bits;
        b.width = 3;
        b.height = 1;
        auto word = [](unsigned r, unsigned g, unsigned bl, unsigned top) {
            unsigned v = (top << 15) | (r << 10) | (g << 5) | bl;
            return Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
        };
        for (const Bytes& w : {word(31, 0, 1, 0), word(16, 15, 2, 1), word(0, 31, 30, 0)})
            b.data.insert(b.data.end(), w.begin(), w.end());
        // v -> (v << 3) | (v >> 2): 31 -> 255, 16 -> 132, 15 -> 123, 1 -> 8, 2 -> 16, 30 -> 247.
        EXPECT_TRUE(ImagesEqual(Rows({{MakePixel(255, 0, 8), MakePixel(132, 123, 16), MakePixel(0, 255, 247)}}),
                                imaging::ReadTga(b.Build())))
            << int(bits);
    }
}

TEST(Tga, DropsTheFourthByteOfThirtyTwoBitPixels)
{
    TgaBuilder b;
    b.bits = 32;
    b.width = 2;
    b.height = 1;
    b.data = {3, 2, 1, 0, 6, 5, 4, 0x80};
    EXPECT_TRUE(ImagesEqual(Rows({{kA, kB}}), imaging::ReadTga(b.Build())));
}

TEST(Tga, HonoursTheColourMapStartIndex)
{
    // Entries for pixel values 10, 11 and 12, 24 bits each.
    TgaBuilder b;
    b.type = 1;
    b.bits = 8;
    b.hasMap = true;
    b.mapFirst = 10;
    b.mapLength = 3;
    b.mapBits = 24;
    b.map = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    b.data = {12, 10, 11, 11};
    EXPECT_TRUE(ImagesEqual(Rows({{kC, kA}, {kB, kB}}), imaging::ReadTga(b.Build())));

    // The same picture run-length encoded: raw packet of 2, run packet of 2.
    b.type = 9;
    b.data = {0x01, 12, 10, 0x81, 11};
    EXPECT_TRUE(ImagesEqual(Rows({{kC, kA}, {kB, kB}}), imaging::ReadTga(b.Build())));
}

TEST(Tga, ReadsColourMapsOfSixteenAndThirtyTwoBits)
{
    TgaBuilder b;
    b.type = 1;
    b.bits = 8;
    b.width = 2;
    b.height = 1;
    b.hasMap = true;
    b.mapLength = 2;
    b.mapBits = 16;
    b.map = {0x00, 0x7C, 0x1F, 0x00};  // pure red, pure blue
    b.data = {1, 0};
    EXPECT_TRUE(ImagesEqual(Rows({{MakePixel(0, 0, 255), MakePixel(255, 0, 0)}}), imaging::ReadTga(b.Build())));

    b.mapBits = 32;
    b.map = {3, 2, 1, 0, 6, 5, 4, 0};  // the fourth byte is dropped
    EXPECT_TRUE(ImagesEqual(Rows({{kB, kA}}), imaging::ReadTga(b.Build())));
}

TEST(Tga, SkipsAColourMapThatATrueColourPictureDoesNotUse)
{
    TgaBuilder b;
    b.hasMap = true;
    b.mapLength = 2;
    b.mapBits = 24;
    b.map = Bytes(6, 0xEE);
    b.data = kAbcd;
    EXPECT_TRUE(ImagesEqual(Rows({{kA, kB}, {kC, kD}}), imaging::ReadTga(b.Build())));
}

TEST(Tga, DecodesGreyRunsAcrossRows)
{
    TgaBuilder b;
    b.type = 11;
    b.bits = 8;
    b.width = 3;
    b.height = 2;
    b.descriptor = 0;
    b.data = {0x83, 50, 0x01, 60, 70};  // a run of 4 crosses into the second stored (bottom) row
    const Pixel g50 = MakePixel(50, 50, 50), g60 = MakePixel(60, 60, 60), g70 = MakePixel(70, 70, 70);
    EXPECT_TRUE(ImagesEqual(Rows({{g50, g60, g70}, {g50, g50, g50}}), imaging::ReadTga(b.Build())));
}

struct FailureCase {
    const char* name;
    Bytes file;
};

TgaBuilder Mapped()
{
    TgaBuilder b;
    b.type = 1;
    b.bits = 8;
    b.hasMap = true;
    b.mapFirst = 0;
    b.mapLength = 2;
    b.mapBits = 24;
    b.map = {3, 2, 1, 6, 5, 4};
    b.data = {0, 1, 1, 0};
    return b;
}

Bytes Changed(TgaBuilder b, auto change)
{
    change(b);
    return b.Build();
}

std::vector<FailureCase> FailureCases()
{
    TgaBuilder rgb;
    rgb.data = kAbcd;
    Bytes truncated = rgb.Build();
    truncated.pop_back();
    Bytes idPastTheEnd = rgb.Build();
    idPastTheEnd[0] = 200;  // the identification would run past the pixels and the end
    return {
        {"Type4", Changed(rgb, [](TgaBuilder& b) { b.type = 4; })},
        {"Type0", Changed(rgb, [](TgaBuilder& b) { b.type = 0; })},
        {"Type32", Changed(rgb, [](TgaBuilder& b) { b.type = 32; })},
        {"TruncatedPixels", truncated},
        {"TruncatedHeader", Bytes{0, 0, 2, 0, 0, 0}},
        {"Empty", Bytes{}},
        {"ZeroWidth", Changed(rgb, [](TgaBuilder& b) { b.width = 0; })},
        {"ZeroHeight", Changed(rgb, [](TgaBuilder& b) { b.height = 0; })},
        {"EightBitTrueColour", Changed(rgb, [](TgaBuilder& b) { b.bits = 8; })},
        {"SixteenBitGrey", Changed(rgb, [](TgaBuilder& b) { b.type = 3; b.bits = 16; })},
        {"IdentificationButNoPixels", Changed(rgb, [](TgaBuilder& b) { b.data.clear(); b.id = {1}; })},
        {"IdentificationPastTheEnd", idPastTheEnd},
        {"RleRunPastTheImage", Changed(rgb, [](TgaBuilder& b) { b.type = 10; b.data = {0x84, 1, 2, 3}; })},
        {"RleRawPacketPastTheImage", Changed(rgb, [](TgaBuilder& b) {
             b.type = 10;
             b.data = {0x81, 1, 2, 3, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9};  // 2 + 3 pixels for 4
         })},
        {"RleTruncated", Changed(rgb, [](TgaBuilder& b) { b.type = 10; b.data = {0x82, 1, 2, 3}; })},
        {"MapIndexPastTheMap", Changed(Mapped(), [](TgaBuilder& b) { b.data = {0, 1, 2, 0}; })},
        {"MapIndexBelowTheStart", Changed(Mapped(), [](TgaBuilder& b) { b.mapFirst = 1; })},
        {"RleMapIndexPastTheMap", Changed(Mapped(), [](TgaBuilder& b) { b.type = 9; b.data = {0x83, 7}; })},
        {"MappedWithoutMap", Changed(Mapped(), [](TgaBuilder& b) { b.hasMap = false; b.map.clear(); })},
        {"MappedEmptyMap", Changed(Mapped(), [](TgaBuilder& b) { b.mapLength = 0; b.map.clear(); })},
        {"MapEntrySize8", Changed(Mapped(), [](TgaBuilder& b) { b.mapBits = 8; })},
        {"MapPastTheEnd", Changed(Mapped(), [](TgaBuilder& b) { b.mapLength = 300; b.data.clear(); })},
        {"MappedSixteenBitIndexes", Changed(Mapped(), [](TgaBuilder& b) { b.bits = 16; })},
        // A huge picture with too little data fails before the picture is allocated.
        {"HugeUncompressed", Changed(rgb, [](TgaBuilder& b) { b.width = 16000; b.height = 16000; })},
        {"HugeRle", Changed(rgb, [](TgaBuilder& b) { b.type = 10; b.width = 16000; b.height = 16000; b.data = {0xFF, 1, 2, 3}; })},
    };
}

class TgaFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TgaFailureTest, FailsWithTheTgaText)
{
    EXPECT_EQ(kFailure, testing_support::ReadError(imaging::ReadTga, GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class TgaRoundTripTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TgaRoundTripTest, ReadsBackWhatItWrites)
{
    auto [width, height] = GetParam();
    Image image = PatternImage(width, height, 5);
    Image expected = image;
    image.At(width - 1, height - 1) &= 0x00FFFFFFu;  // alpha is not written: it comes back 255
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTga(imaging::WriteTga(image))));
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaRoundTripTest,
                         ::testing::Values(std::pair{7, 5}, std::pair{1, 1}, std::pair{1, 6}, std::pair{300, 2}));

TEST(Tga, WritesUncompressedTwentyFourBitRowsTopDown)
{
    Image image = PatternImage(7, 5, 2);
    Bytes file = imaging::WriteTga(image);
    ASSERT_EQ(18u + 7u * 5u * 3u, file.size());
    EXPECT_EQ(0, file[0]) << "no identification";
    EXPECT_EQ(0, file[1]) << "no colour map";
    EXPECT_EQ(2, file[2]) << "uncompressed true colour";
    EXPECT_EQ(Bytes(9, 0), Bytes(file.begin() + 3, file.begin() + 12)) << "no map fields, origin 0, 0";
    EXPECT_EQ((Bytes{7, 0, 5, 0}), Bytes(file.begin() + 12, file.begin() + 16));
    EXPECT_EQ(24, file[16]);
    EXPECT_EQ(0x20, file[17]) << "rows top-down, left to right";
    for (int i = 0; i < 7 * 5; ++i) {
        Pixel p = image.Pixels()[std::size_t(i)];
        std::size_t at = 18 + 3 * std::size_t(i);
        ASSERT_EQ((Bytes{std::uint8_t(imaging::Blue(p)), std::uint8_t(imaging::Green(p)), std::uint8_t(imaging::Red(p))}),
                  Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 3)))
            << "pixel " << i;
    }
}

}  // namespace
