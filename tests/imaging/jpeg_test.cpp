#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;

namespace {

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("jpeg", name); }

struct Segment {
    int marker;          // the second byte: 0xC0 for SOF0 and so on
    std::size_t offset;  // of the 0xFF
    Bytes data;          // after the length field
};

// The marker segments from SOI up to and including the first SOS.
std::vector<Segment> Segments(const Bytes& jpeg)
{
    std::vector<Segment> segments;
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        ADD_FAILURE() << "no SOI";
        return segments;
    }
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF) {
            ADD_FAILURE() << "no marker at " << pos;
            break;
        }
        const int marker = jpeg[pos + 1];
        const std::size_t length = (std::size_t(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size()) {
            ADD_FAILURE() << "bad segment length at " << pos;
            break;
        }
        segments.push_back({marker, pos, Bytes(jpeg.begin() + long(pos) + 4, jpeg.begin() + long(pos + 2 + length))});
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    return segments;
}

const Segment* Find(const std::vector<Segment>& segments, int marker)
{
    for (const Segment& s : segments)
        if (s.marker == marker)
            return &s;
    return nullptr;
}

// The largest and the mean per-channel difference; alpha must be 255 everywhere.
struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference Compare(const Image& expected, const Image& actual)
{
    Difference d;
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.Height(), expected.Height());
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return Difference{999, 999};
    long total = 0;
    for (std::size_t i = 0; i < expected.PixelCount(); ++i) {
        const Pixel e = expected.Pixels()[i], a = actual.Pixels()[i];
        EXPECT_EQ(imaging::Alpha(a), 255u) << "pixel " << i;
        const int diffs[] = {int(imaging::Red(e)) - int(imaging::Red(a)), int(imaging::Green(e)) - int(imaging::Green(a)),
                             int(imaging::Blue(e)) - int(imaging::Blue(a))};
        for (int v : diffs) {
            d.largest = std::max(d.largest, std::abs(v));
            total += std::abs(v);
        }
    }
    d.mean = double(total) / double(expected.PixelCount() * 3);
    return d;
}

std::string ReadError(const Bytes& file) { return testing_support::ReadError(imaging::ReadJpeg, file); }

// A smooth picture, the kind JPEG is made for, with alpha values that must not matter.
Image SmoothPicture(int width, int height)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = MakePixel(unsigned(128 + 100 * std::sin(x / 9.0)), unsigned(128 + 100 * std::cos(y / 7.0)),
                                       unsigned(128 + 60 * std::sin((x + y) / 13.0)), unsigned((x * 7 + y) % 256));
    return image;
}

// ----------------------------------------------------------------------------------------------

struct JpegFixture {
    const char* file;
    const char* source;  // lossless PNG the JPEG was made from
    const char* decoded; // what ImageMagick decodes from the JPEG
    int frameMarker;     // 0xC0 baseline, 0xC2 progressive
    int components;
    int largestDifference;
    double meanDifference;
};

void PrintTo(const JpegFixture& f, std::ostream* os) { *os << f.file; }

class JpegReadTest : public ::testing::TestWithParam<JpegFixture> {};

TEST_P(JpegReadTest, DecodesCloseToTheSource)
{
    const JpegFixture& f = GetParam();
    const Bytes file = ReadFixture(f.file);
    const auto segments = Segments(file);
    const Segment* frame = Find(segments, f.frameMarker);
    ASSERT_NE(frame, nullptr) << "the fixture is not the variant it stands for";
    ASSERT_GE(frame->data.size(), 6u);
    EXPECT_EQ(frame->data[5], f.components);

    const Image source = imaging::ReadPng(ReadFixture(f.source));
    const Image image = imaging::ReadJpeg(file);
    const Difference d = Compare(source, image);
    EXPECT_LE(d.largest, f.largestDifference);
    EXPECT_LE(d.mean, f.meanDifference);
    // Another decoder built on libjpeg agrees, up to the rounding of the CMYK conversion.
    const Difference other = Compare(imaging::ReadPng(ReadFixture(f.decoded)), image);
    EXPECT_LE(other.largest, 1);
    if (f.components == 1) {
        for (Pixel p : image.Pixels())
            ASSERT_TRUE(imaging::Red(p) == imaging::Green(p) && imaging::Green(p) == imaging::Blue(p))
                << testing_support::PixelText(p);
    }
}

// The tolerances against the source are about one and a half times what these files show; a
// swapped channel, a missing CMYK inversion or a misplaced row is off by far more.
INSTANTIATE_TEST_SUITE_P(Jpeg, JpegReadTest,
                         ::testing::Values(JpegFixture{"baseline_420.jpg", "source.png", "baseline_420.decoded.png", 0xC0, 3, 60, 4.0},
                                           JpegFixture{"baseline_422.jpg", "source.png", "baseline_422.decoded.png", 0xC0, 3, 40, 3.0},
                                           JpegFixture{"baseline_444.jpg", "source.png", "baseline_444.decoded.png", 0xC0, 3, 24, 2.5},
                                           JpegFixture{"progressive.jpg", "source.png", "progressive.decoded.png", 0xC2, 3, 60, 4.0},
                                           JpegFixture{"grey.jpg", "source_grey.png", "grey.decoded.png", 0xC0, 1, 12, 1.5},
                                           JpegFixture{"cmyk.jpg", "source.png", "cmyk.decoded.png", 0xC0, 4, 30, 2.5}));

TEST(Jpeg, CmykFixtureIsAdobeInverted)
{
    const auto segments = Segments(ReadFixture("cmyk.jpg"));
    const Segment* adobe = Find(segments, 0xEE);
    ASSERT_NE(adobe, nullptr);
    ASSERT_GE(adobe->data.size(), 5u);
    EXPECT_EQ(std::string(adobe->data.begin(), adobe->data.begin() + 5), "Adobe");
}

