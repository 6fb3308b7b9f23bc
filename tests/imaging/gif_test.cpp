#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "support/fixtures.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using imaging::Bytes;
using imaging::GifPaletteIndex;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::ClearTransparentColours;
using testing_support::ImagesEqual;
using testing_support::PixelText;

namespace {

Bytes ReadFixture(const std::string& name) { return testing_support::ReadFixture("gif", name); }

std::string ReadError(const Bytes& file) { return testing_support::ReadError(imaging::ReadGif, file); }

int U16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// What a GIF file holds, walked block by block (independently of giflib).
struct GifLayout {
    int screenWidth = 0, screenHeight = 0;
    int globalEntries = 0;  // 0: no global colour table
    std::size_t globalTableOffset = 0;
    bool transparentBeforeFirstImage = false;
    int images = 0;
    int left = 0, top = 0, width = 0, height = 0;  // of the first image
    bool interlaced = false;
    bool localTable = false;
    bool endsWithTrailer = false;
};

std::size_t SkipSubBlocks(const Bytes& b, std::size_t pos)
{
    while (pos < b.size() && b[pos] != 0)
        pos += 1 + b[pos];
    return pos + 1;
}

GifLayout Layout(const Bytes& b)
{
    GifLayout g;
    if (b.size() < 13 || std::string(b.begin(), b.begin() + 3) != "GIF") {
        ADD_FAILURE() << "not a GIF";
        return g;
    }
    g.screenWidth = U16(b, 6);
    g.screenHeight = U16(b, 8);
    std::size_t pos = 13;
    if (b[10] & 0x80) {
        g.globalEntries = 2 << (b[10] & 7);
        g.globalTableOffset = pos;
        pos += std::size_t(3 * g.globalEntries);
    }
    while (pos < b.size()) {
        const int kind = b[pos];
        if (kind == 0x3B) {
            g.endsWithTrailer = pos + 1 == b.size();
            break;
        }
        if (kind == 0x21 && pos + 2 < b.size()) {
            if (b[pos + 1] == 0xF9 && g.images == 0 && pos + 3 < b.size())
                g.transparentBeforeFirstImage = (b[pos + 3] & 1) != 0;
            pos = SkipSubBlocks(b, pos + 2);
        } else if (kind == 0x2C && pos + 10 <= b.size()) {
            if (g.images++ == 0) {
                g.left = U16(b, pos + 1);
                g.top = U16(b, pos + 3);
                g.width = U16(b, pos + 5);
                g.height = U16(b, pos + 7);
                g.interlaced = (b[pos + 9] & 0x40) != 0;
                g.localTable = (b[pos + 9] & 0x80) != 0;
            }
            const int flags = b[pos + 9];
            pos += 10;
            if (flags & 0x80)
                pos += std::size_t(3 * (2 << (flags & 7)));
            pos = SkipSubBlocks(b, pos + 1);
        } else {
            ADD_FAILURE() << "unexpected byte " << kind << " at " << pos;
            break;
        }
    }
    return g;
}

// ----------------------------------------------------------------------------------------------
// A tiny GIF made by hand: a frame of two pixels, with its LZW data written out below.

struct Rgb {
    std::uint8_t r, g, b;
};

std::vector<Rgb> BlackAndWhite()
{
    std::vector<Rgb> colours(2, Rgb{0, 0, 0});
    colours[1] = Rgb{255, 255, 255};
    return colours;
}

struct HandMadeGif {
    int screenWidth = 2, screenHeight = 1;
    std::vector<Rgb> global = BlackAndWhite();  // 2 or 4 entries, or none
    std::optional<int> transparent;
    int left = 0, top = 0, width = 2, height = 1;
    std::vector<Rgb> local;
    int first = 0, second = 1;  // the two pixels, 0..3

