/*
 * Exercises the Windows metafile reader by building small metafiles record by record with
 * WmfWriter and checking pixels of the rendered picture. Brush, Pen, Select, Rectangle and NullPen
 * append records in call order. New objects take the lowest free slot, which is their creation
 * order when nothing is deleted, so each test creates its objects, selects them by slot and then
 * draws. The tests cover the picture size and the window mapping, shapes, object slots, clipping
 * and saved state, text, bitmaps with raster operations, fixture files, damaged input and decoding
 * through the format registry.
 */
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/formats.h"
#include "support/fixtures.h"
#include "support/image_compare.h"
#include "support/metafile_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using testing_support::CountPixels;
using testing_support::ExpectPixels;
using testing_support::PixelText;
using testing_support::ReadError;
using testing_support::WmfWriter;

// Error texts expected by the damage cases; they are matched with ErrorTextMatches rather than
// compared whole.
const char* const kFailure = "Windows metafile is not valid";
const char* const kNoSize = "Windows metafile does not state its picture size";

const Pixel kNone = 0;  // a pixel nothing was drawn on
const Pixel kRed = MakePixel(255, 0, 0), kGreen = MakePixel(0, 255, 0), kBlue = MakePixel(0, 0, 255);
const Pixel kWhite = MakePixel(255, 255, 255), kBlack = MakePixel(0, 0, 0);

// A COLORREF's two words, low first.
int Lo(std::uint32_t c) { return int(c & 0xFFFF); }
int Hi(std::uint32_t c) { return int(c >> 16); }
// Ref packs a pixel as a COLORREF with red lowest: pure blue becomes 0xFF0000, whose Lo is 0 and
// Hi is 0x00FF.
std::uint32_t Ref(Pixel p) { return imaging::Red(p) | (imaging::Green(p) << 8) | (imaging::Blue(p) << 16); }

WmfWriter& Brush(WmfWriter& w, Pixel color, int style = 0, int hatch = 0)
{
    // Parameters are style, the colour as two words and the hatch; with the defaults the brush is
    // a solid one of the given colour.
    return w.Record(0x02FC, {style, Lo(Ref(color)), Hi(Ref(color)), hatch});
}
WmfWriter& Pen(WmfWriter& w, Pixel color, int width = 1, int style = 0)
{
    // Parameters are style, width, a zero word and the colour words; width 1 and style 0 give the
    // thin solid pen most tests use.
    return w.Record(0x02FA, {style, width, 0, Lo(Ref(color)), Hi(Ref(color))});
}
WmfWriter& Select(WmfWriter& w, int index) { return w.Record(0x012D, {index}); }
// Record parameters run last-first, so the box is written bottom, right, top, left. The right and
// bottom edges are exclusive, as the outline test shows at x = 11 and y = 8.
WmfWriter& Rectangle(WmfWriter& w, int l, int t, int r, int b) { return w.Record(0x041B, {b, r, t, l}); }
// A black pen of width 0 and style 5; tests select it so shapes are filled with no outline.
WmfWriter& NullPen(WmfWriter& w) { return Pen(w, kBlack, 0, 5); }

// --- size ---

struct SizeCase {
    const char* name;
    // width, height and inch feed the placeable header's bounding box and units per inch; the
    // expected size is the box scaled to 96 pixels per inch.
    int width, height, inch;
    int expectedWidth, expectedHeight;
};

class WmfPlaceableSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WmfPlaceableSizeTest, ThePictureTakesTheBoundingBoxAt96PixelsPerInch)
{
    const SizeCase& c = GetParam();
    const Image image = imaging::ReadWmf(WmfWriter().Build(c.width, c.height, c.inch));
    EXPECT_EQ(c.expectedWidth, image.Width());
    EXPECT_EQ(c.expectedHeight, image.Height());
    // A metafile with no records draws nothing, so every pixel must still be kNone.
    EXPECT_EQ(CountPixels(image, kNone), image.Width() * image.Height()) << "nothing drawn stays transparent";
}

