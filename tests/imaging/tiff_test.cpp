/*
 * Exercises the TIFF reader and writer of the imaging codecs with Google Test. Fixture files are
 * decoded and compared pixel for pixel with the pictures they were made from. TiffBuilder
 * assembles small files by hand, so each test can vary one thing and check the decoded pixels: a
 * directory field, the byte order, the strip layout, the compression or the predictor.
 * FailureCases pairs damaged or unsupported files with the exact error text ReadTiff must raise.
 * The round-trip and layout tests check that WriteTiff produces a little-endian RGB file in one
 * strip that ReadTiff reads back.
 */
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
using testing_support::ImagesEqual;
using testing_support::PatternImage;

// Every fixture sits in the tiff directory of the shared test data, so callers pass only the file
// name.
Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("tiff", name); }

// The source pictures of tests/data/tiff/make_fixtures.sh, 9 x 5 each.
enum class Source { Colour, Few, Grey, Grey16, Bilevel };

// Maps a fixture's source to the picture its pixels must equal; the empty Image after the switch
// is reached only for a value outside the enum.
Image SourcePicture(Source source)
{
    switch (source) {
    case Source::Colour: return testing_support::ColourSource();
    case Source::Few: return testing_support::FewColourSource();
    case Source::Grey: return testing_support::GreySource();
    case Source::Grey16: return testing_support::Grey16Source();
    case Source::Bilevel: return testing_support::BilevelSource();
    }
    return Image();
}

// Several files share one source picture, so a case names the file and the picture it must decode
// to.
struct FixtureCase {
    const char* file;
    Source source;
};

class TiffFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// An empty read stops the case before ReadTiff sees it, so an unreadable fixture is not reported
// as a pixel mismatch.
TEST_P(TiffFixtureTest, DecodesTheSourcePixelsExactly)
{
    Bytes file = ReadFixture(GetParam().file);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(ImagesEqual(SourcePicture(GetParam().source), imaging::ReadTiff(file)));
}

// Each case is named after its file's stem. Palette files compare against the colour or few-colour
// source, and the four-bit grey file against the 16-level grey source.
INSTANTIATE_TEST_SUITE_P(Tiff, TiffFixtureTest,
    ::testing::Values(
        FixtureCase{"rgb_lsb_none.tif", Source::Colour}, FixtureCase{"rgb_lsb_packbits.tif", Source::Colour},
        FixtureCase{"rgb_msb_none.tif", Source::Colour}, FixtureCase{"rgb_msb_packbits.tif", Source::Colour},
        FixtureCase{"grey_lsb_none.tif", Source::Grey}, FixtureCase{"grey_lsb_packbits.tif", Source::Grey},
        FixtureCase{"grey_msb_none.tif", Source::Grey}, FixtureCase{"grey_msb_packbits.tif", Source::Grey},
        FixtureCase{"palette8_lsb_none.tif", Source::Colour}, FixtureCase{"palette8_lsb_packbits.tif", Source::Colour},
        FixtureCase{"palette8_msb_none.tif", Source::Colour}, FixtureCase{"palette8_msb_packbits.tif", Source::Colour},
        FixtureCase{"palette4_lsb_none.tif", Source::Few}, FixtureCase{"palette4_lsb_packbits.tif", Source::Few},
        FixtureCase{"palette4_msb_none.tif", Source::Few}, FixtureCase{"palette4_msb_packbits.tif", Source::Few},
        FixtureCase{"bilevel_lsb_none.tif", Source::Bilevel}, FixtureCase{"bilevel_lsb_packbits.tif", Source::Bilevel},
        FixtureCase{"bilevel_msb_none.tif", Source::Bilevel}, FixtureCase{"bilevel_msb_packbits.tif", Source::Bilevel},
        FixtureCase{"bilevel_whiteiszero.tif", Source::Bilevel}, FixtureCase{"grey4.tif", Source::Grey16},
        // The alpha sample of a four-sample picture is skipped; planar strips are read too.
        FixtureCase{"rgba.tif", Source::Colour}, FixtureCase{"rgb_planar.tif", Source::Colour}),
    [](const auto& info) { return testing_support::FileStem(info.param.file); });

