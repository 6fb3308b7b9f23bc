// Metafiles as other producers write them (header variants, mask pairs, monochrome brushes,
// gradients, device-dependent bitmaps, viewports), text through the system's fonts, and the
// replay budget. Every file is built record by record; the fonts are those that the setup command
// installs (DejaVu and the URW core fonts, which give "Symbol").

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"
#include "support/fixtures.h"
#include "support/image_compare.h"
#include "support/metafile_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::CountPixels;
using testing_support::EmfWriter;
using testing_support::ExpectPixels;
using testing_support::PutLe;
using testing_support::ReadError;
using testing_support::WmfWriter;

const Pixel kNone = 0;
const Pixel kRed = MakePixel(255, 0, 0), kGreen = MakePixel(0, 255, 0), kBlue = MakePixel(0, 0, 255);
const Pixel kWhite = MakePixel(255, 255, 255), kBlack = MakePixel(0, 0, 0);
const char* const kWmfTooComplex = "Windows metafile is too complex to draw";
const char* const kEmfTooComplex = "Enhanced metafile is too complex to draw";

std::int64_t Ref(Pixel p) { return imaging::Red(p) | (imaging::Green(p) << 8) | (imaging::Blue(p) << 16); }
std::int64_t F(float f) { return std::bit_cast<std::uint32_t>(f); }
int Lo(std::int64_t c) { return int(c & 0xFFFF); }
int Hi(std::int64_t c) { return int(c >> 16); }

