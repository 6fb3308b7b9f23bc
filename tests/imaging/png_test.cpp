#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ClearTransparentColours;
using testing_support::ImagesEqual;
using testing_support::PatternImage;

namespace {

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("png", name); }

// A NetPBM PAM source picture: the fixtures' known pixels.
Image ReadPam(const std::string& name) { return testing_support::ReadPamFixture("png", name); }

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t U32BE(const Bytes& b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void PutU32BE(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// A chunk with its length and a correct CRC.
Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes out;
    PutU32BE(out, std::uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BE(out, Crc32(out.data() + 4, data.size() + 4));
    return out;
}

struct ChunkInfo {
    std::string type;
    std::size_t offset;  // of the length field
    std::uint32_t length;
};

std::vector<ChunkInfo> Chunks(const Bytes& png)
{
    std::vector<ChunkInfo> chunks;
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::uint32_t length = U32BE(png, pos);
        chunks.push_back({std::string(png.begin() + long(pos) + 4, png.begin() + long(pos) + 8), pos, length});
        pos += 12 + std::size_t(length);
    }
    return chunks;
}

std::size_t FindChunk(const Bytes& png, const std::string& type)
{
    for (const ChunkInfo& c : Chunks(png))
        if (c.type == type)
            return c.offset;
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG of the given IHDR fields with one IDAT of the given raw (already compressed) bytes.
Bytes HandMadePng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
                  const Bytes& idat)
{
    Bytes png(kSignature, kSignature + 8);
    Bytes ihdr;
    PutU32BE(ihdr, width);
    PutU32BE(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    const Bytes chunks[] = {Chunk("IHDR", ihdr), Chunk("IDAT", idat), Chunk("IEND", {})};
    for (const Bytes& c : chunks)
        png.insert(png.end(), c.begin(), c.end());
    return png;
}

std::string ReadError(const Bytes& file) { return testing_support::ReadError(imaging::ReadPng, file); }

// ----------------------------------------------------------------------------------------------

struct PngFixture {
    const char* file;
    const char* source;  // PAM with the expected pixels
    int colourType;
    int bitDepth;
    bool interlaced;
    bool transparencyChunk;
};

void PrintTo(const PngFixture& f, std::ostream* os) { *os << f.file; }

class PngReadTest : public ::testing::TestWithParam<PngFixture> {};

TEST_P(PngReadTest, DecodesEveryPixelOfTheSource)
{
    const PngFixture& f = GetParam();
    const Bytes file = ReadFixture(f.file);
    ASSERT_GT(file.size(), 33u);
    // The fixture really is the variant it stands for.
    EXPECT_EQ(file[24], f.bitDepth);
    EXPECT_EQ(file[25], f.colourType);
    EXPECT_EQ(file[28], f.interlaced ? 1 : 0);
    bool hasTrns = false;
    for (const ChunkInfo& c : Chunks(file))
        hasTrns = hasTrns || c.type == "tRNS";
    EXPECT_EQ(hasTrns, f.transparencyChunk);

    const Image expected = ReadPam(f.source);
    const Image actual = imaging::ReadPng(file);
    EXPECT_TRUE(ImagesEqual(ClearTransparentColours(expected), ClearTransparentColours(actual)));
    if (!f.transparencyChunk && (f.colourType & 4) == 0) {
        for (Pixel p : actual.Pixels())
            ASSERT_EQ(imaging::Alpha(p), 255u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Png, PngReadTest,
    ::testing::Values(PngFixture{"grey_1.png", "grey1.pam", 0, 1, false, false},
                      PngFixture{"grey_2.png", "grey2.pam", 0, 2, false, false},
                      PngFixture{"grey_4.png", "grey4.pam", 0, 4, false, false},
                      PngFixture{"grey_8.png", "grey8.pam", 0, 8, false, false},
                      PngFixture{"grey_16.png", "grey16.pam", 0, 16, false, false},
                      PngFixture{"grey_8_trns.png", "greykey.pam", 0, 8, false, true},
                      PngFixture{"greyalpha_8.png", "greyalpha8.pam", 4, 8, false, false},
                      PngFixture{"greyalpha_16.png", "greyalpha16.pam", 4, 16, false, false},
                      PngFixture{"palette_1.png", "colours2.pam", 3, 1, false, false},
                      PngFixture{"palette_2.png", "colours4.pam", 3, 2, false, false},
                      PngFixture{"palette_4.png", "colours16.pam", 3, 4, false, false},
                      PngFixture{"palette_8.png", "rgb8.pam", 3, 8, false, false},
                      PngFixture{"palette_8_trns.png", "rgbkey.pam", 3, 8, false, true},
                      PngFixture{"rgb_8.png", "rgb8.pam", 2, 8, false, false},
                      PngFixture{"rgb_16.png", "rgb16.pam", 2, 16, false, false},
                      PngFixture{"rgb_8_trns.png", "rgbkey.pam", 2, 8, false, true},
                      PngFixture{"rgba_8.png", "rgba8.pam", 6, 8, false, false},
                      PngFixture{"rgba_16.png", "rgba16.pam", 6, 16, false, false},
                      PngFixture{"rgba_8_adam7.png", "rgba8.pam", 6, 8, true, false},
                      PngFixture{"rgb_16_adam7.png", "rgb16.pam", 2, 16, true, false},
                      PngFixture{"palette_2_adam7.png", "colours4.pam", 3, 2, true, false},
                      PngFixture{"grey_1_adam7.png", "grey1.pam", 0, 1, true, false}));

TEST(Png, SixteenBitSamplesAreRoundedNotTruncated)
{
    // 0x10FF would become 0x10 if the low byte were dropped; rounded it is 0x11 (4351 x 255 / 65535
    // = 16.93). Grey, 16 bits, one pixel, stored uncompressed in a zlib stream.
    const Bytes idat = {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x00, 0x10, 0xFF, 0x01, 0x22, 0x01, 0x10};
    const Image image = imaging::ReadPng(HandMadePng(1, 1, 16, 0, idat));
    ASSERT_EQ(image.Width(), 1);
    EXPECT_EQ(testing_support::PixelText(image.At(0, 0)), testing_support::PixelText(MakePixel(0x11, 0x11, 0x11)));
}

TEST(Png, WrittenFileIsRgb8NotInterlacedWithOnlyTheThreeCriticalChunks)
{
    Image image = PatternImage(37, 23, 5);
    image.At(3, 4) = MakePixel(10, 20, 30, 0);  // alpha in the image must not give an alpha channel
    const Bytes png = imaging::WritePng(image);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(0, std::memcmp(png.data(), kSignature, 8));

    const std::vector<ChunkInfo> chunks = Chunks(png);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.front().length, 13u);
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
        EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().offset + 12, png.size()) << "nothing may follow IEND";

    EXPECT_EQ(U32BE(png, 16), 37u);
    EXPECT_EQ(U32BE(png, 20), 23u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 2) << "colour type";
    EXPECT_EQ(png[26], 0) << "compression";
    EXPECT_EQ(png[27], 0) << "filter method";
    EXPECT_EQ(png[28], 0) << "interlace";
    for (const ChunkInfo& c : chunks)
        EXPECT_EQ(U32BE(png, c.offset + 8 + c.length), Crc32(png.data() + c.offset + 4, c.length + 4)) << c.type;
}

TEST(Png, WriteReadRoundTripKeepsColoursAndMakesAlphaOpaque)
{
    const int sizes[][2] = {{1, 1}, {7, 1}, {1, 9}, {64, 33}, {300, 5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        Image image = PatternImage(size[0], size[1], unsigned(size[0] * 31 + size[1]));
        Image expected = image;
        // Give the original varied alpha; the written colours must be the raw red, green and blue.
        for (std::size_t i = 0; i < image.PixelCount(); ++i)
            image.Pixels()[i] = (image.Pixels()[i] & 0x00FFFFFFu) | (Pixel(i * 37 % 256) << 24);
        EXPECT_TRUE(ImagesEqual(expected, imaging::ReadPng(imaging::WritePng(image))));
    }
}

TEST(Png, RejectsDamagedChunks)
{
    const Bytes good = ReadFixture("rgb_8.png");
    ASSERT_NO_THROW(imaging::ReadPng(good));
    struct Case {
        const char* what;
        const char* chunk;
        std::size_t offsetInChunk;  // from the chunk's length field; 0: the chunk's CRC
        bool crcNamed;              // false where the damage shows before the CRC is checked
    };
    const Case cases[] = {
        {"a byte of the pixel data", "IDAT", 8 + 5, false},
        {"the CRC of the pixel data", "IDAT", 0, true},
        {"the CRC of the header", "IHDR", 0, true},
        {"the CRC of an ancillary chunk", "gAMA", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        const std::size_t chunk = FindChunk(bad, c.chunk);
        const std::size_t at = c.offsetInChunk ? chunk + c.offsetInChunk : chunk + 8 + U32BE(bad, chunk);
        bad[at] ^= 0x40;
        const std::string error = ReadError(bad);
        EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
        if (c.crcNamed) {
            EXPECT_NE(error.find("CRC"), std::string::npos) << error;
        }
    }
}

TEST(Png, RejectsTruncatedFiles)
{
    const Bytes good = ReadFixture("rgba_8_adam7.png");
    const std::size_t idat = FindChunk(good, "IDAT");
    const std::size_t iend = FindChunk(good, "IEND");
    const std::size_t cuts[] = {0, 5, 8, 20, 33, idat + 8, idat + 40, iend - 1, iend, iend + 8};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string error = ReadError(Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
    }
}

TEST(Png, RejectsDataThatIsNotPng)
{
    const Bytes notPng = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::string error = ReadError(notPng);
    EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
}

TEST(Png, AbsurdDimensionsAreRefusedBeforeAllocating)
{
    const Bytes idat = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    const std::uint32_t sizes[][2] = {{100000, 100000}, {0x7FFFFFFF, 0x7FFFFFFF}, {1u << 28, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const std::string error = ReadError(HandMadePng(size[0], size[1], 8, 2, idat));
        EXPECT_EQ(error.rfind("Picture too large", 0), 0u) << error;
    }
    // A zero size is malformed, and libpng says so.
    const std::string error = ReadError(HandMadePng(0, 5, 8, 2, idat));
    EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
}

TEST(Png, WarningsAreSilent)
{
    // An sRGB chunk of the wrong length is skipped with a warning; the picture still reads, and
    // nothing is printed.
    Bytes file = ReadFixture("rgb_8.png");
    const std::size_t idat = FindChunk(file, "IDAT");
    const Bytes srgb = Chunk("sRGB", {0, 0});
    file.insert(file.begin() + long(idat), srgb.begin(), srgb.end());
    ::testing::internal::CaptureStderr();
    Image image;
    EXPECT_NO_THROW(image = imaging::ReadPng(file));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ImagesEqual(ReadPam("rgb8.pam"), image));
}

}  // namespace