TEST(Jpeg, WrittenFileIsBaselineJfifInColourAtQuality90)
{
    const Bytes jpeg = imaging::WriteJpeg(SmoothPicture(50, 30));
    const auto segments = Segments(jpeg);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, 0xE0) << "APP0 right after SOI";
    ASSERT_GE(segments.front().data.size(), 5u);
    EXPECT_EQ(std::string(segments.front().data.begin(), segments.front().data.begin() + 5), std::string("JFIF\0", 5));

    const Segment* frame = Find(segments, 0xC0);
    ASSERT_NE(frame, nullptr) << "no baseline frame";
    for (int marker : {0xC1, 0xC2, 0xC3, 0xC9, 0xCA})
        EXPECT_EQ(Find(segments, marker), nullptr) << std::hex << marker;
    ASSERT_GE(frame->data.size(), 6u);
    EXPECT_EQ(frame->data[0], 8) << "sample precision";
    EXPECT_EQ((frame->data[1] << 8) | frame->data[2], 30);
    EXPECT_EQ((frame->data[3] << 8) | frame->data[4], 50);
    EXPECT_EQ(frame->data[5], 3) << "components";

    // Quality 90 scales the standard tables to 20 %: the luminance table's largest entry, 121,
    // becomes 24 and the chrominance table's, 99, becomes 20.
    std::vector<int> largest;
    for (const Segment& s : segments) {
        if (s.marker != 0xDB)
            continue;
        for (std::size_t pos = 0; pos + 65 <= s.data.size(); pos += 65) {
            ASSERT_EQ(s.data[pos] >> 4, 0) << "8-bit tables";
            largest.push_back(*std::max_element(s.data.begin() + long(pos) + 1, s.data.begin() + long(pos) + 65));
        }
    }
    EXPECT_EQ(largest, (std::vector<int>{24, 20}));

    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9) << "ends with EOI";
}

TEST(Jpeg, WritingTwiceGivesTheSameBytes)
{
    const Image image = SmoothPicture(77, 41);
    const Bytes first = imaging::WriteJpeg(image);
    const Bytes second = imaging::WriteJpeg(image);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == imaging::WriteJpeg(SmoothPicture(77, 40)));
}

TEST(Jpeg, WriteReadRoundTripIsClose)
{
    const int sizes[][2] = {{1, 1}, {17, 9}, {64, 48}, {130, 3}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const Image image = SmoothPicture(size[0], size[1]);
        const Difference d = Compare(image, imaging::ReadJpeg(imaging::WriteJpeg(image)));
        EXPECT_LE(d.largest, 12);
        EXPECT_LE(d.mean, 2.0);
    }
}

TEST(Jpeg, TruncatedFilesAreErrors)
{
    const Bytes good = ReadFixture("baseline_444.jpg");
    const auto segments = Segments(good);
    const Segment* scan = Find(segments, 0xDA);
    ASSERT_NE(scan, nullptr);
    const std::size_t scanData = scan->offset + 4 + scan->data.size();
    const std::size_t cuts[] = {1, 2, 100, scan->offset, scanData, scanData + 50, good.size() - 300, good.size() - 2};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string error = ReadError(Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << error;
    }
    // Likewise for a progressive file, cut between scans.
    const Bytes progressive = ReadFixture("progressive.jpg");
    const std::string error = ReadError(Bytes(progressive.begin(), progressive.begin() + long(progressive.size() / 2)));
    EXPECT_EQ(error, "JPEG: Premature end of JPEG file");
}

TEST(Jpeg, OtherWarningsAreIgnoredSilently)
{
    // Stray bytes before a marker: libjpeg warns "extraneous bytes" and reads on.
    Bytes file = ReadFixture("baseline_444.jpg");
    const auto segments = Segments(file);
    const Segment* scan = Find(segments, 0xDA);
    ASSERT_NE(scan, nullptr);
    const Bytes junk = {0x12, 0x34, 0x56};
    file.insert(file.begin() + long(scan->offset), junk.begin(), junk.end());
    ::testing::internal::CaptureStderr();
    Image image;
    EXPECT_NO_THROW(image = imaging::ReadJpeg(file));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(testing_support::ImagesEqual(imaging::ReadJpeg(ReadFixture("baseline_444.jpg")), image));
}

TEST(Jpeg, DataThatIsNotJpegIsAnError)
{
    const Bytes cases[] = {{}, {0x89, 'P', 'N', 'G', 0, 0, 0, 0}, {0xFF, 0xD8, 0xFF, 0xD9}};
    for (const Bytes& file : cases) {
        const std::string error = ReadError(file);
        EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << error;
    }
}

TEST(Jpeg, AbsurdDimensionsAreRefusedBeforeAllocating)
{
    Bytes file = ReadFixture("baseline_444.jpg");
    const auto segments = Segments(file);
    const Segment* frame = Find(segments, 0xC0);
    ASSERT_NE(frame, nullptr);
    // 60000 x 60000 is a valid JPEG size but far more pixels than a picture may have.
    for (std::size_t i : {5u, 7u})
        file[frame->offset + i] = 0xEA, file[frame->offset + i + 1] = 0x60;
    const std::string error = ReadError(file);
    EXPECT_EQ(error.rfind("Picture too large", 0), 0u) << error;
}

TEST(Jpeg, WritingAnEmptyPictureIsAnError)
{
    EXPECT_THROW(imaging::WriteJpeg(Image()), imaging::Error);
}

}  // namespace