// Pixels that anything was drawn on, in a box.
int Inked(const Image& image, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    if (x1 < 0) x1 = image.Width();
    if (y1 < 0) y1 = image.Height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += imaging::Alpha(image.At(x, y)) != 0;
    return n;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box InkBox(const Image& image)
{
    Box b;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (imaging::Alpha(image.At(x, y)) != 0) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

bool SameImage(const Image& a, const Image& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// --- EMF records ---

EmfWriter& Select(EmfWriter& w, std::int64_t index) { return w.Record(37, {index}); }
EmfWriter& Fill(EmfWriter& w, Pixel color)
{
    w.Record(39, {1, 0, Ref(color), 0});
    Select(w, 1);
    return Select(w, 0x80000008);
}

// EXTCREATEFONTINDIRECTW into slot index: em height (negative) or cell height, escapement in
// tenths of a degree, weight, character set and face name.
EmfWriter& EmfFont(EmfWriter& w, int index, int height, const std::u16string& face, int escapement = 0, int weight = 400,
                   int charset = 0)
{
    Bytes tail;
    PutLe(tail, std::uint32_t(index), 4);
    PutLe(tail, std::uint32_t(height), 4);
    PutLe(tail, 0, 4);
    PutLe(tail, std::uint32_t(escapement), 4);
    PutLe(tail, std::uint32_t(escapement), 4);
    PutLe(tail, std::uint32_t(weight), 4);
    tail.insert(tail.end(), {0, 0, 0, std::uint8_t(charset), 0, 0, 0, 0});
    for (std::size_t i = 0; i < 32; ++i)
        PutLe(tail, i < face.size() ? face[i] : 0, 2);
    return w.Record(82, {}, tail);
}

// EXTTEXTOUTW (or with ansi EXTTEXTOUTA, one byte a character) of text at (x, y), top-left
// aligned unless the alignment was set, with advances.
EmfWriter& EmfText(EmfWriter& w, int x, int y, const std::u16string& text, const std::vector<int>& dx = {},
                   bool ansi = false)
{
    const std::size_t bytes = text.size() * (ansi ? 1 : 2);
    const std::uint32_t textAt = 76, dxAt = std::uint32_t(76 + (bytes + 3) / 4 * 4);
    Bytes tail;
    for (char16_t c : text)
        PutLe(tail, c, ansi ? 1 : 2);
    while (tail.size() % 4)
        tail.push_back(0);
    for (int d : dx)
        PutLe(tail, std::uint32_t(d), 4);
    return w.Record(ansi ? 83 : 84, {0, 0, 0, 0, 1, F(1), F(1), x, y, std::int64_t(text.size()), textAt, 0, 0, 0, 0, 0,
                         dx.empty() ? 0 : dxAt},
                    tail);
}

// STRETCHDIBITS of a packed DIB to (x, y) w x h from its whole width x height.
EmfWriter& EmfStretchDib(EmfWriter& w, const Bytes& dib, int infoSize, int x, int y, int w_, int h, int sw, int sh,
                         std::uint32_t rop)
{
    return w.Record(81, {0, 0, 0, 0, x, y, 0, 0, sw, sh, 80, infoSize, 80 + infoSize, std::int64_t(dib.size()) - infoSize, 0,
                         rop, w_, h},
                    dib);
}

// --- header and size ---

// The same drawing with a header of headerSize bytes whose description (UTF-16) starts at
// descriptionAt, and the micrometre extension at 100 saying 1 x 1 mm for the whole device.
Bytes WithDescription(const Bytes& plain, std::uint32_t headerSize, std::uint32_t descriptionAt)
{
    Bytes b(plain.begin(), plain.begin() + 88);
    b.resize(headerSize, 0);
    const std::u16string text = u"Converted\0picture";
    const std::uint32_t chars = std::uint32_t(text.size());
    for (std::size_t i = 0; i < text.size() && descriptionAt + 2 * i + 1 < headerSize; ++i) {
        b[descriptionAt + 2 * i] = std::uint8_t(text[i]);
        b[descriptionAt + 2 * i + 1] = 0;
    }
    testing_support::Patch32(b, 4, headerSize);
    testing_support::Patch32(b, 60, chars);
    testing_support::Patch32(b, 64, descriptionAt);
    if (headerSize >= 108 && descriptionAt >= 108) {
        testing_support::Patch32(b, 100, 1000);  // a device of 1 x 1 mm: everything ten times larger
        testing_support::Patch32(b, 104, 1000);
    }
    b.insert(b.end(), plain.begin() + 88, plain.end());
    testing_support::Patch32(b, 48, std::uint32_t(b.size()));
    return b;
}

TEST(EmfHeaderTest, ADescriptionRightAfterTheBaseHeaderIsNotReadAsItsExtension)
{
    EmfWriter w;
    Fill(w, kRed);
    w.Record(43, {10, 10, 20, 20});
    const Bytes plain = w.Build(40, 40);
    const Image expected = imaging::ReadEmf(plain);
    ExpectPixels(expected, {{10, 10, kRed}, {19, 19, kRed}, {20, 20, kNone}});
    // fig2dev writes a 348-byte header whose description starts at 88: bytes 100 to 107 are text.
    EXPECT_TRUE(SameImage(expected, imaging::ReadEmf(WithDescription(plain, 348, 88))));
    EXPECT_TRUE(SameImage(expected, imaging::ReadEmf(WithDescription(plain, 160, 100))));
    // With the description after it, the extension holds: a device of 1 x 1 mm makes logical
    // units ten times larger than the picture's pixels (960 device units per mm).
    const Image scaled = imaging::ReadEmf(WithDescription(plain, 160, 108));
    EXPECT_EQ(40, scaled.Width());
    EXPECT_EQ(0, CountPixels(scaled, kRed)) << "the rectangle lands far outside";
}

struct FrameCase {
    const char* name;
    std::int32_t right, bottom;  // of a frame from (0, 0), hundredths of a millimetre
    int width, height;
};

class EmfFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EmfFrameTest, TheFrameIncludesItsRightAndBottomEdges)
{
    const FrameCase& c = GetParam();
    const Image image = imaging::ReadEmf(EmfWriter().BuildWithFrame({0, 0, 10, 10}, {0, 0, c.right, c.bottom}));
    EXPECT_EQ(c.width, image.Width());
    EXPECT_EQ(c.height, image.Height());
}

INSTANTIATE_TEST_SUITE_P(Emf, EmfFrameTest,
                         ::testing::Values(FrameCase{"office_suite_64x197", 1699, 5199, 64, 197},
                                           FrameCase{"one_inch", 2539, 2539, 96, 96},
                                           FrameCase{"half_pixel_rounds_up", 2553, 13, 97, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- EMF drawing ---

TEST(EmfDrawTest, AMaskBlittedWithSrcPaintThenAPictureWithSrcAndDrawTheTranslucentPicture)
{
    // The mask: white (opaque), grey 128 (half), black (transparent); the picture: three reds.
    const Bytes mask = testing_support::PackedDib({{0xFFFFFF, 0x808080, 0x000000}});
    const Bytes picture = testing_support::PackedDib({{0xFF0000, 0xFF0000, 0xFF0000}});
    EmfWriter w;
    Fill(w, kBlue);
    w.Record(43, {0, 0, 30, 10});
    EmfStretchDib(w, mask, 40, 0, 0, 30, 10, 3, 1, 0x00EE0086);
    EmfStretchDib(w, picture, 40, 0, 0, 30, 10, 3, 1, 0x008800C6);
    const Image image = imaging::ReadEmf(w.Build(30, 10));
    ExpectPixels(image, {{5, 5, kRed}, {25, 5, kBlue}});
    const Pixel half = image.At(15, 5);
    EXPECT_NEAR(imaging::Red(half), 128, 2);
    EXPECT_NEAR(imaging::Blue(half), 127, 2);
    EXPECT_EQ(0, imaging::Green(half));
}

TEST(EmfDrawTest, ASrcPaintWithoutItsPartnerIsDrawnLiterally)
{
    const Bytes dib = testing_support::PackedDib({{0x00FF00}});
    EmfWriter w;
    Fill(w, kRed);
    w.Record(43, {0, 0, 4, 4});
    EmfStretchDib(w, dib, 40, 0, 0, 4, 4, 1, 1, 0x00EE0086);
    EmfStretchDib(w, dib, 40, 1, 0, 3, 4, 1, 1, 0x008800C6);  // elsewhere: not the mask's partner
    const Image image = imaging::ReadEmf(w.Build(4, 4));
    ExpectPixels(image, {{0, 0, MakePixel(255, 255, 0)}, {2, 2, kGreen}});
}

TEST(EmfDrawTest, AMonochromeBrushPaintsItsZeroBitsInTheTextColourAndItsOnesInTheBackground)
{
    // An 8 x 8 one-bit pattern without a colour table: rows alternate 0xAA and 0x55.
    Bytes dib;
    for (std::uint32_t v : {40u, 8u, 8u})
        PutLe(dib, v, 4);
    PutLe(dib, 1, 2);
    PutLe(dib, 1, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(dib, 0, 4);
    for (int row = 0; row < 8; ++row)
        PutLe(dib, row % 2 ? 0x55 : 0xAA, 4);
    EmfWriter w;
    w.Record(24, {Ref(kRed)});    // text colour
    w.Record(25, {Ref(kGreen)});  // background colour
    w.Record(93, {2, 2, 32, 40, 72, 32}, dib);  // CREATEMONOBRUSH in slot 2
    Select(w, 2);
    Select(w, 0x80000008);
    w.Record(43, {0, 0, 8, 8});
    const Image image = imaging::ReadEmf(w.Build(8, 8));
    // Row 0 (bottom-up: the last stored row, 0x55) and row 7 (the first, 0xAA).
    ExpectPixels(image, {{0, 0, kRed}, {1, 0, kGreen}, {0, 7, kGreen}, {1, 7, kRed}});
    EXPECT_EQ(32, CountPixels(image, kRed));
    EXPECT_EQ(32, CountPixels(image, kGreen));
}

Bytes Vertex(int x, int y, Pixel c)
{
    Bytes b;
    PutLe(b, std::uint32_t(x), 4);
    PutLe(b, std::uint32_t(y), 4);
    PutLe(b, imaging::Red(c) << 8, 2);
    PutLe(b, imaging::Green(c) << 8, 2);
    PutLe(b, imaging::Blue(c) << 8, 2);
    PutLe(b, 0, 2);
    return b;
}

TEST(EmfDrawTest, GradientFillShadesRectanglesAndTriangles)
{
    Bytes rect = Vertex(0, 0, kRed);
    const Bytes second = Vertex(100, 10, kBlue);
    rect.insert(rect.end(), second.begin(), second.end());
    PutLe(rect, 0, 4);
    PutLe(rect, 1, 4);
    EmfWriter w;
    w.Record(118, {0, 0, 100, 10, 2, 1, 0}, rect);  // GRADIENT_FILL_RECT_H
    Bytes tri = Vertex(0, 20, kRed);
    for (const Bytes& v : {Vertex(100, 20, kGreen), Vertex(0, 60, kBlue)})
        tri.insert(tri.end(), v.begin(), v.end());
    for (std::uint32_t i : {0u, 1u, 2u})
        PutLe(tri, i, 4);
    w.Record(118, {0, 20, 100, 60, 3, 1, 2}, tri);  // GRADIENT_FILL_TRIANGLE
    const Image image = imaging::ReadEmf(w.Build(100, 60));
    EXPECT_GT(imaging::Red(image.At(0, 5)), 250);
    EXPECT_GT(imaging::Blue(image.At(99, 5)), 250);
    EXPECT_NEAR(imaging::Red(image.At(50, 5)), 127, 3);
    EXPECT_NEAR(imaging::Blue(image.At(50, 5)), 128, 3);
    EXPECT_EQ(image.At(50, 0), image.At(50, 9)) << "a horizontal gradient is the same down a column";
    const Pixel mid = image.At(25, 30);  // weights 1/2 red, 1/4 green, 1/4 blue
    EXPECT_NEAR(imaging::Red(mid), 128, 8);
    EXPECT_NEAR(imaging::Green(mid), 64, 8);
    EXPECT_NEAR(imaging::Blue(mid), 64, 8);
    ExpectPixels(image, {{90, 55, kNone}, {50, 15, kNone}});
}

TEST(EmfDrawTest, AThickDashedPenLeavesGapsAlongItsLength)
{
    EmfWriter w;
    w.Record(38, {2, 1, 4, 0, Ref(kBlue)});  // PS_DASH, 4 wide
    Select(w, 2);
    w.Record(27, {0, 10}).Record(54, {200, 10});
    const Image image = imaging::ReadEmf(w.Build(200, 20));
    int inked = 0, gaps = 0;
    for (int x = 0; x < 200; ++x) {
        const bool on = image.At(x, 10) == kBlue;
        inked += on;
        gaps += !on && x > 0 && image.At(x - 1, 10) == kBlue;
    }
    EXPECT_GT(gaps, 5) << "dashes of about 12 pixels with gaps of 4";
    EXPECT_GT(inked, 100);
    EXPECT_LT(inked, 190);
    EXPECT_EQ(kBlue, image.At(2, 8)) << "the dashes are as wide as the pen";
}

// --- text ---

Image EmfTextImage(const std::u16string& face, const std::u16string& text, const std::vector<int>& dx = {},
                   int escapement = 0, int charset = 0, int y = 20, bool ansi = false)
{
    EmfWriter w;
    EmfFont(w, 3, -40, face, escapement, 400, charset);
    Select(w, 3);
    w.Record(24, {Ref(kBlack)});
    w.Record(18, {1});
    EmfText(w, 20, y, text, dx, ansi);
    return imaging::ReadEmf(w.Build(160, 160));
}

TEST(MetafileTextTest, TextBeyondLatin1IsDrawnWithTheSystemsFonts)
{
    const Image quote = EmfTextImage(u"DejaVu Sans", u"\u2019");
    const Image question = EmfTextImage(u"DejaVu Sans", u"?");
    const Image ellipsis = EmfTextImage(u"DejaVu Sans", u"\u2026");
    EXPECT_GT(Inked(quote), 20);
    EXPECT_FALSE(SameImage(quote, question));
    // An ellipsis is three dots on the baseline, far wider than tall.
    const Box b = InkBox(ellipsis);
    EXPECT_GT(b.right - b.left, 3 * (b.bottom - b.top));
}

TEST(MetafileTextTest, TheSymbolCharacterSetDrawsSymbolsNotLetters)
{
    // 'a' of the Symbol font is alpha.
    const Image symbol = EmfTextImage(u"Symbol", u"a", {}, 0, 2);
    const Image alpha = EmfTextImage(u"Symbol", u"\u03B1");
    const Image latin = EmfTextImage(u"Symbol", u"a");
    EXPECT_GT(Inked(symbol), 50);
    EXPECT_TRUE(SameImage(symbol, alpha));
    EXPECT_FALSE(SameImage(symbol, latin));
}

TEST(MetafileTextTest, OneByteTextIsReadInTheWesternCodePage)
{
    // Byte 0x92 is the right single quotation mark U+2019, 0x85 the ellipsis.
    EXPECT_TRUE(SameImage(EmfTextImage(u"DejaVu Sans", u"\x92\x85", {}, 0, 0, 20, true),
                          EmfTextImage(u"DejaVu Sans", u"\u2019\u2026")));
    // A symbol font's codes stay as they are.
    EXPECT_TRUE(SameImage(EmfTextImage(u"Symbol", u"\xBC", {}, 0, 2, 20, true), EmfTextImage(u"Symbol", u"\u2026")));
}

TEST(MetafileTextTest, AZeroAdvanceAfterALigatureKeepsTheLettersApart)
{
    // Three letters written as a two-letter ligature and a letter: the first takes the pair's
    // advance and the second 0.
    const Image natural = EmfTextImage(u"DejaVu Sans", u"lil");
    const Image ligature = EmfTextImage(u"DejaVu Sans", u"lil", {30, 0, 11});
    // The i sits right after the first l, not on top of the second: three columns of ink.
    const auto columns = [](const Image& image) {
        int runs = 0;
        bool previous = false;
        for (int x = 0; x < image.Width(); ++x) {
            bool on = false;
            for (int y = 0; y < image.Height(); ++y)
                on = on || imaging::Alpha(image.At(x, y)) > 128;
            runs += on && !previous;
            previous = on;
        }
        return runs;
    };
    EXPECT_EQ(columns(natural), columns(ligature));
    EXPECT_GE(columns(ligature), 3);
}

TEST(MetafileTextTest, TheEscapementAndTheWorldTransformTurnTheText)
{
    const Box flat = InkBox(EmfTextImage(u"DejaVu Sans", u"IIIII"));
    const Box turned = InkBox(EmfTextImage(u"DejaVu Sans", u"IIIII", {}, 900, 0, 140));
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left) << "read upwards";
    EXPECT_LT(turned.bottom, 141) << "upwards from the origin";
    EXPECT_LT(turned.top, 100);

    EmfWriter w;
    EmfFont(w, 3, -40, u"DejaVu Sans");
    Select(w, 3);
    w.Record(18, {1});
    // Turned a quarter clockwise on the picture about (80, 20).
    w.Record(35, {F(0), F(1), F(-1), F(0), F(80), F(20)});
    EmfText(w, 0, 0, u"IIIII");
    const Box world = InkBox(imaging::ReadEmf(w.Build(160, 160)));
    EXPECT_GT(world.bottom - world.top, world.right - world.left);
    EXPECT_GE(world.top, 20) << "downwards from the origin";
}

// --- WMF records ---

WmfWriter& WBrush(WmfWriter& w, Pixel color) { return w.Record(0x02FC, {0, Lo(Ref(color)), Hi(Ref(color)), 0}); }
WmfWriter& WSelect(WmfWriter& w, int index) { return w.Record(0x012D, {index}); }
WmfWriter& WNullPen(WmfWriter& w) { return w.Record(0x02FA, {5, 0, 0, 0, 0}); }

struct ViewportCase {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::vector<int>>> records;
    int x, y, size;  // where the 10 x 10 square at (0, 0) lands
};

class WmfViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(WmfViewportTest, ViewportRecordsMoveAndScaleTheDrawing)
{
    // A placeable box of 100 x 100 units at 96 per inch: device units are the picture's pixels.
    WmfWriter w;
    WBrush(w, kGreen);
    WNullPen(w);
    WSelect(w, 0);
    WSelect(w, 1);
    w.Record(0x0103, {8});
    for (const auto& [function, words] : GetParam().records) {
        std::initializer_list<int> none{};
        w.Record(function, none, [&] {
            Bytes b;
            for (int v : words)
                PutLe(b, std::uint32_t(v), 2);
            return b;
        }());
    }
    w.Record(0x041B, {10, 10, 0, 0});
    const Image image = imaging::ReadWmf(w.Build(100, 100));
    const ViewportCase& c = GetParam();
    ExpectPixels(image, {{c.x, c.y, kGreen}, {c.x + c.size - 1, c.y + c.size - 1, kGreen}, {c.x + c.size, c.y + c.size, kNone}});
    EXPECT_EQ(c.size * c.size, CountPixels(image, kGreen));
}

INSTANTIATE_TEST_SUITE_P(
    Wmf, WmfViewportTest,
    ::testing::Values(ViewportCase{"none", {}, 0, 0, 10},
                      ViewportCase{"origin", {{0x020D, {20, 30}}}, 30, 20, 10},
                      ViewportCase{"offset", {{0x020D, {20, 30}}, {0x0211, {5, 5}}}, 35, 25, 10},
                      ViewportCase{"extent", {{0x020C, {100, 100}}, {0x020E, {200, 200}}}, 0, 0, 20},
                      ViewportCase{"scaled", {{0x020C, {100, 100}}, {0x020E, {100, 100}}, {0x0412, {1, 3, 1, 3}}}, 0, 0, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A Bitmap16 of 24-bit pixels, rows from the top.
Bytes Bitmap16(const std::vector<std::vector<std::uint32_t>>& rows)
{
    Bytes b;
    const int w = int(rows[0].size()), h = int(rows.size()), stride = (w * 3 + 1) / 2 * 2;
    for (int v : {0, w, h, stride})
        PutLe(b, std::uint32_t(v), 2);
    b.push_back(1);
    b.push_back(24);
    for (const auto& row : rows) {
        int written = 0;
        for (std::uint32_t p : row) {
            b.insert(b.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16)});
            written += 3;
        }
        for (; written < stride; ++written)
            b.push_back(0);
    }
    return b;
}

TEST(WmfBitmapTest, BitBltStretchBltAndSetDibToDevDrawTheirBitmaps)
{
    const std::vector<std::vector<std::uint32_t>> pixels{{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    WmfWriter w;
    // BITBLT of a 2 x 2 bitmap onto 8 x 8 units at (0, 0): the bitmap covers the destination.
    w.Record(0x0922, {0x0020, 0x00CC, 0, 0, 8, 8, 0, 0}, Bitmap16(pixels));
    // STRETCHBLT of its right column onto 4 x 8 at (10, 0).
    w.Record(0x0B23, {0x0020, 0x00CC, 2, 1, 0, 1, 8, 4, 0, 10}, Bitmap16(pixels));
    // SETDIBTODEV of a bottom-up DIB, 2 x 2 at (20, 0).
    w.Record(0x0D33, {0, 2, 0, 0, 0, 2, 2, 0, 20}, testing_support::PackedDib(pixels));
    const Image image = imaging::ReadWmf(w.Build(24, 8));
    ExpectPixels(image, {{0, 0, kRed}, {3, 3, kRed}, {4, 0, kGreen}, {0, 4, kBlue}, {7, 7, kWhite},
                         {10, 0, kGreen}, {13, 3, kGreen}, {10, 4, kWhite}, {13, 7, kWhite}, {14, 0, kNone},
                         {20, 0, kRed}, {21, 1, kWhite}, {22, 0, kNone}});
}

// --- the budget ---

TEST(MetafileBudgetTest, RepeatedFullPictureBlitsStopWithAClearError)
{
    // DSTINVERT over a 2000 x 2000 picture, two hundred times.
    WmfWriter w;
    for (int i = 0; i < 200; ++i)
        w.Record(0x061D, {0x0009, 0x0055, 2000, 2000, 0, 0});
    EXPECT_EQ(kWmfTooComplex, ReadError(imaging::ReadWmf, w.Build(2000, 2000)));
    // A few are an ordinary drawing.
    WmfWriter few;
    for (int i = 0; i < 3; ++i)
        few.Record(0x061D, {0x0009, 0x0055, 2000, 2000, 0, 0});
    EXPECT_EQ(kWhite, imaging::ReadWmf(few.Build(2000, 2000)).At(5, 5));
}

// A DIB header of width x height at 8 bits with a run-length stream that ends at once: a few
// bytes asking for a huge bitmap.
Bytes HugeRleDib(int width, int height)
{
    Bytes b;
    for (std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(height)})
        PutLe(b, v, 4);
    PutLe(b, 1, 2);
    PutLe(b, 8, 2);
    PutLe(b, 1, 4);  // BI_RLE8
    PutLe(b, 2, 4);
    for (std::uint32_t v : {0u, 0u, 1u, 0u})  // resolution, one colour used
        PutLe(b, v, 4);
    PutLe(b, 0, 4);  // the colour table
    b.insert(b.end(), {0, 1});  // end of bitmap
    return b;
}

TEST(MetafileBudgetTest, PatternBrushesLargerThanTheBudgetAreRefusedBeforeTheyAreDecoded)
{
    // Three brushes of 16384 x 16384 pixels for a 16 x 16 picture.
    WmfWriter wmf;
    for (int i = 0; i < 3; ++i)
        wmf.Record(0x0142, {0, 0}, HugeRleDib(16384, 16384));
    EXPECT_EQ(kWmfTooComplex, ReadError(imaging::ReadWmf, wmf.Build(16, 16)));
    EmfWriter emf;
    const Bytes dib = HugeRleDib(16384, 16384);
    emf.Record(94, {1, 0, 32, 44, 76, std::int64_t(dib.size()) - 44}, dib);
    EXPECT_EQ(kEmfTooComplex, ReadError(imaging::ReadEmf, emf.Build(16, 16)));
}

TEST(MetafileBudgetTest, APatternLargerThanThePictureIsCutToIt)
{
    // A 600 x 600 pattern (within the bitmap budget) for a 4 x 4 picture paints like its corner.
    std::vector<std::vector<std::uint32_t>> rows(600, std::vector<std::uint32_t>(600, 0x00FF00));
    rows[0][0] = 0xFF0000;
    WmfWriter w;
    w.Record(0x0142, {0, 0}, testing_support::PackedDib(rows));
    WNullPen(w);
    WSelect(w, 0);
    WSelect(w, 1);
    w.Record(0x041B, {4, 4, 0, 0});
    const Image image = imaging::ReadWmf(w.Build(4, 4));
    ExpectPixels(image, {{0, 0, kRed}, {1, 0, kGreen}, {3, 3, kGreen}});
}

TEST(MetafileBudgetTest, AClipOfManyRectanglesAndAFullPictureBlitFinish)
{
    // A one-pixel sliver from top to bottom as the clip path, then DSTINVERT over everything:
    // one rectangle per row, each row of the blit visits them all.
    EmfWriter w;
    w.Record(59, {});
    w.Record(3, {0, 0, 1, 3000, 3, 0, 0, 1, 0, 1, 3000});
    w.Record(60, {});
    w.Record(67, {5});
    w.Record(76, {0, 0, 3000, 3000, 0, 0, 3000, 3000, 0x00550009, 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0, 0, 0, 0, 0});
    const Image image = imaging::ReadEmf(w.Build(3000, 3000));
    EXPECT_LT(Inked(image), 3000) << "only the sliver";
    EXPECT_GT(Inked(image), 0);
}

// A WMF font record: em height (negative), normal weight, Western character set, the face.
Bytes Logfont16(int height, const std::string& face)
{
    Bytes font;
    for (int v : {height, 0, 0, 0, 400})
        PutLe(font, std::uint32_t(v), 2);
    font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    font.insert(font.end(), face.begin(), face.end());
    font.resize(18 + 32, 0);
    return font;
}

TEST(MetafileBudgetTest, AHugeFontDrawsOnlyWhatFallsInThePicture)
{
    WmfWriter w;
    w.Record(0x02FB, {}, Logfont16(-16384, "DejaVu Sans"));
    w.Record(0x012D, {0});
    // The stem of a 16384-pixel I across the whole picture: at (-1800, -3500), top-left aligned.
    w.Record(0x0A32, {-3500, -1800, 8, 0}, {'I', 'I', 'I', 'I', 'I', 'I', 'I', 'I'});
    const Image image = imaging::ReadWmf(w.Build(300, 300));
    EXPECT_GT(Inked(image), 80000);
}

TEST(MetafileBudgetTest, TextThatCoversThePictureOverAndOverStopsWithAClearError)
{
    // A 16384-pixel I over a 1500 x 1500 picture, a hundred times: the budget runs out while a
    // glyph is being drawn.
    WmfWriter w;
    w.Record(0x02FB, {}, Logfont16(-16384, "DejaVu Sans"));
    w.Record(0x012D, {0});
    for (int i = 0; i < 100; ++i)
        w.Record(0x0A32, {-3500, -1800, 1, 0}, {'I'});
    EXPECT_EQ(kWmfTooComplex, ReadError(imaging::ReadWmf, w.Build(1500, 1500)));
}

TEST(MetafileReadTest, AnOpenIsCancelledBetweenRecords)
{
    WmfWriter w;
    w.Record(0x061D, {0x0009, 0x0055, 20, 20, 0, 0});
    imaging::ReadControl control;
    control.Cancel();
    imaging::ScopedReadControl scope(control);
    EXPECT_THROW(imaging::ReadWmf(w.Build(20, 20)), imaging::ReadCancelled);
    EXPECT_THROW(imaging::ReadEmf(EmfWriter().Build(20, 20)), imaging::ReadCancelled);
}

}  // namespace
