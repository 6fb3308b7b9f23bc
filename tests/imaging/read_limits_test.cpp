// Small files that ask a reader for a huge picture or for endless work: each is refused with its
// text, or read, without the reader's memory running away. Memory is held to a limit set in a
// forked child (RLIMIT_AS a little above what the process already holds), so a reader that
// allocated the picture first, or a second copy of it, fails there with "out of memory".
// Also: every raster reader stops at its checkpoints when its read control is cancelled.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"
#include "support/fixtures.h"
#include "support/memory_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using testing_support::InChildWithMemoryLimit;
using testing_support::Put16;
using testing_support::Put32;

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// ---------------------------------------------------------------------------------------------
// Files

void PutBe16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

void Append(Bytes& b, std::initializer_list<unsigned> bytes)
{
    for (unsigned v : bytes)
        b.push_back(std::uint8_t(v));
}

constexpr unsigned kBaseline = 0xC0;
constexpr unsigned kProgressive = 0xC2;
constexpr unsigned kArithmetic = 0xC9;

// A grey JPEG's header: quantisation table, frame (frame marker sof) and Huffman tables of one code
// each: "0" for DC difference category 0, and "0" for the AC symbol acSymbol.
Bytes JpegHeader(unsigned width, unsigned height, unsigned sof, unsigned acSymbol, unsigned quantTable = 0)
{
    Bytes b;
    Append(b, {0xFF, 0xD8});
    Append(b, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    b.insert(b.end(), 64, 1);
    Append(b, {0xFF, sof, 0x00, 0x0B, 8});
    PutBe16(b, height);
    PutBe16(b, width);
    Append(b, {1, 1, 0x11, quantTable});
    for (unsigned table : {0x00u, 0x10u}) {
        Append(b, {0xFF, 0xC4, 0x00, 0x14, table, 1});
        b.insert(b.end(), 15, 0);
        b.push_back(std::uint8_t(table == 0 ? 0 : acSymbol));
    }
    return b;
}

void StartOfScan(Bytes& b, unsigned ss, unsigned se)
{
    Append(b, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, ss, se, 0x00});
}

// 16384 x 16384 pixels, then a scan that ends at once.
Bytes JpegWithEmptyScan()
{
    Bytes b = JpegHeader(16384, 16384, kBaseline, 0x00);
    StartOfScan(b, 0, 63);
    Append(b, {0xFF, 0xD9});
    return b;
}

// An arithmetic-coded 16384 x 16384 picture, which may take very few bytes, with two scans of
// its one component.
Bytes ArithmeticJpegWithTwoScans()
{
    Bytes b = JpegHeader(16384, 16384, kArithmetic, 0x00);
    for (int scan = 0; scan < 2; ++scan) {
        StartOfScan(b, 0, 63);
        Append(b, {0x12, 0x34});
    }
    Append(b, {0xFF, 0xD9});
    return b;
}

// An arithmetic-coded 16384 x 16384 picture of one scan, followed by the marker given.
Bytes ArithmeticJpegFollowedBy(unsigned marker, unsigned quantTable = 0)
{
    Bytes b = JpegHeader(16384, 16384, kArithmetic, 0x00, quantTable);
    StartOfScan(b, 0, 63);
    Append(b, {0x12, 0x34, 0xFF, marker});
    if (marker != 0xD9)
        Append(b, {0x00, 0x02, 0xFF, 0xD9});
    return b;
}

// An arithmetic-coded progressive colour picture, size x size, with its DC scan of three bytes.
Bytes ArithmeticProgressiveColourJpeg(unsigned size)
{
    Bytes b;
    Append(b, {0xFF, 0xD8});
    Append(b, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    b.insert(b.end(), 64, 1);
    Append(b, {0xFF, 0xCA, 0x00, 0x11, 8});
    PutBe16(b, size);
    PutBe16(b, size);
    Append(b, {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    Append(b, {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0});
    Append(b, {0x12, 0x34, 0x56, 0xFF, 0xD9});
    return b;
}

// A small progressive picture (2048 x 1024, 32768 blocks) with its DC scan and then `scans` AC
// scans of four bytes each: two end-of-band runs of 16384 blocks cover the picture every time.
Bytes ProgressiveJpegWithAcScans(int scans)
{
    Bytes b = JpegHeader(2048, 1024, kProgressive, 0xE0);  // EOB14: a run of 2^14 + 14 more bits
    StartOfScan(b, 0, 0);
    b.insert(b.end(), 32768 / 8, 0);  // one "0" bit, difference 0, for every block
    for (int i = 0; i < scans; ++i) {
        StartOfScan(b, 1, 63);
        Append(b, {0x00, 0x00, 0x00, 0x03});  // "0" + 14 zero bits, twice, then two fill bits
    }
    Append(b, {0xFF, 0xD9});
    return b;
}

// A GIF with a two-colour table whose screen and first frame have the sizes given, and one pixel
// of image data.
Bytes GifOfOnePixel(unsigned screenWidth, unsigned screenHeight, unsigned frameWidth, unsigned frameHeight)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, std::uint16_t(screenWidth));
    Put16(b, std::uint16_t(screenHeight));
    Append(b, {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    b.push_back(0x2C);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, std::uint16_t(frameWidth));
    Put16(b, std::uint16_t(frameHeight));
    Append(b, {0, 2, 2, 0x44, 0x01, 0, 0x3B});
    return b;
}

// An 8-bit run-length encoded bitmap of width x height whose stream is `stream`, colour 0 green.
Bytes Rle8Bitmap(std::int32_t width, std::int32_t height, const Bytes& stream)
{
    Bytes b = {'B', 'M'};
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 14 + 40 + 8);
    Put32(b, 40);
    Put32(b, std::uint32_t(width));
    Put32(b, std::uint32_t(height));
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 1);
    Put32(b, std::uint32_t(stream.size()));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2);
    Put32(b, 0);
    Put32(b, 0x0000FF00);
    Put32(b, 0x00FFFFFF);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// An icon whose one entry is a PNG signature and an IHDR chunk of the size given.