    Bytes Build() const
    {
        Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
        auto u16 = [&b](int v) {
            b.push_back(std::uint8_t(v));
            b.push_back(std::uint8_t(v >> 8));
        };
        auto table = [&b](const std::vector<Rgb>& colours) {
            for (const Rgb& c : colours)
                b.insert(b.end(), {c.r, c.g, c.b});
        };
        auto sizeBits = [](const std::vector<Rgb>& colours) { return colours.size() == 4 ? 1 : 0; };
        u16(screenWidth);
        u16(screenHeight);
        b.push_back(global.empty() ? 0 : std::uint8_t(0x80 | sizeBits(global)));
        b.insert(b.end(), {0, 0});
        table(global);
        if (transparent)
            b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(*transparent), 0});
        b.push_back(0x2C);
        u16(left);
        u16(top);
        u16(width);
        u16(height);
        b.push_back(local.empty() ? 0 : std::uint8_t(0x80 | sizeBits(local)));
        table(local);
        // Minimum code size 2: clear is 4, end is 5, codes are 3 bits wide. The codes clear,
        // first, second, end, packed from the lowest bit up.
        b.push_back(2);
        b.insert(b.end(), {2, std::uint8_t(4 | (first << 3) | ((second & 3) << 6)), std::uint8_t(5 << 1), 0});
        b.push_back(0x3B);
        return b;
    }
};

TEST(Gif, HandMadeFileReadsAsWritten)
{
    // The premise of the bad-input tests below: unchanged, the hand-made file is valid.
    const Image image = imaging::ReadGif(HandMadeGif().Build());
    EXPECT_TRUE(ImagesEqual(testing_support::ImageFromRows({{MakePixel(0, 0, 0), MakePixel(255, 255, 255)}}), image));
}

// ----------------------------------------------------------------------------------------------

struct GifFixture {
    const char* file;
    const char* source;  // PNG with the expected pixels of the first frame
    int left, top;       // where the first frame sits on the screen
    bool interlaced;
    bool transparent;
    int images;
};

void PrintTo(const GifFixture& f, std::ostream* os) { *os << f.file; }

class GifReadTest : public ::testing::TestWithParam<GifFixture> {};

TEST_P(GifReadTest, DecodesTheFirstFrameOnItsScreen)
{
    const GifFixture& f = GetParam();
    const Bytes file = ReadFixture(f.file);
    const Image source = imaging::ReadPng(ReadFixture(f.source));
    const GifLayout layout = Layout(file);
    // The fixture is the variant it stands for.
    EXPECT_EQ(layout.images, f.images);
    EXPECT_EQ(layout.interlaced, f.interlaced);
    EXPECT_EQ(layout.transparentBeforeFirstImage, f.transparent);
    EXPECT_EQ(layout.left, f.left);
    EXPECT_EQ(layout.top, f.top);
    EXPECT_EQ(layout.width, source.Width());
    EXPECT_EQ(layout.height, source.Height());

    Image expected(layout.screenWidth, layout.screenHeight, 0);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            expected.At(f.left + x, f.top + y) = source.At(x, y);
    const Image image = imaging::ReadGif(file);
    EXPECT_TRUE(ImagesEqual(ClearTransparentColours(expected), ClearTransparentColours(image)));
}

INSTANTIATE_TEST_SUITE_P(Gif, GifReadTest,
                         ::testing::Values(GifFixture{"plain.gif", "source.png", 0, 0, false, false, 1},
                                           GifFixture{"interlaced.gif", "source.png", 0, 0, true, false, 1},
                                           GifFixture{"transparent.gif", "source_alpha.png", 0, 0, false, true, 1},
                                           GifFixture{"animated.gif", "source.png", 0, 0, false, false, 2},
                                           GifFixture{"offset.gif", "source_part.png", 5, 3, false, false, 1}));