// A hand-made TIFF: header, the strip data from offset 8, then the directory and the values too
// long to sit in it. Fields are written in the order given.
enum FieldType : std::uint16_t { kByte = 1, kShort = 3, kLong = 4 };

struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::vector<std::uint32_t> values;
};

// Strip data starts right after the 8-byte header: two byte-order letters, the 2-byte version and
// the 4-byte directory offset.
constexpr std::uint32_t kDataOffset = 8;

// Fields stay sorted by tag because a TIFF directory lists its entries in ascending tag order.
// Data is written verbatim, so the strip offsets and byte counts a test sets must describe it.
struct TiffBuilder {
    bool bigEndian = false;
    std::uint16_t version = 42;
    std::vector<Field> fields;
    Bytes data;

    // Replacing a tag keeps its place in the list; a new tag is appended and the list re-sorted.
    // Tests may therefore set tags in any order, and a later Set overrides an earlier one without
    // duplicating the entry.
    void Set(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values)
    {
        for (Field& f : fields) {
            if (f.tag == tag) {
                f.type = type;
                f.values = std::move(values);
                return;
            }
        }
        fields.push_back({tag, type, std::move(values)});
        std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
    }
    // Removing a tag that is not present leaves the list unchanged.
    void Remove(std::uint16_t tag)
    {
        std::erase_if(fields, [&](const Field& f) { return f.tag == tag; });
    }

    // Lays out the header, the data, the directory and then the out-of-line values. With
    // GreyTiff(3, 2, ...) and its nine fields, the 6 data bytes put the directory at 14 and the
    // extra block at 14 + 2 + 9 x 12 + 4 = 128.
    Bytes Build() const
    {
        Bytes out;
        // Writes the low size bytes of v in the builder's byte order: 0x0102 as 2 bytes becomes 02
        // 01 little-endian and 01 02 big-endian.
        auto put = [&](Bytes& to, std::uint32_t v, int size) {
            for (int i = 0; i < size; ++i) {
                int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
                to.push_back(std::uint8_t(v >> shift));
            }
        };
        out.push_back(bigEndian ? 'M' : 'I');
        out.push_back(bigEndian ? 'M' : 'I');
        put(out, version, 2);
        // The directory must start at an even offset, so odd-sized data is followed by one pad
        // byte, pushed just after the data below.
        std::uint32_t ifd = std::uint32_t(kDataOffset + data.size() + (data.size() % 2));
        put(out, ifd, 4);
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() % 2)
            out.push_back(0);
        // Out-of-line values follow the directory: its 2-byte entry count, 12 bytes per entry and
        // the 4-byte next-directory offset.
        std::uint32_t extra = ifd + 2 + std::uint32_t(fields.size()) * 12 + 4;
        Bytes extraBytes;
        put(out, std::uint32_t(fields.size()), 2);
        for (const Field& f : fields) {
            // Any type other than BYTE or SHORT is written 4 bytes per value, including the type 5
            // used by StripOffsetsOfWrongType.
            int size = f.type == kByte ? 1 : f.type == kShort ? 2 : 4;
            Bytes values;
            for (std::uint32_t v : f.values)
                put(values, v, size);
            put(out, f.tag, 2);
            put(out, f.type, 2);
            put(out, std::uint32_t(f.values.size()), 4);
            // Values that fit in 4 bytes sit in the entry itself, zero-padded after them, which
            // keeps them left-justified in either byte order. Longer ones, such as three SHORT
            // bits-per-sample values, get an offset into the extra block instead.
            if (values.size() <= 4) {
                values.resize(4, 0);
                out.insert(out.end(), values.begin(), values.end());
            } else {
                put(out, extra + std::uint32_t(extraBytes.size()), 4);
                extraBytes.insert(extraBytes.end(), values.begin(), values.end());
            }
        }
        // A zero next-directory offset ends the chain after this single directory.
        put(out, 0, 4);
        out.insert(out.end(), extraBytes.begin(), extraBytes.end());
        return out;
    }
};