Bytes IconWithPngOfSize(std::uint32_t width, std::uint32_t height)
{
    Bytes b;
    Append(b, {0, 0, 1, 0, 1, 0});
    Append(b, {0, 0, 0, 0, 1, 0, 32, 0});
    Put32(b, 8 + 25);
    Put32(b, 22);
    Append(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (std::uint32_t v : {width, height}) {
        PutBe16(b, v >> 16);
        PutBe16(b, v & 0xFFFF);
    }
    Append(b, {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

// The text of the reader's failure, or what check says of the picture it read.
std::function<std::string()> Reading(Image (*read)(imaging::ByteSpan), Bytes file,
                                     std::function<std::string(const Image&)> check = nullptr)
{
    return [read, file = std::move(file), check] {
        const Image image = read(file);
        return check ? check(image) : std::string("(read)");
    };
}

// Whether every pixel of the picture is colour, and the picture has the size given.
std::function<std::string(const Image&)> AllOf(int width, int height, imaging::Pixel colour)
{
    return [=](const Image& image) {
        if (image.Width() != width || image.Height() != height)
            return std::string("(wrong size)");
        for (imaging::Pixel p : image.Pixels())
            if (p != colour)
                return std::string("(wrong pixels)");
        return std::string("(read)");
    };
}

struct LimitCase {
    const char* name;
    std::function<std::function<std::string()>()> work;
    std::uint64_t memory;  // what the reader may allocate
    std::string result;
};

class ReadLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimitTest, KeepsToItsMemory)
{
    const LimitCase& c = GetParam();
    EXPECT_EQ(c.result, InChildWithMemoryLimit(c.memory, c.work()));
}

const LimitCase kLimitCases[] = {
    // A 16384 x 16384 JPEG whose scan is empty is damaged; it is refused before the gigabyte of
    // its picture is made.
    {"EmptyJpegScan", [] { return Reading(imaging::ReadJpeg, JpegWithEmptyScan()); }, 64 * kMiB,
     "JPEG: Corrupt JPEG data: premature end of data segment"},
    // Arithmetic coding may give a huge picture in a few bytes; a progressive one may not make
    // libjpeg hold more than the picture's size in coefficients (here 13000 x 13000 in colour:
    // 1 GB of coefficients beside a 676 MB picture).
    {"ArithmeticProgressiveJpegNeedingMoreMemoryThanItsPicture",
     [] { return Reading(imaging::ReadJpeg, ArithmeticProgressiveColourJpeg(13000)); }, 64 * kMiB,
     "JPEG: The file is too complex to read"},
    // A sequential picture has one scan when its first holds every component: a second is
    // damage, found before the first is decoded.
    {"JpegWithASecondScan", [] { return Reading(imaging::ReadJpeg, ArithmeticJpegWithTwoScans()); }, 64 * kMiB,
     "JPEG: Didn't expect more than one scan"},
    // Damage libjpeg would meet only after decoding the picture is found first.
    {"JpegWithAnUnknownMarkerAfterItsScan", [] { return Reading(imaging::ReadJpeg, ArithmeticJpegFollowedBy(0x8A)); },
     64 * kMiB, "JPEG: Unsupported marker type 0x8a"},
    {"JpegScanWithoutItsQuantisationTable",
     [] { return Reading(imaging::ReadJpeg, ArithmeticJpegFollowedBy(0xD9, 1)); }, 64 * kMiB,
     "JPEG: Quantization table 0x01 was not defined"},
    // 120 passes over every block are more than any encoder writes.
    {"ProgressiveJpegWithEndlessScans", [] { return Reading(imaging::ReadJpeg, ProgressiveJpegWithAcScans(120)); },
     64 * kMiB, "JPEG: The file is too complex to read"},
    {"ProgressiveJpegWithNinetyScansReads",
     [] { return Reading(imaging::ReadJpeg, ProgressiveJpegWithAcScans(90), AllOf(2048, 1024, MakePixel(128, 128, 128))); },
     64 * kMiB, "(read)"},
    {"GifFrameWithoutItsData", [] { return Reading(imaging::ReadGif, GifOfOnePixel(16384, 16384, 16384, 16384)); },
     64 * kMiB, "GIF: The file holds too little image data for its image size"},
    // A screen larger than its frame is a picture of the screen's size: 64 MiB, made once.
    {"GifScreenLargerThanItsFrame",
     [] { return Reading(imaging::ReadGif, GifOfOnePixel(4096, 4096, 1, 1), [](const Image& image) {
              return image.Width() == 4096 && image.At(0, 0) == MakePixel(0, 0, 0) && image.At(1, 0) == 0
                         ? std::string("(read)")
                         : std::string("(wrong picture)");
          }); },
     64 * kMiB + 16 * kMiB, "(read)"},
    // A run-length stream that ends at once leaves every pixel colour 0: the picture is made once,
    // already in that colour.
    {"Rle8StreamThatEndsAtOnce",
     [] { return Reading(imaging::ReadBmp, Rle8Bitmap(4096, 4096, {0, 1}), AllOf(4096, 4096, MakePixel(0, 255, 0))); },
     64 * kMiB + 16 * kMiB, "(read)"},
    {"IconPngSizePastPngLimits", [] { return Reading(imaging::ReadIco, IconWithPngOfSize(0x9B047FFFu, 0xFFFF0000u)); },
     16 * kMiB, "Icon image is not valid"},
};

INSTANTIATE_TEST_SUITE_P(Readers, ReadLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Cancelling

// 40 x 70 pixels of a few colours, so every format's writer and reader handle it.
Image Picture()
{
    Image image(40, 70);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y) = MakePixel(unsigned(x * 6), unsigned(y * 3), (x + y) % 2 ? 255u : 0u);
    return image;
}

// An icon whose one entry is a 32-bit DIB of 4 x 70 pixels without alpha, and its mask.
Bytes Icon()
{
    Bytes dib;
    for (std::uint32_t v : {40u, 4u, 140u})
        Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, 32);
    dib.insert(dib.end(), 24, 0);
    dib.insert(dib.end(), 4 * 70 * 4, 0);
    dib.insert(dib.end(), 4 * 70, 0);
    Bytes b;
    Append(b, {0, 0, 1, 0, 1, 0});
    Append(b, {4, 4, 0, 0, 1, 0, 32, 0});
    Put32(b, std::uint32_t(dib.size()));
    Put32(b, 22);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// 65 rows of one pixel, each row its own run and end of line.
Bytes Rle8Rows()
{
    Bytes stream;
    for (int y = 0; y < 65; ++y)
        Append(stream, {1, 1, 0, 0});
    return Rle8Bitmap(1, 65, stream);
}

struct CancelCase {
    const char* name;
    Image (*read)(imaging::ByteSpan);
    std::function<Bytes()> file;
};

class ReadCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(ReadCancelTest, StopsWhenItsControlIsCancelled)
{
    const CancelCase& c = GetParam();
    const Bytes file = c.file();
    imaging::ReadControl control;
    {
        imaging::ScopedReadControl scope(control);
        ASSERT_NO_THROW(c.read(file)) << "with a control that is not cancelled";
    }
    EXPECT_GT(control.Progress(), 0.0);
    control.Cancel();
    imaging::ScopedReadControl scope(control);
    EXPECT_THROW(c.read(file), imaging::ReadCancelled);
}

const CancelCase kCancelCases[] = {
    {"Bmp", imaging::ReadBmp, [] { return imaging::WriteBmp(Picture()); }},
    {"BmpRle8", imaging::ReadBmp, Rle8Rows},
    {"Png", imaging::ReadPng, [] { return imaging::WritePng(Picture()); }},
    {"Jpeg", imaging::ReadJpeg, [] { return imaging::WriteJpeg(Picture()); }},
    {"ProgressiveJpeg", imaging::ReadJpeg, [] { return ProgressiveJpegWithAcScans(2); }},
    {"Gif", imaging::ReadGif, [] { return imaging::WriteGif(Picture()); }},
    {"Tiff", imaging::ReadTiff, [] { return imaging::WriteTiff(Picture()); }},
    {"Tga", imaging::ReadTga, [] { return imaging::WriteTga(Picture()); }},
    {"Pcx", imaging::ReadPcx, [] { return imaging::WritePcx(Picture()); }},
    {"Ico", imaging::ReadIco, Icon},
};

INSTANTIATE_TEST_SUITE_P(Readers, ReadCancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
