#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ColourSource;
using testing_support::ImageFromRows;
using testing_support::ImagesEqual;
using testing_support::PatternImage;

const char* const kError = "PCX Error";
const char* const kVersion = "Invalid PCX Version (Ver.5 needed)";

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("pcx", name); }

class PcxFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PcxFixtureTest, DecodesTheSourcePixelsExactly)
{
    Bytes file = ReadFixture(GetParam());
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(ImagesEqual(ColourSource(), imaging::ReadPcx(file)));
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxFixtureTest, ::testing::Values("truecolour.pcx", "palette.pcx"),
                         [](const auto& info) { return testing_support::FileStem(info.param); });

// A hand-made PCX file: the 128-byte header, the encoded lines and, for one plane, the palette.
struct PcxBuilder {
    std::uint8_t manufacturer = 10;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bits = 8;
    std::uint16_t xMin = 0, yMin = 0, xMax = 1, yMax = 0;
    std::uint8_t planes = 3;
    std::uint16_t bytesPerLine = 2;
    Bytes data;
    bool palette = false;
    std::uint8_t marker = 12;

    Bytes Build() const
    {
        Bytes out(128, 0);
        out[0] = manufacturer;
        out[1] = version;
        out[2] = encoding;
        out[3] = bits;
        auto put = [&](std::size_t at, std::uint16_t v) {
            out[at] = std::uint8_t(v);
            out[at + 1] = std::uint8_t(v >> 8);
        };
        put(4, xMin);
        put(6, yMin);
        put(8, xMax);
        put(10, yMax);
        out[65] = planes;
        put(66, bytesPerLine);
        put(68, 1);
        out.resize(128 + data.size());
        std::copy(data.begin(), data.end(), out.begin() + 128);
        if (palette) {
            out.push_back(marker);
            for (int i = 0; i < 256; ++i) {
                out.push_back(std::uint8_t(i));
                out.push_back(std::uint8_t(255 - i));
                out.push_back(std::uint8_t(i * 3));
            }
        }
        return out;
    }
};

Pixel PaletteColour(unsigned i) { return MakePixel(i, 255 - i, (i * 3) % 256); }

TEST(Pcx, ReadsTheThreePlanesOfEachLine)
{
    PcxBuilder b;
    b.data = {10, 11, 20, 21, 30, 31};  // red plane, green plane, blue plane; no runs
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{MakePixel(10, 20, 30), MakePixel(11, 21, 31)}}), imaging::ReadPcx(b.Build())));
}

TEST(Pcx, DecodesRunsThatCrossPlanesAndLines)
{
    // 2 x 2 with three planes: one run of 5 covers the red and green planes and the first blue
    // byte; the run of 9 fills the rest of the first line and all of the second.
    PcxBuilder b;
    b.yMax = 1;
    b.data = {0xC5, 7, 0xC9, 9};
    const Pixel first = MakePixel(7, 7, 7), second = MakePixel(7, 7, 9), rest = MakePixel(9, 9, 9);
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{first, second}, {rest, rest}}), imaging::ReadPcx(b.Build())));
}

TEST(Pcx, IgnoresThePaddingBytesOfALine)
{
    // Width 1, bytes per line 2: the second byte of each plane is padding.
    PcxBuilder b;
    b.xMax = 0;
    b.data = {0xC1, 200, 0, 50, 0, 60, 0};  // a run of 1 keeps a value of 0xC0 or more
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{MakePixel(200, 50, 60)}}), imaging::ReadPcx(b.Build())));
}

TEST(Pcx, MeasuresTheSizeFromTheWindow)
{
    // Xmin 5 to Xmax 6, Ymin 3 to Ymax 3: 2 x 1. A run of zero length is skipped.
    PcxBuilder b;
    b.xMin = 5;
    b.xMax = 6;
    b.yMin = 3;
    b.yMax = 3;
    b.data = {0xC0, 99, 1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{MakePixel(1, 3, 5), MakePixel(2, 4, 6)}}), imaging::ReadPcx(b.Build())));
}

TEST(Pcx, ReadsTwoHundredFiftySixColoursThroughTheClosingPalette)
{
    PcxBuilder b;
    b.planes = 1;
    b.xMax = 2;
    b.yMax = 1;
    b.bytesPerLine = 4;
    b.palette = true;
    b.data = {0, 0xC1, 0xFF, 0xC2, 17, 0xC4, 200};  // line 1: 0, 255, 17, pad; line 2: 200 x 3, pad
    EXPECT_TRUE(ImagesEqual(ImageFromRows({{PaletteColour(0), PaletteColour(255), PaletteColour(17)},
                                           {PaletteColour(200), PaletteColour(200), PaletteColour(200)}}),
                            imaging::ReadPcx(b.Build())));
}

struct FailureCase {
    const char* name;
    Bytes file;
    const char* text;
};

Bytes Changed(PcxBuilder b, auto change)
{
    change(b);
    return b.Build();
}