// An 8-bit grey picture of width x height in one uncompressed strip.
TiffBuilder GreyTiff(std::uint32_t width, std::uint32_t height, Bytes data)
{
    TiffBuilder b;
    b.data = std::move(data);
    // Baseline fields: width, height, 8 bits per sample, compression 1, photometric 1 and one
    // strip at the data offset. The strip has one sample per pixel, holds all rows, and its byte
    // count is the whole data.
    b.Set(256, kShort, {width});
    b.Set(257, kShort, {height});
    b.Set(258, kShort, {8});
    b.Set(259, kShort, {1});
    b.Set(262, kShort, {1});
    b.Set(273, kLong, {kDataOffset});
    b.Set(277, kShort, {1});
    b.Set(278, kShort, {height});
    b.Set(279, kLong, {std::uint32_t(b.data.size())});
    return b;
}

TiffBuilder RgbTiff(std::uint32_t width, std::uint32_t height, Bytes data)
{
    // Only bits per sample, photometric and samples per pixel are overridden; the strip byte count
    // stays the length of data, so callers pass width x height x 3 bytes.
    TiffBuilder b = GreyTiff(width, height, std::move(data));
    b.Set(258, kShort, {8, 8, 8});
    b.Set(262, kShort, {2});
    b.Set(277, kShort, {3});
    return b;
}

// Each grey level becomes equal red, green and blue. The first row sets the width, so every row
// must be as long.
Image Grey(std::initializer_list<std::initializer_list<unsigned>> rows)
{
    Image image(int(rows.begin()->size()), int(rows.size()));
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (unsigned v : row)
            image.At(x++, y) = MakePixel(v, v, v);
        ++y;
    }
    return image;
}

TEST(Tiff, ReadsAHandMadeGreyPictureInBothByteOrders)
{
    // The same fields are written once little-endian and once big-endian; the streamed flag names
    // the byte order that failed.
    for (bool bigEndian : {false, true}) {
        TiffBuilder b = GreyTiff(3, 2, {1, 2, 3, 200, 201, 202});
        b.bigEndian = bigEndian;
        EXPECT_TRUE(ImagesEqual(Grey({{1, 2, 3}, {200, 201, 202}}), imaging::ReadTiff(b.Build()))) << bigEndian;
    }
}

TEST(Tiff, TakesDimensionsAndStripsAsShortOrLong)
{
    // Each field is written as SHORT and then as LONG. One row per strip splits the 3 x 2 picture
    // into two strips of 3 bytes, at offsets 8 and 11.
    for (std::uint16_t type : {kShort, kLong}) {
        TiffBuilder b = GreyTiff(3, 2, {1, 2, 3, 4, 5, 6});
        b.bigEndian = true;
        b.Set(256, type, {3});
        b.Set(257, type, {2});
        b.Set(273, type, {kDataOffset, kDataOffset + 3});
        b.Set(278, type, {1});
        b.Set(279, type, {3, 3});
        EXPECT_TRUE(ImagesEqual(Grey({{1, 2, 3}, {4, 5, 6}}), imaging::ReadTiff(b.Build()))) << type;
    }
}

TEST(Tiff, ReadsSeveralStripsWithAShortLastStrip)
{
    // Five rows in strips of two: the last strip holds one row, and its data comes first.
    Bytes data = {9, 10, 1, 2, 3, 4, 5, 6, 7, 8};
    TiffBuilder b = GreyTiff(2, 5, data);
    // Offsets 10, 14 and 8 pick out 1 2 3 4, then 5 6 7 8, then 9 10, so rows follow strip order
    // rather than file order.
    b.Set(273, kLong, {kDataOffset + 2, kDataOffset + 6, kDataOffset});
    b.Set(278, kShort, {2});
    b.Set(279, kLong, {4, 4, 2});
    EXPECT_TRUE(ImagesEqual(Grey({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}), imaging::ReadTiff(b.Build())));
}