TEST(Gif, PicturesOfAFrameOutsideTheScreenReachFromTheOriginToTheFrame)
{
    struct Case {
        const char* what;
        int screenWidth, screenHeight, left, top;
        int width, height;  // expected
    };
    const Case cases[] = {
        {"no screen size", 0, 0, 0, 0, 2, 1},
        {"no screen size, frame at an offset", 0, 0, 3, 2, 5, 3},
        {"screen smaller than the frame", 1, 1, 0, 0, 2, 1},
        {"frame past the screen's right edge", 4, 3, 3, 1, 5, 3},
        {"screen larger than the frame", 6, 4, 1, 2, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandMadeGif gif;
        gif.screenWidth = c.screenWidth;
        gif.screenHeight = c.screenHeight;
        gif.left = c.left;
        gif.top = c.top;
        Image expected(c.width, c.height, 0);
        expected.At(c.left, c.top) = MakePixel(0, 0, 0);
        expected.At(c.left + 1, c.top) = MakePixel(255, 255, 255);
        EXPECT_TRUE(ImagesEqual(expected, imaging::ReadGif(gif.Build())));
    }
}

TEST(Gif, LocalColourTableWinsOverTheGlobalOne)
{
    HandMadeGif gif;
    gif.local = BlackAndWhite();
    gif.local[0] = Rgb{200, 10, 20};
    gif.local[1] = Rgb{30, 40, 250};
    EXPECT_TRUE(ImagesEqual(testing_support::ImageFromRows({{MakePixel(200, 10, 20), MakePixel(30, 40, 250)}}),
                            imaging::ReadGif(gif.Build())));
    gif.global.clear();  // and it is enough alone
    EXPECT_NO_THROW(imaging::ReadGif(gif.Build()));
}

TEST(Gif, TransparentIndexGivesAlphaZeroEvenPastTheTable)
{
    HandMadeGif gif;
    gif.second = 3;
    gif.transparent = 3;
    const Image image = imaging::ReadGif(gif.Build());
    ASSERT_EQ(image.Width(), 2);
    EXPECT_EQ(PixelText(image.At(0, 0)), PixelText(MakePixel(0, 0, 0)));
    EXPECT_EQ(imaging::Alpha(image.At(1, 0)), 0u);
}

TEST(Gif, BadFilesGiveErrors)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string error;  // the start of the text
    };
    HandMadeGif outOfRange;
    outOfRange.second = 3;
    HandMadeGif noTable;
    noTable.global.clear();
    HandMadeGif hugeScreen;
    hugeScreen.screenWidth = 65535;
    hugeScreen.screenHeight = 65535;
    HandMadeGif hugeFrame;
    hugeFrame.left = 65535;
    hugeFrame.top = 65535;
    HandMadeGif emptyFrame;
    emptyFrame.width = 0;
    const Bytes noImage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
    const Case cases[] = {
        {"pixel index past the colour table", outOfRange.Build(), "GIF: Colour index 3 outside"},
        {"no colour table at all", noTable.Build(), "GIF: The image has no colour table"},
        {"huge screen", hugeScreen.Build(), "Picture too large"},
        {"frame far outside the screen", hugeFrame.Build(), "Picture too large"},
        {"frame of no width", emptyFrame.Build(), "Invalid picture size"},
        {"no image", noImage, "GIF: The file holds no image"},
        {"not a GIF", Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "GIF: "},
        {"empty", Bytes{}, "GIF: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = ReadError(c.file);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(Gif, TruncatedFilesGiveErrors)
{
    for (const char* name : {"plain.gif", "interlaced.gif"}) {
        const Bytes good = ReadFixture(name);
        const std::size_t cuts[] = {3, 10, 13, 100, good.size() / 2, good.size() - 3, good.size() - 2};
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            const std::string error = ReadError(Bytes(good.begin(), good.begin() + long(cut)));
            EXPECT_EQ(error.rfind("GIF: ", 0), 0u) << error;
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Writing

TEST(Gif, PaletteIndexReducesEachChannelToSixLevels)
{
    struct Case {
        unsigned r, g, b;
        int index;
    };
    const Case cases[] = {
        {100, 200, 250, 94},  // levels 2, 3, 4
        {0, 0, 0, 0},
        {255, 255, 255, 215},
        {47, 0, 0, 0},    {48, 0, 0, 36},   // level 0 | 1
        {0, 98, 0, 6},    {0, 99, 0, 12},   // 1 | 2
        {0, 0, 149, 2},   {0, 0, 150, 3},   // 2 | 3
        {200, 0, 0, 108}, {201, 0, 0, 144}, // 3 | 4
        {0, 251, 0, 24},  {0, 252, 0, 30},  // 4 | 5
        {0, 0, 251, 4},   {0, 0, 252, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GifPaletteIndex(MakePixel(c.r, c.g, c.b)), c.index) << c.r << ", " << c.g << ", " << c.b;
        EXPECT_EQ(GifPaletteIndex(MakePixel(c.r, c.g, c.b, 0)), c.index) << "alpha does not count";
    }
    // Every value maps to the level (v + 3) / 51.
    for (unsigned v = 0; v < 256; ++v)
        ASSERT_EQ(GifPaletteIndex(MakePixel(0, 0, v)), int((v + 3) / 51)) << v;
}

TEST(Gif, WrittenFileHasTheSixLevelPaletteAndOneImage)
{
    const Bytes gif = imaging::WriteGif(testing_support::PatternImage(23, 11, 3));
    const GifLayout layout = Layout(gif);
    EXPECT_EQ(layout.screenWidth, 23);
    EXPECT_EQ(layout.screenHeight, 11);
    EXPECT_EQ(layout.images, 1);
    EXPECT_EQ(layout.left, 0);
    EXPECT_EQ(layout.top, 0);
    EXPECT_EQ(layout.width, 23);
    EXPECT_EQ(layout.height, 11);
    EXPECT_FALSE(layout.interlaced);
    EXPECT_FALSE(layout.localTable);
    EXPECT_FALSE(layout.transparentBeforeFirstImage);
    EXPECT_TRUE(layout.endsWithTrailer);
    ASSERT_EQ(layout.globalEntries, 256);
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = layout.globalTableOffset + std::size_t(3 * i);
        const int expected[3] = {i < 216 ? 51 * (i / 36) : 0, i < 216 ? 51 * (i / 6 % 6) : 0, i < 216 ? 51 * (i % 6) : 0};
        EXPECT_EQ(gif[at], expected[0]) << "entry " << i;
        EXPECT_EQ(gif[at + 1], expected[1]) << "entry " << i;
        EXPECT_EQ(gif[at + 2], expected[2]) << "entry " << i;
    }
}

TEST(Gif, WrittenFileDecodesToTheReducedColours)
{
    const int sizes[][2] = {{1, 1}, {31, 17}, {300, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        Image image = testing_support::PatternImage(size[0], size[1], 9);
        image.At(0, 0) = MakePixel(100, 200, 250, 0);  // alpha is dropped, not made transparent
        Image expected(size[0], size[1]);
        for (std::size_t i = 0; i < image.PixelCount(); ++i) {
            const int index = GifPaletteIndex(image.Pixels()[i]);
            expected.Pixels()[i] = MakePixel(unsigned(51 * (index / 36)), unsigned(51 * (index / 6 % 6)), unsigned(51 * (index % 6)));
        }
        EXPECT_EQ(PixelText(expected.At(0, 0)), PixelText(MakePixel(102, 153, 204)));
        EXPECT_TRUE(ImagesEqual(expected, imaging::ReadGif(imaging::WriteGif(image))));
    }
}

TEST(Gif, PicturesTooLargeForGifAreRefused)
{
    EXPECT_THROW(imaging::WriteGif(Image(65536, 1)), imaging::Error);
    EXPECT_THROW(imaging::WriteGif(Image()), imaging::Error);
}

}  // namespace