std::vector<FailureCase> FailureCases()
{
    PcxBuilder rgb;
    rgb.data = {10, 11, 20, 21, 30, 31};
    PcxBuilder mapped;
    mapped.planes = 1;
    mapped.data = {1, 2};
    mapped.palette = true;
    Bytes shortHeader = rgb.Build();
    shortHeader.resize(100);
    return {
        {"Version3", Changed(rgb, [](PcxBuilder& b) { b.version = 3; }), kVersion},
        {"Version0", Changed(rgb, [](PcxBuilder& b) { b.version = 0; }), kVersion},
        {"Manufacturer11", Changed(rgb, [](PcxBuilder& b) { b.manufacturer = 11; }), kError},
        {"ShortHeader", shortHeader, kError},
        {"Empty", Bytes{}, kError},
        {"NotEncoded", Changed(rgb, [](PcxBuilder& b) { b.encoding = 0; }), kError},
        {"SixteenColours", Changed(rgb, [](PcxBuilder& b) { b.bits = 1; b.planes = 4; }), kError},
        {"FourPlanes", Changed(rgb, [](PcxBuilder& b) { b.planes = 4; }), kError},
        {"TwoBitPlanes", Changed(rgb, [](PcxBuilder& b) { b.bits = 2; }), kError},
        {"XmaxBelowXmin", Changed(rgb, [](PcxBuilder& b) { b.xMin = 2; b.xMax = 1; }), kError},
        {"YmaxBelowYmin", Changed(rgb, [](PcxBuilder& b) { b.yMin = 2; }), kError},
        {"BytesPerLineBelowWidth", Changed(rgb, [](PcxBuilder& b) { b.bytesPerLine = 1; }), kError},
        {"Truncated", Changed(rgb, [](PcxBuilder& b) { b.data.pop_back(); }), kError},
        {"RunValueMissing", Changed(rgb, [](PcxBuilder& b) { b.data = {10, 11, 20, 21, 30, 0xC1}; }), kError},
        {"NoPaletteMarker", Changed(mapped, [](PcxBuilder& b) { b.marker = 0; }), kError},
        {"NoPalette", Changed(mapped, [](PcxBuilder& b) { b.palette = false; }), kError},
        {"HugeWithLittleData", Changed(rgb, [](PcxBuilder& b) {
             b.xMax = 15999;
             b.yMax = 15999;
             b.bytesPerLine = 16000;
             b.data = {0xFF, 0};
         }), kError},
    };
}

class PcxFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PcxFailureTest, FailsWithItsText)
{
    EXPECT_EQ(GetParam().text, testing_support::ReadError(imaging::ReadPcx, GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase {
    const char* name;
    Image image;
};

std::vector<RoundTripCase> RoundTripCases()
{
    Image flat(130, 2, MakePixel(0xC5, 0xC0, 3));  // runs longer than 63 of values needing a run byte
    Image image = PatternImage(7, 5, 9);
    image.At(3, 2) &= 0x00FFFFFFu;  // alpha is not written
    return {{"Pattern7x5", image}, {"Single", PatternImage(1, 1, 4)}, {"Column", PatternImage(1, 6, 2)},
            {"Flat130x2", flat}, {"Wide", PatternImage(301, 3, 8)}};
}

class PcxRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PcxRoundTripTest, ReadsBackWhatItWrites)
{
    Image expected = GetParam().image;
    for (Pixel& p : expected.Pixels())
        p |= 0xFF000000u;
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadPcx(imaging::WritePcx(GetParam().image))));
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxRoundTripTest, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pcx, WritesAVersionFiveHeaderWithThreePlanesAndBytesPerLineEqualToTheWidth)
{
    Bytes file = imaging::WritePcx(PatternImage(7, 5, 1));
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(10, file[0]);
    EXPECT_EQ(5, file[1]);
    EXPECT_EQ(1, file[2]) << "run-length encoded";
    EXPECT_EQ(8, file[3]) << "bits per pixel";
    EXPECT_EQ((Bytes{0, 0, 0, 0, 6, 0, 4, 0}), Bytes(file.begin() + 4, file.begin() + 12)) << "window";
    EXPECT_EQ(3, file[65]) << "planes";
    EXPECT_EQ((Bytes{7, 0}), Bytes(file.begin() + 66, file.begin() + 68)) << "bytes per line, odd";
    EXPECT_EQ((Bytes{1, 0}), Bytes(file.begin() + 68, file.begin() + 70)) << "palette information";
    EXPECT_EQ(Bytes(58, 0), Bytes(file.begin() + 70, file.begin() + 128)) << "filler";
}

TEST(Pcx, EncodesEachPlaneOfALineAsItsOwnRuns)
{
    // Red 0xC8, 0xC8, 5: a run of 2, then 5 alone. Green 1, 2, 0xC3: the last alone but marked as
    // a run of 1. Blue 1, 1, 1: a run of 3.
    Image image = ImageFromRows({{MakePixel(0xC8, 1, 1), MakePixel(0xC8, 2, 1), MakePixel(5, 0xC3, 1)}});
    Bytes file = imaging::WritePcx(image);
    ASSERT_EQ(128u + 9u, file.size());
    EXPECT_EQ((Bytes{0xC2, 0xC8, 5, 1, 2, 0xC1, 0xC3, 0xC3, 1}), Bytes(file.begin() + 128, file.end()));
}

TEST(Pcx, SplitsLongRunsAtSixtyThree)
{
    Image image(130, 1, MakePixel(9, 9, 9));
    Bytes file = imaging::WritePcx(image);
    Bytes plane = {0xFF, 9, 0xFF, 9, 0xC4, 9};  // 63 + 63 + 4
    Bytes expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), plane.begin(), plane.end());
    EXPECT_EQ(expected, Bytes(file.begin() + 128, file.end()));
}

}  // namespace