TEST(Tiff, UndoesHorizontalDifferencing)
{
    // Grey: each sample is the difference to its left neighbour, modulo 256, row by row.
    TiffBuilder grey = GreyTiff(4, 2, {10, 5, 251, 1, 200, 100, 0, 0});
    // The second row's sum restarts from 200: 200 + 100 = 300 mod 256 = 44, then 44 + 0 twice.
    // Nothing carries over from the first row's 11.
    grey.Set(317, kShort, {2});
    EXPECT_TRUE(ImagesEqual(Grey({{10, 15, 10, 11}, {200, 44, 44, 44}}), imaging::ReadTiff(grey.Build())));

    // RGB: each sample is differenced against the same sample of the pixel to its left.
    TiffBuilder rgb = RgbTiff(3, 1, {10, 20, 30, 1, 2, 3, 255, 0, 1});
    rgb.Set(317, kShort, {2});
    Image expected(3, 1);
    expected.At(0, 0) = MakePixel(10, 20, 30);
    // Pixel 2 is pixel 1 plus (255, 0, 1): 11 + 255 = 266 mod 256 = 10, 22 + 0 = 22 and 33 + 1 =
    // 34.
    expected.At(1, 0) = MakePixel(11, 22, 33);
    expected.At(2, 0) = MakePixel(10, 22, 34);
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTiff(rgb.Build())));

    // The same differenced RGB picture, PackBits-compressed (one literal run of 9 bytes).
    TiffBuilder packed = RgbTiff(3, 1, {8, 10, 20, 30, 1, 2, 3, 255, 0, 1});
    // The header byte 8 announces 8 + 1 literal bytes. Differencing is undone on the decompressed
    // samples, so the result matches the uncompressed case.
    packed.Set(259, kShort, {32773});
    packed.Set(317, kShort, {2});
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTiff(packed.Build())));
}

TEST(Tiff, UndoesHorizontalDifferencingOfFourBitSamples)
{
    // Samples 3, +15, +2: 3, 18 mod 16 = 2, 4; grey of 4 bits is value x 17.
    TiffBuilder b = GreyTiff(3, 1, {0x3F, 0x20});
    // The bytes 0x3F, 0x20 hold the nibbles 3, 15 and 2, then one nibble that only pads the row.
    b.Set(258, kShort, {4});
    b.Set(317, kShort, {2});
    EXPECT_TRUE(ImagesEqual(Grey({{51, 34, 68}}), imaging::ReadTiff(b.Build())));
}

TEST(Tiff, DecodesPackBitsLiteralsRunsAndNoOps)
{
    // Literal 2 bytes, a no-op (-128), a run of 3 x 7, then a run of 4 x 9 of which only 1 fits:
    // runs are clipped at the end of the strip.
    TiffBuilder b = GreyTiff(3, 2, {1, 4, 5, 0x80, 0xFE, 7, 0xFD, 9});
    // Width 3 and height 2 need six samples: 4 and 5 from the literal, three 7s, then one 9. The
    // header 0xFE is -2, a run of 1 + 2 = 3, and 0xFD is a run of 4.
    b.Set(259, kShort, {32773});
    EXPECT_TRUE(ImagesEqual(Grey({{4, 5, 7}, {7, 7, 9}}), imaging::ReadTiff(b.Build())));
}

TEST(Tiff, PackBitsRunsGoOnAcrossRowsButEndWithTheirStrip)
{
    // Two rows a strip. The first strip: a literal run of 4 that goes on into the second row, then
    // a run of 5 x 6 of which only 2 fit; the second strip starts afresh with a run of 6 x 8.
    TiffBuilder b = GreyTiff(3, 4, {3, 1, 2, 3, 4, 0xFC, 6, 0xFB, 8});
    b.Set(259, kShort, {32773});
    // Counts 7 and 2 cover the strips exactly. The first strip holds the header 3, four literals
    // and the pair 0xFC, 6; the second holds the pair 0xFB, 8.
    b.Set(273, kLong, {kDataOffset, kDataOffset + 7});
    b.Set(278, kShort, {2});
    b.Set(279, kLong, {7, 2});
    EXPECT_TRUE(ImagesEqual(Grey({{1, 2, 3}, {4, 6, 6}, {8, 8, 8}, {8, 8, 8}}), imaging::ReadTiff(b.Build())));

    // A strip whose runs end before its rows do is damaged.
    b.Set(279, kLong, {5, 2});
    EXPECT_THROW(imaging::ReadTiff(b.Build()), imaging::Error);
}