// 1440 x 720 at 1440 per inch is 1 x 0.5 inch, or 96 x 48 pixels; 2540 per inch gives the same.
INSTANTIATE_TEST_SUITE_P(Wmf, WmfPlaceableSizeTest,
                         ::testing::Values(SizeCase{"pixels", 30, 20, 96, 30, 20},
                                           SizeCase{"twips", 1440, 720, 1440, 96, 48},
                                           SizeCase{"hundredths_of_a_millimetre", 2540, 1270, 2540, 96, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WmfTest, APlainMetafileTakesItsWindowInTwipsAsItsSize)
{
    WmfWriter w;
    w.Record(0x020B, {300, 150}).Record(0x020C, {1200, 1800});  // window origin (150, 300), extent 1800 x 1200
    Brush(w, kRed);
    Select(w, 0);
    NullPen(w);
    Select(w, 1);
    Rectangle(w, 150, 300, 450, 600);
    // Read as twips, at 15 per pixel: 1800 / 15 = 120 and 1200 / 15 = 80.
    const Image image = imaging::ReadWmf(w.Build(0, 0, 0, false));
    ASSERT_EQ(120, image.Width());
    ASSERT_EQ(80, image.Height());
    // The rectangle spans 300 units from the window origin, 20 pixels, so pixels 0 to 19 are red
    // and pixel 20 is not.
    ExpectPixels(image, {{0, 0, kRed}, {19, 19, kRed}, {20, 20, kNone}});
}

TEST(WmfTest, APlainMetafileOfALetterPageInHundredthsOfAMillimetreIsNotRefused)
{
    // 279.4 x 215.9 mm written as a window of 27940 x 21590 units: read as twips, 19.4 x 15 inches.
    WmfWriter w;
    // The extent record takes y before x, so the window is 27940 wide and 21590 high.
    w.Record(0x0103, {8}).Record(0x020B, {0, 0}).Record(0x020C, {21590, 27940});
    const Image image = imaging::ReadWmf(w.Build(0, 0, 0, false));
    // 27940 / 15 = 1862.7 rounds to 1863, and 21590 / 15 = 1439.3 rounds to 1439.
    EXPECT_EQ(1863, image.Width());
    EXPECT_EQ(1439, image.Height());
}

TEST(WmfTest, TheWindowMapsOntoThePicture)
{
    // A 100 x 100 picture showing the window (100, 100) to (300, 300): scale one half.
    WmfWriter w;
    w.Record(0x020B, {100, 100}).Record(0x020C, {200, 200});
    Brush(w, kGreen);
    Select(w, 0);
    NullPen(w);
    Select(w, 1);
    // Window x 200 to 300 and y 100 to 200 map to pixels 50 to 100 across and 0 to 50 down.
    Rectangle(w, 200, 100, 300, 200);
    const Image image = imaging::ReadWmf(w.Build(100, 100));
    ExpectPixels(image, {{50, 0, kGreen}, {99, 49, kGreen}, {49, 0, kNone}, {50, 50, kNone}});
}

// --- shapes ---

TEST(WmfTest, ARectangleIsFilledWithTheBrushAndOutlinedWithThePen)
{
    WmfWriter w;
    Brush(w, kRed);
    Pen(w, kBlue);
    Select(w, 0);
    Select(w, 1);
    Rectangle(w, 2, 3, 12, 9);
    const Image image = imaging::ReadWmf(w.Build(16, 16));
    // With exclusive right and bottom edges, the outline runs along x = 2 and 11 and y = 3 and 8,
    // and the inside runs from (3, 4) to (10, 7).
    ExpectPixels(image, {
                            {2, 3, kBlue}, {11, 3, kBlue}, {2, 8, kBlue}, {11, 8, kBlue}, {6, 3, kBlue},  // outline
                            {3, 4, kRed}, {10, 7, kRed},                                                   // inside
                            {12, 5, kNone}, {6, 9, kNone}, {1, 5, kNone}, {6, 2, kNone},                   // outside
                        });
}

TEST(WmfTest, AnEllipseFillsItsMiddleAndLeavesTheCornersOfItsBox)
{
    WmfWriter w;
    Brush(w, kGreen);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    // The box is again written bottom, right, top, left: (0, 0) to (40, 40), radius 20.
    w.Record(0x0418, {40, 40, 0, 0});
    const Image image = imaging::ReadWmf(w.Build(40, 40));
    ExpectPixels(image, {{20, 20, kGreen}, {20, 1, kGreen}, {1, 20, kGreen}, {38, 20, kGreen}, {1, 1, kNone}, {38, 38, kNone}});
    // The filled area is close to pi r^2.
    EXPECT_NEAR(CountPixels(image, kGreen), 3.14159 * 400, 40);
}

TEST(WmfTest, APieCoversTheQuarterBetweenItsRadials)
{
    // Counterclockwise from the radial through (40, 20) (east) to the one through (20, 0) (north):
    // the top right quarter.
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    // Last-first: end point (20, 0), start point (40, 20), then bottom 40, right 40, top 0, left
    // 0.
    w.Record(0x081A, {0, 20, 20, 40, 40, 40, 0, 0});
    const Image image = imaging::ReadWmf(w.Build(40, 40));
    ExpectPixels(image, {{28, 12, kRed}, {12, 12, kNone}, {12, 28, kNone}, {28, 28, kNone}});
}

TEST(WmfTest, TheFillModeDecidesWhetherOverlapsOfAPolyPolygonAreFilled)
{
    for (int mode : {1, 2}) {  // ALTERNATE, WINDING
        WmfWriter w;
        Brush(w, kBlue);
        NullPen(w);
        Select(w, 0);
        Select(w, 1);
        // Fill modes 1 and 2 differ only where the winding number is nonzero and even, as in the
        // overlap below.
        w.Record(0x0106, {mode});
        // Two squares turning the same way, overlapping in (10, 10) to (20, 20).
        w.Record(0x0538, {2, 4, 4, 0, 0, 20, 0, 20, 20, 0, 20, 10, 10, 30, 10, 30, 30, 10, 30});
        const Image image = imaging::ReadWmf(w.Build(32, 32));
        // (15, 15) lies in both squares, winding number 2; (25, 5) lies in neither.
        ExpectPixels(image, {{5, 5, kBlue}, {25, 25, kBlue}, {15, 15, mode == 2 ? kBlue : kNone}, {25, 5, kNone}});
    }
}

TEST(WmfTest, LinesDrawFromTheCurrentPositionAndThickPensAreWide)
{
    WmfWriter w;
    Pen(w, kRed, 1);
    Pen(w, kGreen, 5);
    Select(w, 0);
    w.Record(0x0214, {2, 2}).Record(0x0213, {2, 30});  // move to (2, 2), line to (30, 2)
    Select(w, 1);
    // Move and line records also take y before x, so this line runs along y = 20 from x 2 to x 30.
    w.Record(0x0214, {20, 2}).Record(0x0213, {20, 30});
    const Image image = imaging::ReadWmf(w.Build(32, 32));
    // The end point is not drawn: (29, 2) is red but (30, 2) is not. The 5-wide pen covers y 18 to
    // 22 at x 15.
    ExpectPixels(image, {{2, 2, kRed}, {29, 2, kRed}, {15, 3, kNone}, {30, 2, kNone},
                         {15, 20, kGreen}, {15, 18, kGreen}, {15, 22, kGreen}, {15, 16, kNone}, {15, 24, kNone}});
}

TEST(WmfTest, DashedPensLeaveGaps)
{
    WmfWriter w;
    Pen(w, kRed, 1, 1);  // PS_DASH
    Select(w, 0);
    // A line along y = 5 from x 0 to 60; drawn solid it would colour 60 pixels, so a count between
    // 30 and 60 shows gaps.
    w.Record(0x0214, {5, 0}).Record(0x0213, {5, 60});
    const Image image = imaging::ReadWmf(w.Build(64, 10));
    const int drawn = CountPixels(image, kRed);
    EXPECT_GT(drawn, 30);
    EXPECT_LT(drawn, 60);
}

TEST(WmfTest, AChordFillsTheSideOfItsEllipseCutOffByTheLine)
{
    // Counterclockwise from east to west: the top half.
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    // End point (0, 20) to the west, start point (40, 20) to the east, in the box (0, 0) to (40,
    // 40).
    w.Record(0x0830, {20, 0, 20, 40, 40, 40, 0, 0});
    const Image image = imaging::ReadWmf(w.Build(40, 40));
    ExpectPixels(image, {{20, 5, kRed}, {5, 15, kRed}, {35, 15, kRed}, {20, 25, kNone}, {5, 25, kNone}});
}

TEST(WmfTest, ARoundedRectangleLeavesItsCornersOut)
{
    WmfWriter w;
    Brush(w, kGreen);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    w.Record(0x061C, {16, 16, 30, 40, 0, 0});  // corner ellipse 16 x 16
    const Image image = imaging::ReadWmf(w.Build(40, 30));
    // A 16 x 16 corner ellipse rounds each corner with radius 8: corner pixels stay empty while
    // the middles of all four edges are filled.
    ExpectPixels(image, {{0, 0, kNone}, {39, 29, kNone}, {1, 28, kNone}, {38, 1, kNone},
                         {0, 15, kGreen}, {20, 0, kGreen}, {39, 15, kGreen}, {20, 29, kGreen}, {20, 15, kGreen}});
}

TEST(WmfTest, ALongThickLineIsDrawnWholeAlongItsLength)
{
    // A zigzag of 3000 points: long enough to be filled in several batches.
    std::vector<int> words{3000};
    // x steps through 10 to 109 and y drops 3 every 100 points, with odd points 2 lower, so the
    // line zigzags down the picture.
    for (int i = 0; i < 3000; ++i) {
        words.push_back(10 + i % 100);
        words.push_back(i / 100 * 3 + (i % 2) * 2 + 5);
    }
    WmfWriter w;
    Pen(w, kBlue, 4);
    Select(w, 0);
    Bytes tail;
    for (int v : words)
        testing_support::PutLe(tail, std::uint32_t(v), 2);
    w.Record(0x0325, {}, tail);  // POLYLINE
    const Image image = imaging::ReadWmf(w.Build(120, 100));
    // Every seventh point must be blue, and no pixel in rows 0 and 1 may be: the lowest y is 5 and
    // the pen is 4 wide.
    for (int i = 0; i + 1 < 3000; i += 7) {
        const int x = 10 + i % 100, y = i / 100 * 3 + (i % 2) * 2 + 5;
        EXPECT_EQ(PixelText(kBlue), PixelText(image.At(x, y))) << "point " << i;
    }
    EXPECT_EQ(0, CountPixels(image, kBlue, 0, 0, 120, 2));
}

// --- objects ---

TEST(WmfTest, NewObjectsTakeTheLowestFreeSlotAndBadIndexesAreIgnored)
{
    WmfWriter w;
    Brush(w, kRed);    // slot 0
    Brush(w, kGreen);  // slot 1
    w.Record(0x01F0, {0});  // delete slot 0
    Brush(w, kBlue);   // slot 0 again
    NullPen(w);        // slot 2
    Select(w, 2);
    Select(w, 0);
    Select(w, 40);     // no such object: the blue brush stays
    // Deleting slot 300, which holds nothing, must be ignored too.
    w.Record(0x01F0, {300});
    Rectangle(w, 0, 0, 8, 8);
    Select(w, 1);
    Rectangle(w, 8, 0, 16, 8);
    const Image image = imaging::ReadWmf(w.Build(16, 8));
    ExpectPixels(image, {{2, 2, kBlue}, {12, 2, kGreen}});
}

TEST(WmfTest, HatchedBrushesDrawLinesOverTheBackgroundColour)
{
    WmfWriter w;
    // Style 2 with hatch 0 is the horizontal hatch; with the opaque mode set below, its gaps take
    // the white background.
    Brush(w, kRed, 2, 0);  // horizontal hatch
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    w.Record(0x0201, {Lo(Ref(kWhite)), Hi(Ref(kWhite))});
    w.Record(0x0102, {2});  // OPAQUE
    Rectangle(w, 0, 0, 16, 16);
    const Image image = imaging::ReadWmf(w.Build(16, 16));
    // 32 red pixels are two full rows of the 16-wide square; every other pixel is white.
    EXPECT_EQ(32, CountPixels(image, kRed));
    EXPECT_EQ(16 * 16 - 32, CountPixels(image, kWhite));
}

// --- state ---

TEST(WmfTest, ClippingLimitsDrawingAndRestoreDcBringsBackTheWholePicture)
{
    WmfWriter w;
    Brush(w, kRed);
    Brush(w, kGreen);
    NullPen(w);
    Select(w, 2);
    Select(w, 0);
    w.Record(0x001E, {});                 // save
    w.Record(0x0416, {10, 10, 0, 0});     // intersect with (0, 0) to (10, 10)
    w.Record(0x0415, {5, 5, 0, 0});       // exclude (0, 0) to (5, 5)
    // The clip is (0, 0)-(10, 10) minus (0, 0)-(5, 5), so only an L of 100 - 25 = 75 pixels turns
    // red.
    Rectangle(w, 0, 0, 20, 20);
    w.Record(0x0127, {-1});               // restore
    Select(w, 1);
    // After the restore the clip is the whole picture again, so this rectangle, outside the old
    // clip, is drawn.
    Rectangle(w, 15, 15, 20, 20);
    const Image image = imaging::ReadWmf(w.Build(20, 20));
    ExpectPixels(image, {{2, 2, kNone}, {7, 2, kRed}, {2, 7, kRed}, {9, 9, kRed}, {10, 10, kNone}, {12, 3, kNone},
                         {17, 17, kGreen}});
}

TEST(WmfTest, ARegionObjectBecomesTheClip)
{
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    // A region of two scans: (0, 0)-(4, 4) and (8, 6)-(12, 10).
    w.Record(0x06FF, {0, 6, 0, 0, 40, 2, 6, 0, 0, 12, 10, 2, 0, 4, 0, 4, 2, 2, 6, 10, 8, 12, 2});
    Select(w, 0);
    Select(w, 1);
    // The brush is slot 0, the null pen slot 1 and the region slot 2.
    w.Record(0x012C, {2});  // select the region as the clip
    Rectangle(w, 0, 0, 16, 16);
    w.Record(0x012C, {99});  // no such region: the clip is lifted
    Rectangle(w, 14, 14, 16, 16);
    const Image image = imaging::ReadWmf(w.Build(16, 16));
    ExpectPixels(image, {{1, 1, kRed}, {9, 7, kRed}, {5, 5, kNone}, {1, 8, kNone}, {9, 11, kNone}, {15, 15, kRed}});
    // The two 4 x 4 parts of the region hold 16 pixels each, plus the 2 x 2 rectangle drawn once
    // the clip is lifted.
    EXPECT_EQ(16 + 16 + 4, CountPixels(image, kRed));
}

TEST(WmfTest, RightAlignedTextEndsAtItsOrigin)
{
    WmfWriter w;
    // White text on a transparent background, so only glyph pixels are inked.
    w.Record(0x0209, {Lo(Ref(kWhite)), Hi(Ref(kWhite))});
    w.Record(0x0102, {1});
    w.Record(0x012E, {2 | 24});  // TA_RIGHT | TA_BASELINE
    w.Record(0x0521, {2, 'M' | ('M' << 8), 30, 50});  // "MM" ending at (50, 30)
    const Image image = imaging::ReadWmf(w.Build(80, 40));
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += image.At(x, y) != kNone;
        return n;
    };
    EXPECT_GT(CountPixels(image, kWhite, 20, 10, 50, 31), 20);
    EXPECT_GT(inked(20, 10, 50, 31), 60);
    // Nothing may be inked right of x = 50, where the text ends; the box starts at 51, one column
    // past it.
    EXPECT_EQ(0, inked(51, 0, 80, 40));
    EXPECT_EQ(0, inked(0, 32, 80, 40)) << "nothing below the baseline";
}

TEST(WmfTest, TheBinaryRasterOperationCombinesPenAndPicture)
{
    WmfWriter w;
    Brush(w, kRed);
    Brush(w, MakePixel(255, 255, 0));
    NullPen(w);
    Select(w, 2);
    Select(w, 0);
    Rectangle(w, 0, 0, 10, 10);
    Select(w, 1);
    w.Record(0x0104, {7});  // R2_XORPEN
    Rectangle(w, 5, 0, 15, 10);
    const Image image = imaging::ReadWmf(w.Build(15, 10));
    // Red XOR yellow leaves green. Over untouched pixels, of value 0, the XOR is the yellow
    // itself.
    ExpectPixels(image, {{2, 2, kRed}, {7, 2, kGreen}, {12, 2, MakePixel(255, 255, 0)}});
}

// --- text ---

TEST(WmfTest, TextIsDrawnInTheTextColourFromItsTopLeftCorner)
{
    WmfWriter w;
    // Font of cell height 20, text colour blue, transparent background, alignment top-left.
    w.Record(0x02FB, {20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Select(w, 0);
    w.Record(0x0209, {Lo(Ref(kBlue)), Hi(Ref(kBlue))});
    w.Record(0x0102, {1});
    w.Record(0x0521, {2, 'H' | ('H' << 8), 10, 10});  // TEXTOUT "HH" at (10, 10)
    const Image image = imaging::ReadWmf(w.Build(60, 40));
    // The glyphs fall in the text's cell, right of and below its origin.
    const int inside = CountPixels(image, kBlue, 10, 10, 40, 30);
    EXPECT_GT(inside, 20);
    int anywhere = 0;
    for (Pixel p : image.Pixels())
        anywhere += p != kNone;
    // Every inked pixel that is not pure blue must lie in the cell (10, 10)-(40, 30): the count of
    // such pixels overall equals the count inside it.
    EXPECT_EQ(anywhere - CountPixels(image, kBlue), [&] {
        int partial = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 40; ++x)
                partial += image.At(x, y) != kNone && image.At(x, y) != kBlue;
        return partial;
    }()) << "anti-aliased edges only inside the cell";
    // No blue may lie above the cell's top at y = 10.
    EXPECT_EQ(0, CountPixels(image, kBlue, 0, 0, 60, 10));
}

TEST(WmfTest, ExtTextOutFillsItsOpaqueRectangleWithTheBackgroundColour)
{
    WmfWriter w;
    w.Record(0x0201, {Lo(Ref(kGreen)), Hi(Ref(kGreen))});
    // The background mode is transparent, yet the opaque rectangle below must still be filled with
    // the green background colour.
    w.Record(0x0102, {1});
    // At (2, 2), one character, ETO_OPAQUE with the rectangle (0, 0) to (30, 20).
    w.Record(0x0A32, {2, 2, 1, 2, 0, 0, 30, 20}, {'.', 0});
    const Image image = imaging::ReadWmf(w.Build(40, 30));
    // (30, 5) and (5, 20) lie just outside, so the rectangle's right and bottom edges are
    // exclusive.
    ExpectPixels(image, {{0, 0, kGreen}, {29, 19, kGreen}, {30, 5, kNone}, {5, 20, kNone}});
}

// --- bitmaps ---

TEST(WmfTest, StretchDibScalesTheBitmapAndKeepsItsRowsUpright)
{
    // Rows are given top first: red and green, then blue and white.
    const Bytes dib = testing_support::PackedDib({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
    WmfWriter w;
    // SRCCOPY, colours in the table, source 2 x 2 from (0, 0), destination 8 x 8 at (4, 4).
    w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 8, 8, 4, 4}, dib);
    const Image image = imaging::ReadWmf(w.Build(16, 16));
    // Each source pixel covers a 4 x 4 block: red at (4..7, 4..7), green to its right, blue below
    // it, white at the bottom right.
    ExpectPixels(image, {{4, 4, kRed}, {7, 7, kRed}, {8, 4, kGreen}, {11, 7, kGreen}, {4, 8, kBlue}, {11, 11, kWhite},
                         {3, 3, kNone}, {12, 12, kNone}});
}

struct RopCase {
    const char* name;
    std::uint32_t rop;
    Pixel expected;  // on a red picture, with a green bitmap pixel and a blue brush
};

class WmfRasterOpTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(WmfRasterOpTest, CombinesBitmapBrushAndPicture)
{
    const RopCase& c = GetParam();
    const Bytes dib = testing_support::PackedDib({{0x00FF00}});
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    Brush(w, kBlue);
    Select(w, 0);
    Select(w, 1);
    // The red rectangle fills the whole 4 x 4 picture, so the destination is red; the blue brush
    // is then selected as the pattern.
    Rectangle(w, 0, 0, 4, 4);
    Select(w, 2);
    // Last-first: the raster operation as two words, a 1 x 1 source at (0, 0), then a 4 x 4
    // destination at (0, 0).
    w.Record(0x0B41, {int(c.rop & 0xFFFF), int(c.rop >> 16), 1, 1, 0, 0, 4, 4, 0, 0}, dib);  // DIBSTRETCHBLT
    const Image image = imaging::ReadWmf(w.Build(4, 4));
    ExpectPixels(image, {{1, 1, c.expected}});
}

// Expected pixels follow the bitwise operations on a green source, blue pattern and red
// destination. SRCPAINT is green OR red, yellow; SRCAND is green AND red, black. NOTSRCCOPY
// inverts green to magenta, MERGECOPY is blue AND green, black, and DSTINVERT turns red into cyan.
INSTANTIATE_TEST_SUITE_P(Wmf, WmfRasterOpTest,
                         ::testing::Values(RopCase{"SRCCOPY", 0x00CC0020, kGreen},
                                           RopCase{"SRCPAINT", 0x00EE0086, MakePixel(255, 255, 0)},
                                           RopCase{"SRCAND", 0x008800C6, kBlack},
                                           RopCase{"SRCINVERT", 0x00660046, MakePixel(255, 255, 0)},
                                           RopCase{"NOTSRCCOPY", 0x00330008, MakePixel(255, 0, 255)},
                                           RopCase{"PATCOPY", 0x00F00021, kBlue},
                                           RopCase{"MERGECOPY", 0x00C000CA, kBlack},
                                           RopCase{"DSTINVERT", 0x00550009, MakePixel(0, 255, 255)},
                                           RopCase{"BLACKNESS", 0x00000042, kBlack},
                                           RopCase{"WHITENESS", 0x00FF0062, kWhite}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WmfTest, PatBltPaintsTheBrush)
{
    WmfWriter w;
    Brush(w, kGreen);
    Select(w, 0);
    w.Record(0x061D, {0x0021, 0x00F0, 4, 6, 2, 1});  // PATCOPY, 6 x 4 at (1, 2)
    const Image image = imaging::ReadWmf(w.Build(10, 10));
    // PATCOPY paints 6 x 4 from (1, 2), covering x 1 to 6 and y 2 to 5.
    ExpectPixels(image, {{1, 2, kGreen}, {6, 5, kGreen}, {7, 5, kNone}, {1, 6, kNone}});
}

// --- files written by another program (tests/data/wmf/make_fixtures.sh) ---

int CountIn(const Image& image, bool (*match)(Pixel), int x0, int y0, int x1, int y1)
{
    // Counts matching pixels in the half-open box (x0, y0)-(x1, y1); callers keep the box inside
    // the picture.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(image.At(x, y));
    return n;
}

class LibreOfficeMetafileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeMetafileTest, TheShapesAndTheWordComeOutWhereTheyWereDrawn)
{
    const std::string path = GetParam();
    // A parameter such as wmf/shapes.wmf splits into the directory wmf and the name after the
    // slash, so each parameter needs a three-letter directory.
    const Bytes file = testing_support::ReadFixture(path.substr(0, 3), path.substr(4));
    ASSERT_FALSE(file.empty());
    const Image image = imaging::DecodeImage(path, file);
    // 49.9 x 23.5 mm at 96 pixels per inch; the drawing starts 6 pixels in from its page.
    ASSERT_EQ(189, image.Width());
    ASSERT_EQ(89, image.Height());
    const auto red = [](Pixel p) { return p == kRed; };
    const auto blue = [](Pixel p) { return p == kBlue; };
    const auto light = [](Pixel p) { return imaging::Red(p) > 128 && imaging::Green(p) > 128; };
    // The square's red inside is 46 pixels each way from (21, 21). No red may lie left of x = 17
    // or from x = 72 on.
    EXPECT_EQ(46 * 46, CountIn(image, red, 21, 21, 67, 67)) << "the square's inside";
    EXPECT_EQ(0, CountIn(image, red, 72, 0, 189, 89));
    EXPECT_EQ(0, CountIn(image, red, 0, 0, 17, 89));
    // The disc has a radius of about 25 pixels, and the square (135, 35)-(155, 55) lies wholly
    // inside it.
    EXPECT_NEAR(CountIn(image, blue, 0, 0, 189, 89), 3.14159 * 25 * 25, 80) << "the disc";
    EXPECT_EQ(20 * 20, CountIn(image, blue, 135, 35, 155, 55));
    // light catches the word by its high red and green; the word must appear in the top band above
    // y = 14 and nowhere below it.
    EXPECT_GT(CountIn(image, light, 55, 0, 135, 14), 40) << "the word";
    EXPECT_EQ(0, CountIn(image, light, 0, 14, 189, 89));
}

// Test names are the three-letter directory, wmf or emf.
INSTANTIATE_TEST_SUITE_P(Wmf, LibreOfficeMetafileTest, ::testing::Values("wmf/shapes.wmf", "emf/libreoffice.emf"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

// --- damaged input ---

TEST(WmfTest, UnknownRecordsAndRecordsWithShortParametersAreSkipped)
{
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    w.Record(0x0777, {1, 2, 3});   // no such record
    w.Record(0x041B, {5});          // a rectangle short of three parameters
    w.Record(0x0538, {3, 100, 100, 100, 1, 2});  // a poly-polygon whose points are missing
    w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 8, 8, 0, 0}, {1, 2, 3});  // a damaged DIB
    Rectangle(w, 0, 0, 4, 4);
    const Image image = imaging::ReadWmf(w.Build(8, 8));
    // Only the final valid rectangle draws: (0, 0)-(4, 4) in red, with the rest left empty.
    ExpectPixels(image, {{1, 1, kRed}, {6, 6, kNone}});
}

TEST(WmfTest, DamagedFilesFailWithAClearError)
{
    // A valid 8 x 8 placeable metafile that several cases copy and damage.
    const Bytes good = WmfWriter().Build(8, 8);
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, kFailure});
    // 30 bytes end before the headers do.
    cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 30), kFailure});
    {
        Bytes b = good;
        b[22] = 7;  // metafile type
        cases.push_back({"bad type", b, kFailure});
    }
    {
        // Raw bytes: a record size of 50 words, then function 0x041B and one parameter, far longer
        // than the bytes that follow.
        Bytes b = WmfWriter().Raw({50, 0, 0, 0, 0x1B, 0x04, 1, 0}).Build(8, 8, 96, true, false);
        cases.push_back({"record past the end", b, kFailure});
    }
    {
        // A size of 0 words cannot even cover the record's own size and function fields.
        Bytes b = WmfWriter().Raw({0, 0, 0, 0, 0x1E, 0x00}).Build(8, 8, 96, true, false);
        cases.push_back({"record of no size", b, kFailure});
    }
    {
        // 0xFFFFFFFF words reach far beyond any file.
        Bytes b = WmfWriter().Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0x00}).Build(8, 8, 96, true, false);
        cases.push_back({"record of huge size", b, kFailure});
    }
    // Units per inch of 0 give no scale from the box to pixels.
    cases.push_back({"no units per inch", WmfWriter().Build(8, 8, 0), kNoSize});
    // A plain metafile whose only record is not a window record has no window to size the picture
    // from.
    cases.push_back({"plain without a window", WmfWriter().Record(0x001E, {}).Build(0, 0, 0, false), kNoSize});
    cases.push_back({"empty box", WmfWriter().Build(0, 8), kNoSize});
    // 32767 units at 1 per inch would be 32767 x 96 = 3145632 pixels a side.
    cases.push_back({"huge box", WmfWriter().Build(32767, 32767, 1), "..."});
    for (const Case& c : cases) {
        const std::string error = ReadError(imaging::ReadWmf, c.file);
        EXPECT_TRUE(testing_support::ErrorTextMatches(c.error, error)) << c.name << ": " << error;
        // ReadError yields (no error) when reading succeeds, so this check makes every case fail
        // to read.
        EXPECT_NE("(no error)", error) << c.name;
    }
}

TEST(WmfTest, TheRegistryComposesThePictureOntoBlackAndMakesItOpaque)
{
    WmfWriter w;
    Brush(w, kRed);
    NullPen(w);
    Select(w, 0);
    Select(w, 1);
    Rectangle(w, 0, 0, 2, 4);
    const Bytes file = w.Build(4, 4);
    // Going through DecodeImage with the name picture.WMF, the untouched pixel (3, 3) outside the
    // 2 x 4 rectangle must come back black rather than kNone.
    const Image image = imaging::DecodeImage("picture.WMF", file);
    ExpectPixels(image, {{0, 0, kRed}, {3, 3, kBlack}});
}

}  // namespace