TEST(Tiff, ReadsRgbRowsOfSeveralStripsAtAnyWidth)
{
    // Widths 1, 7, 8 and 37 vary the row length; each is checked in turn and streamed on failure.
    for (std::uint32_t width : {1u, 7u, 8u, 37u}) {
        const std::uint32_t height = 5;
        Bytes data(std::size_t(width) * height * 3);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::uint8_t(i * 37 + 11);
        Image expected{int(width), int(height)};
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = data.data() + (std::size_t(y) * width + x) * 3;
                expected.At(int(x), int(y)) = MakePixel(p[0], p[1], p[2]);
            }
        // Strips of two rows, the last one short.
        const std::uint32_t stripBytes = width * 2 * 3;
        TiffBuilder b = RgbTiff(width, height, data);
        b.Set(273, kLong, {kDataOffset, kDataOffset + stripBytes, kDataOffset + 2 * stripBytes});
        b.Set(278, kShort, {2});
        // Height 5 in strips of two rows leaves one row for the third strip, so its count is width
        // x 3.
        b.Set(279, kLong, {stripBytes, stripBytes, width * 3});
        EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTiff(b.Build()))) << width;
    }
}

TEST(Tiff, ReadsAPaletteThroughItsColourMap)
{
    TiffBuilder b = GreyTiff(4, 1, {0x01, 0x23});  // 4-bit indexes 0, 1, 2, 3
    b.Set(258, kShort, {4});
    b.Set(262, kShort, {3});
    // The colour map lists all reds, then all greens, then all blues, 16 entries each for 4-bit
    // indexes. Entry i has its red at i, its green at 16 + i and its blue at 32 + i.
    std::vector<std::uint32_t> map(48, 0);
    map[0] = 0xFF00;       // entry 0: red 255
    map[16 + 1] = 0x8000;  // entry 1: green 128
    map[32 + 2] = 0x1234;  // entry 2: blue 0x12
    // Only the high byte of each 16-bit map value reaches the pixel: 0xFF00 gives 255, 0x8000
    // gives 128, 0x1234 gives 0x12 and 0xFFFF gives 255.
    map[3] = map[16 + 3] = map[32 + 3] = 0xFFFF;
    b.Set(320, kShort, map);
    Image expected(4, 1);
    expected.At(0, 0) = MakePixel(255, 0, 0);
    expected.At(1, 0) = MakePixel(0, 128, 0);
    expected.At(2, 0) = MakePixel(0, 0, 0x12);
    expected.At(3, 0) = MakePixel(255, 255, 255);
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTiff(b.Build())));
}

// name becomes the gtest name, so it must be letters, digits and underscores. text is the whole
// error message ReadTiff must report.
struct FailureCase {
    const char* name;
    Bytes file;
    const char* text;
};

const char* const kInvalid = "TIFF: Invalid file";

// b is taken by value, so each case edits its own copy and grey stays unchanged for the next one.
Bytes Mutated(TiffBuilder b, auto change)
{
    change(b);
    return b.Build();
}

std::vector<FailureCase> FailureCases()
{
    // A valid 2 x 2 grey file of one strip; each case below changes one thing about it.
    const TiffBuilder grey = GreyTiff(2, 2, {1, 2, 3, 4});
    std::vector<FailureCase> cases = {
        {"Version43", Mutated(grey, [](TiffBuilder& b) { b.version = 43; }), "TIFF: Unsupported version"},
        {"BigEndianZeroWidth", Mutated(grey, [](TiffBuilder& b) { b.bigEndian = true; b.Set(256, kShort, {0}); }),
         "TIFF: Illegal image dimensions"},
        {"ZeroHeight", Mutated(grey, [](TiffBuilder& b) { b.Set(257, kLong, {0}); }), "TIFF: Illegal image dimensions"},
        {"NoWidth", Mutated(grey, [](TiffBuilder& b) { b.Remove(256); }), "TIFF: Illegal image dimensions"},
        {"SixteenBits", Mutated(grey, [](TiffBuilder& b) { b.Set(258, kShort, {16}); }), "TIFF: Unsupported Bits Per Sample"},
        {"TwoBits", Mutated(grey, [](TiffBuilder& b) { b.Set(258, kShort, {2}); }), "TIFF: Unsupported Bits Per Sample"},
        {"FourBitRgb", Mutated(RgbTiff(2, 2, Bytes(12)), [](TiffBuilder& b) { b.Set(258, kShort, {4, 4, 4}); }),
         "TIFF: Unsupported Bits Per Sample"},
        {"MixedBits", Mutated(RgbTiff(2, 2, Bytes(12)), [](TiffBuilder& b) { b.Set(258, kShort, {8, 8, 4}); }),
         "TIFF: Unsupported Bits Per Sample"},
        {"Cmyk", Mutated(grey, [](TiffBuilder& b) { b.Set(262, kShort, {5}); }), "TIFF: Unsupported photometric interpretation"},
        {"YCbCr", Mutated(grey, [](TiffBuilder& b) { b.Set(262, kShort, {6}); }), "TIFF: Unsupported photometric interpretation"},
        {"NoPhotometric", Mutated(grey, [](TiffBuilder& b) { b.Remove(262); }), "TIFF: Unsupported photometric interpretation"},
        {"Lzw", Mutated(grey, [](TiffBuilder& b) { b.Set(259, kShort, {5}); }), "TIFF: Unsupported compression scheme"},
        {"Jpeg", Mutated(grey, [](TiffBuilder& b) { b.Set(259, kShort, {7}); }), "TIFF: Unsupported compression scheme"},
        {"FloatPredictor", Mutated(grey, [](TiffBuilder& b) { b.Set(317, kShort, {3}); }), "TIFF: Unsupported compression scheme"},
        {"NotTiff", Bytes{'B', 'M', 42, 0, 8, 0, 0, 0}, kInvalid},
        {"TruncatedHeader", Bytes{'I', 'I', 42}, kInvalid},
        {"Empty", Bytes{}, kInvalid},
        {"DirectoryPastTheEnd", Bytes{'I', 'I', 42, 0, 0xFF, 0, 0, 0}, kInvalid},
        {"NoStripOffsets", Mutated(grey, [](TiffBuilder& b) { b.Remove(273); }), kInvalid},
        {"NoStripByteCounts", Mutated(grey, [](TiffBuilder& b) { b.Remove(279); }), kInvalid},
        {"StripPastTheEnd", Mutated(grey, [](TiffBuilder& b) { b.Set(273, kLong, {100000}); }), kInvalid},
        {"StripCountPastTheEnd", Mutated(grey, [](TiffBuilder& b) { b.Set(279, kLong, {100000}); }), kInvalid},
        {"StripTooShort", Mutated(grey, [](TiffBuilder& b) { b.Set(279, kLong, {3}); }), kInvalid},
        {"FewerStripsThanRows", Mutated(grey, [](TiffBuilder& b) { b.Set(278, kShort, {1}); }), kInvalid},
        {"ZeroRowsPerStrip", Mutated(grey, [](TiffBuilder& b) { b.Set(278, kShort, {0}); }), kInvalid},
        {"PackBitsTruncated", Mutated(grey, [](TiffBuilder& b) { b.Set(259, kShort, {32773}); b.data = {0xFE, 7}; b.Set(279, kLong, {2}); }),
         kInvalid},
        {"PackBitsLiteralPastTheStrip", Mutated(grey, [](TiffBuilder& b) { b.Set(259, kShort, {32773}); b.data = {3, 1, 2}; b.Set(279, kLong, {3}); }),
         kInvalid},
        {"RgbWithOneSample", Mutated(grey, [](TiffBuilder& b) { b.Set(262, kShort, {2}); }), kInvalid},
        {"PaletteWithoutColourMap", Mutated(grey, [](TiffBuilder& b) { b.Set(262, kShort, {3}); }), kInvalid},
        {"IndexPastAShortColourMap", Mutated(grey, [](TiffBuilder& b) {
             // With a palette photometric, the 8-bit samples 1 to 4 index the colour map, and the
             // sample 4 has no entry.
             b.Set(262, kShort, {3});
             b.Set(320, kShort, std::vector<std::uint32_t>(3 * 4, 0));  // entries 0 to 3 only
         }), kInvalid},
        {"StripOffsetsOfWrongType", Mutated(grey, [](TiffBuilder& b) { b.Set(273, 5, {kDataOffset}); }), kInvalid},
    };
    // A directory entry whose values lie outside the file.
    Bytes outside = RgbTiff(2, 2, Bytes(12)).Build();
    // The builder writes little-endian by default, so the header's low two offset bytes give the
    // directory. outside[ifd] is the low byte of the entry count, which is enough for fewer than
    // 256 entries.
    std::size_t ifd = outside[4] | (outside[5] << 8);
    for (std::size_t e = 0; e < outside[ifd]; ++e) {
        std::size_t entry = ifd + 2 + 12 * e;
        // Tag 258 is 0x0102, stored as 02 01. Its three SHORT values do not fit in the entry, so
        // entry bytes 8 to 11 hold an offset, and setting byte 10 adds 0x7F0000 to it.
        if (outside[entry] == 258 % 256 && outside[entry + 1] == 1)
            outside[entry + 10] = 0x7F;  // BitsPerSample's offset, far past the end
    }
    cases.push_back({"ValuesOutsideTheFile", outside, kInvalid});
    // Directory entries running past the end of the file.
    Bytes cut = grey.Build();
    // The grey file has nine single-value entries and no extra block, so it ends at 12 + 2 + 108 +
    // 4 = 126. Dropping 30 bytes removes the terminating offset, the last two entries and 2 bytes
    // of the entry before them.
    cut.resize(cut.size() - 30);
    cases.push_back({"DirectoryCut", cut, kInvalid});
    return cases;
}

class TiffFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TiffFailureTest, FailsWithItsText)
{
    // The text is compared whole, so each case pins down which check rejects its file.
    EXPECT_EQ(GetParam().text, testing_support::ReadError(imaging::ReadTiff, GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tiff, LetsThePictureSizeCheckNameAPictureTooLarge)
{
    TiffBuilder b = GreyTiff(2, 2, {1, 2, 3, 4});
    b.Set(256, kLong, {100000});
    b.Set(257, kLong, {100000});
    // A width and height of 100000 ask for 10^10 pixels. Only the start of the message is fixed:
    // find must return 0.
    const std::string text = testing_support::ReadError(imaging::ReadTiff, b.Build());
    EXPECT_EQ(0u, text.find("Picture too large")) << text;
}

TEST(Tiff, RefusesAStripSetTooSmallForAHugePictureBeforeAllocating)
{
    // 16000 x 16000 passes the size check, but the file cannot hold the rows.
    TiffBuilder b = GreyTiff(16000, 16000, {1, 2, 3, 4});
    b.Set(256, kLong, {16000});
    b.Set(257, kLong, {16000});
    b.Set(259, kShort, {32773});
    // The 4 data bytes cannot fill even one row of 16000 samples. The test requires only that an
    // Error is thrown.
    EXPECT_THROW(imaging::ReadTiff(b.Build()), imaging::Error);
}

class TiffRoundTripTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TiffRoundTripTest, ReadsBackWhatItWrites)
{
    auto [width, height] = GetParam();
    Image image = PatternImage(width, height, 7);
    // expected is copied before pixel (0, 0) loses its top byte, so the read-back must match the
    // untouched pattern.
    Image expected = image;
    image.At(0, 0) &= 0x00FFFFFFu;  // alpha is dropped: the written pixel comes back opaque
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadTiff(imaging::WriteTiff(image))));
}

// The sizes include a single pixel, a single column and odd widths.
INSTANTIATE_TEST_SUITE_P(Tiff, TiffRoundTripTest,
                         ::testing::Values(std::pair{7, 5}, std::pair{1, 1}, std::pair{1, 9}, std::pair{13, 2}));

// Reads size bytes at at as a little-endian number, folding from the highest byte down: bytes 07
// 00 read as 2 give 7. Callers keep at + size within the file.
std::uint32_t Le(const Bytes& b, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

TEST(Tiff, WritesABaselineLittleEndianRgbFileInOneStrip)
{
    Image image = PatternImage(7, 5, 3);
    Bytes file = imaging::WriteTiff(image);
    ASSERT_GE(file.size(), 8u);
    // A little-endian header with version 42.
    EXPECT_EQ((Bytes{'I', 'I', 42, 0}), Bytes(file.begin(), file.begin() + 4));
    std::uint32_t ifd = Le(file, 4, 4);
    // The directory offset must be even, as TIFF requires word alignment.
    EXPECT_EQ(0u, ifd % 2);
    std::uint32_t count = Le(file, ifd, 2);

    struct Seen {
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t value;
    };
    std::vector<std::pair<std::uint16_t, Seen>> tags;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t e = ifd + 2 + 12 * i;
        std::uint16_t type = std::uint16_t(Le(file, e + 2, 2));
        std::uint32_t n = Le(file, e + 4, 4);
        // A single SHORT sits in the first 2 bytes of the value field. Every other entry is read
        // as 4 bytes: either a single LONG or the offset of values too long for the entry, such as
        // three bits-per-sample values or a RATIONAL.
        std::uint32_t value = type == 3 && n == 1 ? Le(file, e + 8, 2) : Le(file, e + 8, 4);
        tags.push_back({std::uint16_t(Le(file, e, 2)), {type, n, value}});
    }
    EXPECT_EQ(0u, Le(file, ifd + 2 + 12 * count, 4)) << "one directory only";
    for (std::size_t i = 1; i < tags.size(); ++i)
        EXPECT_LT(tags[i - 1].first, tags[i].first) << "tags in ascending order";
    // A missing tag records a failure and yields a zeroed Seen, so the remaining checks still run.
    auto tag = [&](std::uint16_t t) -> Seen {
        for (const auto& [k, v] : tags)
            if (k == t)
                return v;
        ADD_FAILURE() << "tag " << t << " missing";
        return {};
    };
    EXPECT_EQ(7u, tag(256).value);
    EXPECT_EQ(5u, tag(257).value);
    Seen bits = tag(258);
    // With three values the entry holds an offset, which must point at three SHORTs of 8.
    ASSERT_EQ(3u, bits.count);
    EXPECT_EQ(0u, bits.value % 2);
    EXPECT_EQ(8u, Le(file, bits.value, 2));
    EXPECT_EQ(8u, Le(file, bits.value + 2, 2));
    EXPECT_EQ(8u, Le(file, bits.value + 4, 2));
    EXPECT_EQ(1u, tag(259).value);
    EXPECT_EQ(2u, tag(262).value);
    EXPECT_EQ(3u, tag(277).value);
    EXPECT_EQ(5u, tag(278).value);
    // Planar configuration 1 stores samples interleaved, and resolution unit 2 is inches. Tags 282
    // and 283 must be RATIONALs of 72 / 1 at even offsets.
    EXPECT_EQ(1u, tag(284).value);
    EXPECT_EQ(2u, tag(296).value);
    for (std::uint16_t resolution : {282, 283}) {
        Seen r = tag(resolution);
        EXPECT_EQ(5u, r.type);
        EXPECT_EQ(0u, r.value % 2);
        EXPECT_EQ(72u, Le(file, r.value, 4));
        EXPECT_EQ(1u, Le(file, r.value + 4, 4));
    }
    Seen offsets = tag(273);
    Seen counts = tag(279);
    EXPECT_EQ(1u, offsets.count) << "one strip";
    EXPECT_EQ(1u, counts.count);
    EXPECT_EQ(0u, offsets.value % 2);
    // One strip holds all 7 x 5 pixels at 3 bytes each: 105 bytes.
    EXPECT_EQ(7u * 5u * 3u, counts.value);
    // Keeps the byte comparisons below inside the file.
    ASSERT_LE(std::size_t(offsets.value) + counts.value, file.size());
    // The strip holds red, green, blue of each pixel from the top-left.
    for (int i = 0; i < 7 * 5; ++i) {
        Pixel p = image.Pixels()[std::size_t(i)];
        std::size_t at = offsets.value + 3 * std::size_t(i);
        ASSERT_EQ((Bytes{std::uint8_t(imaging::Red(p)), std::uint8_t(imaging::Green(p)), std::uint8_t(imaging::Blue(p))}),
                  Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 3)))
            << "pixel " << i;
    }
}

}  // namespace
