#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/formats.h"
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
using testing_support::ReadError;

const char* const kFailure = "Enhanced metafile is not valid";
const char* const kNoSize = "Enhanced metafile does not state its picture size";

const Pixel kNone = 0;
const Pixel kRed = MakePixel(255, 0, 0), kGreen = MakePixel(0, 255, 0), kBlue = MakePixel(0, 0, 255);
const Pixel kWhite = MakePixel(255, 255, 255), kBlack = MakePixel(0, 0, 0);

std::int64_t Ref(Pixel p) { return imaging::Red(p) | (imaging::Green(p) << 8) | (imaging::Blue(p) << 16); }
std::int64_t F(float f) { return std::bit_cast<std::uint32_t>(f); }

EmfWriter& Brush(EmfWriter& w, int index, Pixel color) { return w.Record(39, {index, 0, Ref(color), 0}); }
EmfWriter& Pen(EmfWriter& w, int index, Pixel color, int width = 1, int style = 0)
{
    return w.Record(38, {index, style, width, 0, Ref(color)});
}
EmfWriter& Select(EmfWriter& w, std::int64_t index) { return w.Record(37, {index}); }
EmfWriter& NullPen(EmfWriter& w) { return Select(w, 0x80000008); }
EmfWriter& Rectangle(EmfWriter& w, int l, int t, int r, int b) { return w.Record(43, {l, t, r, b}); }
// A solid brush in slot 1, selected, with no pen.
EmfWriter& Fill(EmfWriter& w, Pixel color)
{
    Brush(w, 1, color);
    Select(w, 1);
    return NullPen(w);
}

// --- size ---

TEST(EmfTest, TheFrameGivesThePictureSizeAt96PixelsPerInch)
{
    EmfWriter w;
    Fill(w, kRed);
    Rectangle(w, 0, 0, 48, 24);
    // A 2 x 1 inch frame on a reference device of 96 pixels per inch.
    const Image image = imaging::ReadEmf(w.BuildWithFrame({0, 0, 191, 95}, {0, 0, 5080, 2540}));
    ASSERT_EQ(192, image.Width());
    ASSERT_EQ(96, image.Height());
    ExpectPixels(image, {{0, 0, kRed}, {47, 23, kRed}, {48, 24, kNone}});
}

TEST(EmfTest, TheFrameChoosesThePartOfTheDeviceThatIsShown)
{
    EmfWriter w;
    Fill(w, kGreen);
    Rectangle(w, 96, 96, 106, 106);
    // The frame starts one inch in and is half an inch square: 48 x 48 pixels from (96, 96).
    const Image image = imaging::ReadEmf(w.BuildWithFrame({96, 96, 143, 143}, {2540, 2540, 3810, 3810}));
    ASSERT_EQ(48, image.Width());
    ExpectPixels(image, {{0, 0, kGreen}, {9, 9, kGreen}, {10, 10, kNone}});
}

TEST(EmfTest, WithoutAFrameTheBoundsGiveTheSize)
{
    EmfWriter w;
    Fill(w, kBlue);
    Rectangle(w, 10, 20, 15, 25);
    const Image image = imaging::ReadEmf(w.BuildWithFrame({10, 20, 59, 39}, {0, 0, 0, 0}));
    ASSERT_EQ(50, image.Width());
    ASSERT_EQ(20, image.Height());
    ExpectPixels(image, {{0, 0, kBlue}, {4, 4, kBlue}, {5, 5, kNone}});
}

// --- shapes and transforms ---

TEST(EmfTest, ShapesUseTheSelectedPenAndBrush)
{
    EmfWriter w;
    Brush(w, 1, kRed);
    Pen(w, 2, kBlue);
    Select(w, 1);
    Select(w, 2);
    Rectangle(w, 2, 2, 12, 12);
    Select(w, 0x80000005);  // NULL_BRUSH: an outline only
    w.Record(42, {14, 2, 30, 18});  // ellipse
    const Image image = imaging::ReadEmf(w.Build(32, 20));
    ExpectPixels(image, {{2, 2, kBlue}, {11, 11, kBlue}, {6, 6, kRed}, {22, 10, kNone}, {22, 2, kBlue}});
}

TEST(EmfTest, PolygonsOfSixteenBitPointsAreFilled)
{
    EmfWriter w;
    Fill(w, kGreen);
    const auto pt = [](int x, int y) { return std::int64_t(std::uint16_t(x) | (std::uint32_t(std::uint16_t(y)) << 16)); };
    w.Record(86, {0, 0, 0, 0, 3, pt(0, 0), pt(20, 0), pt(0, 20)});  // POLYGON16
    const Image image = imaging::ReadEmf(w.Build(20, 20));
    ExpectPixels(image, {{2, 2, kGreen}, {15, 2, kGreen}, {15, 15, kNone}});
}

TEST(EmfTest, TheWorldTransformAndTheMapModeMoveDrawing)
{
    EmfWriter w;
    Fill(w, kRed);
    // World: scale 2 and move by (10, 0). Page: window 100 x 100 onto a viewport of 50 x 50.
    w.Record(35, {F(2), F(0), F(0), F(2), F(10), F(0)});
    w.Record(17, {8});  // MM_ANISOTROPIC
    w.Record(9, {100, 100});
    w.Record(11, {50, 50});
    Rectangle(w, 0, 0, 10, 10);  // world (10, 0)-(30, 20), device (5, 0)-(15, 10)
    const Image image = imaging::ReadEmf(w.Build(40, 40));
    ExpectPixels(image, {{5, 0, kRed}, {14, 9, kRed}, {4, 0, kNone}, {15, 5, kNone}, {10, 10, kNone}});
}

TEST(EmfTest, SaveAndRestoreBringBackTransformAndClip)
{
    EmfWriter w;
    Fill(w, kRed);
    w.Record(33, {});                               // save
    w.Record(35, {F(1), F(0), F(0), F(1), F(20), F(0)});
    w.Record(30, {0, 0, 5, 5});                     // intersect clip (device (20, 0)-(25, 5))
    Rectangle(w, 0, 0, 10, 10);
    w.Record(34, {-1});                             // restore
    Rectangle(w, 0, 10, 10, 20);
    w.Record(34, {-5});                             // nothing saved: ignored
    const Image image = imaging::ReadEmf(w.Build(40, 20));
    ExpectPixels(image, {{20, 0, kRed}, {24, 4, kRed}, {25, 5, kNone}, {0, 0, kNone}, {0, 10, kRed}, {9, 19, kRed}});
}

TEST(EmfTest, APathIsFilledAndCanClip)
{
    EmfWriter w;
    Fill(w, kBlue);
    // A triangle path, filled.
    w.Record(59, {}).Record(27, {0, 0}).Record(54, {20, 0}).Record(54, {0, 20}).Record(61, {}).Record(60, {});
    w.Record(62, {0, 0, 20, 20});
    // The same triangle moved right, as the clip for a rectangle.
    Brush(w, 2, kGreen);
    Select(w, 2);
    w.Record(59, {}).Record(27, {20, 0}).Record(54, {40, 0}).Record(54, {20, 20}).Record(61, {}).Record(60, {});
    w.Record(67, {5});  // RGN_COPY
    Rectangle(w, 20, 0, 40, 20);
    const Image image = imaging::ReadEmf(w.Build(40, 20));
    ExpectPixels(image, {{2, 2, kBlue}, {15, 15, kNone}, {22, 2, kGreen}, {35, 15, kNone}});
}

TEST(EmfTest, ClipRegionsLimitDrawing)
{
    EmfWriter w;
    Fill(w, kRed);
    // RGN_COPY of two rectangles: (0, 0)-(5, 5) and (10, 10)-(15, 15).
    w.Record(75, {64, 5, 32, 1, 2, 32, 0, 0, 15, 15, 0, 0, 5, 5, 10, 10, 15, 15});
    Rectangle(w, 0, 0, 20, 20);
    w.Record(75, {0, 5});  // back to the whole picture
    Rectangle(w, 18, 18, 20, 20);
    const Image image = imaging::ReadEmf(w.Build(20, 20));
    ExpectPixels(image, {{2, 2, kRed}, {12, 12, kRed}, {7, 7, kNone}, {2, 12, kNone}, {19, 19, kRed}});
}

// --- bitmaps and text ---

TEST(EmfTest, StretchDiBitsDrawsTheBitmapUpright)
{
    const Bytes dib = testing_support::PackedDib({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
    const Bytes info(dib.begin(), dib.begin() + 40), bits(dib.begin() + 40, dib.end());
    Bytes tail = info;
    tail.insert(tail.end(), bits.begin(), bits.end());
    EmfWriter w;
    // Destination (2, 2) 8 x 8, source (0, 0) 2 x 2; the header at 80, the pixels at 120.
    w.Record(81, {0, 0, 0, 0, 2, 2, 0, 0, 2, 2, 80, 40, 120, std::int64_t(bits.size()), 0, 0x00CC0020, 8, 8}, tail);
    const Image image = imaging::ReadEmf(w.Build(12, 12));
    ExpectPixels(image, {{2, 2, kRed}, {6, 2, kGreen}, {2, 6, kBlue}, {9, 9, kWhite}, {1, 1, kNone}, {10, 10, kNone}});
}

TEST(EmfTest, ASourceRectangleOfABottomUpDibCountsFromItsLastRow)
{
    // Source (0, 0) 1 x 1 of a bottom-up DIB is its bottom left pixel.
    const Bytes dib = testing_support::PackedDib({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
    const Bytes bits(dib.begin() + 40, dib.end());
    EmfWriter w;
    w.Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 40, 120, std::int64_t(bits.size()), 0, 0x00CC0020, 4, 4}, dib);
    const Image image = imaging::ReadEmf(w.Build(4, 4));
    ExpectPixels(image, {{0, 0, kBlue}, {3, 3, kBlue}});
}

TEST(EmfTest, PaletteIndexColoursComeFromTheSelectedPalette)
{
    EmfWriter w;
    // A palette of red, green, blue in slot 2 (version 0x300, 3 entries).
    w.Record(49, {2, 0x00030300, 0x000000FF, 0x0000FF00, 0x00FF0000});
    w.Record(48, {2});
    w.Record(39, {1, 0, 0x01000002, 0});  // a brush of palette entry 2
    Select(w, 1);
    NullPen(w);
    Rectangle(w, 0, 0, 4, 4);
    const Image image = imaging::ReadEmf(w.Build(4, 4));
    ExpectPixels(image, {{1, 1, kBlue}});
}

TEST(EmfTest, TheArcDirectionChoosesWhichWayAPieTurns)
{
    for (int direction : {1, 2}) {  // counterclockwise, clockwise
        EmfWriter w;
        Fill(w, kRed);
        w.Record(57, {direction});
        // From east to north: counterclockwise the top right quarter, clockwise the other three.
        w.Record(47, {0, 0, 40, 40, 40, 20, 20, 0});
        const Image image = imaging::ReadEmf(w.Build(40, 40));
        const Pixel other = direction == 1 ? kNone : kRed;
        ExpectPixels(image, {{28, 12, direction == 1 ? kRed : kNone}, {12, 12, other}, {12, 28, other}, {28, 28, other}});
    }
}

TEST(EmfTest, ModifyWorldTransformCombinesTransformsInOrder)
{
    struct Case {
        int mode;
        int x, y;  // where (0, 0)-(4, 4) lands after scale 2 then the change
    };
    // Current: scale 2. Change: move by (10, 0). Mode 2 moves first (x 20), mode 3 moves after
    // (x 10), mode 4 replaces (x 10, unscaled), mode 1 resets (x 0).
    for (const Case& c : {Case{2, 20, 0}, Case{3, 10, 0}, Case{4, 10, 0}, Case{1, 0, 0}}) {
        EmfWriter w;
        Fill(w, kGreen);
        w.Record(35, {F(2), F(0), F(0), F(2), F(0), F(0)});
        w.Record(36, {F(1), F(0), F(0), F(1), F(10), F(0), c.mode});
        Rectangle(w, 0, 0, 4, 4);
        const Image image = imaging::ReadEmf(w.Build(40, 20));
        const int size = c.mode == 2 || c.mode == 3 ? 8 : 4;
        ExpectPixels(image, {{c.x, c.y, kGreen}, {c.x + size - 1, size - 1, kGreen}, {c.x + size, 0, kNone}});
        if (c.x > 0)
            ExpectPixels(image, {{c.x - 1, 0, kNone}});
    }
}

TEST(EmfTest, BitBltWithoutABitmapPaintsTheBrush)
{
    EmfWriter w;
    Brush(w, 1, kGreen);
    Select(w, 1);
    w.Record(76, {0, 0, 0, 0, 1, 1, 4, 3, 0x00F00021, 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0, 0, 0, 0, 0});
    const Image image = imaging::ReadEmf(w.Build(8, 8));
    ExpectPixels(image, {{1, 1, kGreen}, {4, 3, kGreen}, {5, 3, kNone}, {1, 4, kNone}});
}

TEST(EmfTest, ExtTextOutDrawsTheCharactersAlongItsAdvances)
{
    EmfWriter w;
    // Font: em height 20 (negative), normal weight.
    w.Record(82, {3, -20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Select(w, 3);
    w.Record(24, {Ref(kRed)});   // text colour
    w.Record(18, {1});           // transparent background
    // "II" at (5, 5), top-left aligned, advances 20 and 20: the second I starts 20 pixels on.
    Bytes text = {'I', 0, 'I', 0};
    const Bytes dx = {20, 0, 0, 0, 20, 0, 0, 0};
    text.insert(text.end(), dx.begin(), dx.end());
    w.Record(84, {0, 0, 0, 0, 1, F(1), F(1), 5, 5, 2, 76, 0, 0, 0, 0, 0, 80}, text);
    const Image image = imaging::ReadEmf(w.Build(60, 40));
    const auto column = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += image.At(x, y) == kRed;
        return n;
    };
    EXPECT_GT(column(5, 15), 10);
    EXPECT_EQ(0, column(15, 25));
    EXPECT_GT(column(25, 35), 10);
    EXPECT_EQ(0, column(35, 60));
    EXPECT_EQ(column(5, 15), column(25, 35)) << "the same glyph twice";
}

// --- files written by another program (tests/data/emf/make_fixtures.sh) ---

int CountIn(const Image& image, Pixel p, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += image.At(x, y) == p;
    return n;
}

TEST(EmfFixtureTest, GnuplotShapesComeOutWhereTheyWereDrawn)
{
    const Bytes file = testing_support::ReadFixture("emf", "shapes.emf");
    ASSERT_FALSE(file.empty());
    const Image image = imaging::DecodeImage("shapes.emf", file);
    // gnuplot's frame is 52.74 x 26.37 mm: 199.3 x 99.7 pixels at 96 per inch.
    ASSERT_EQ(199, image.Width());
    ASSERT_EQ(100, image.Height());
    // The square covers (25, 25) to (75, 75), the disc has radius 25 around (150, 50); edges may
    // fall a pixel either way.
    EXPECT_EQ(48 * 48, CountIn(image, kRed, 26, 26, 74, 74));
    EXPECT_EQ(0, CountIn(image, kRed, 80, 0, image.Width(), image.Height()));
    ExpectPixels(image, {{150, 50, kBlue}, {150, 28, kBlue}, {128, 50, kBlue}, {172, 50, kBlue}, {130, 30, kBlack},
                         {5, 95, kBlack}, {100, 50, kBlack}});
    EXPECT_NEAR(CountPixels(image, kBlue), 3.14159 * 25 * 25, 60);
    // The white word sits above the middle, inside the top fifth.
    int white = 0, whiteOutside = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (imaging::Red(image.At(x, y)) > 128 && imaging::Green(image.At(x, y)) > 128) {
                const bool inWord = y < 20 && x > 50 && x < 150;
                (inWord ? white : whiteOutside) += 1;
            }
    EXPECT_GT(white, 60);
    EXPECT_EQ(0, whiteOutside);
}

TEST(EmfFixtureTest, AGnuplotPlotHasItsBackgroundCurveAndTexts)
{
    const Bytes file = testing_support::ReadFixture("emf", "plot.emf");
    ASSERT_FALSE(file.empty());
    const Image image = imaging::DecodeImage("plot.emf", file);
    // The frame is 84.38 x 52.74 mm.
    ASSERT_EQ(319, image.Width());
    ASSERT_EQ(199, image.Height());
    const int pixels = image.Width() * image.Height();
    EXPECT_GT(CountPixels(image, kWhite), pixels * 3 / 4);
    int green = 0;
    for (Pixel p : image.Pixels())
        green += imaging::Green(p) > 100 && imaging::Red(p) < 60 && imaging::Blue(p) < 60;
    EXPECT_GT(green, 400) << "the curve";
    // The title "sin(x)" is dark writing in the top band, around the middle.
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < 220; ++x)
            dark += imaging::Red(image.At(x, y)) < 100;
    EXPECT_GT(dark, 30);
}

// --- damaged input ---

TEST(EmfTest, BadObjectIndexesAndShortRecordsAreSkipped)
{
    EmfWriter w;
    Fill(w, kRed);
    Select(w, 70000);                   // beyond any table
    w.Record(40, {0xFFFFFFFF});         // delete nothing
    w.Record(39, {0xFFFFFFFF, 0, Ref(kGreen), 0});  // create outside the table
    w.Record(43, {1});                  // rectangle short of three values
    w.Record(3, {0, 0, 0, 0, 0x40000000});  // a polygon claiming a billion points
    w.Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x7FFFFFF0, 40, 0, 0, 0, 0x00CC0020, 8, 8});  // bitmap offset outside
    w.Record(75, {0x7FFFFFFF, 1});      // a region larger than its record
    w.Record(999, {1, 2, 3});           // unknown
    w.Record(70, {4, 0x12345678});      // a comment
    Rectangle(w, 0, 0, 4, 4);
    const Image image = imaging::ReadEmf(w.Build(8, 8));
    ExpectPixels(image, {{1, 1, kRed}, {6, 6, kNone}});
}

TEST(EmfTest, DamagedFilesFailWithAClearError)
{
    const Bytes good = EmfWriter().Build(8, 8);
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, kFailure});
    cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 60), kFailure});
    {
        Bytes b = good;
        b[40] = 'X';
        cases.push_back({"bad signature", b, kFailure});
    }
    {
        Bytes b = good;
        b[4] = 200;  // header size past the end
        cases.push_back({"header past the end", b, kFailure});
    }
    cases.push_back({"record past the end", EmfWriter().Raw({43, 0, 0, 0, 0, 1, 0, 0}).Build(8, 8, false), kFailure});
    cases.push_back({"record of no size", EmfWriter().Raw({43, 0, 0, 0, 0, 0, 0, 0}).Build(8, 8, false), kFailure});
    cases.push_back({"record size not in whole values", EmfWriter().Raw({33, 0, 0, 0, 10, 0, 0, 0, 0, 0}).Build(8, 8, false),
                     kFailure});
    cases.push_back({"no frame nor bounds", EmfWriter().BuildWithFrame({5, 5, 0, 0}, {0, 0, -1, -1}), kNoSize});
    cases.push_back({"huge frame", EmfWriter().BuildWithFrame({0, 0, 1, 1}, {0, 0, 2000000000, 2000000000}), "..."});
    for (const Case& c : cases) {
        const std::string error = ReadError(imaging::ReadEmf, c.file);
        EXPECT_TRUE(testing_support::ErrorTextMatches(c.error, error)) << c.name << ": " << error;
        EXPECT_NE("(no error)", error) << c.name;
    }
}

TEST(EmfTest, HugeCoordinatesAreDrawnClippedToThePicture)
{
    EmfWriter w;
    Fill(w, kRed);
    Rectangle(w, -2000000000, -2000000000, 2000000000, 2000000000);
    Pen(w, 2, kBlue, 3);
    Select(w, 2);
    w.Record(27, {-2000000000, 4}).Record(54, {2000000000, 4});
    w.Record(42, {-2000000000, -5, 2000000000, 5});
    const Image image = imaging::ReadEmf(w.Build(10, 10));
    ExpectPixels(image, {{0, 0, kRed}, {9, 9, kRed}, {5, 4, kBlue}});
    EXPECT_EQ(0, CountPixels(image, kNone));
}

TEST(EmfTest, TheRegistryComposesThePictureOntoBlackAndMakesItOpaque)
{
    EmfWriter w;
    Fill(w, kGreen);
    Rectangle(w, 0, 0, 2, 4);
    const Image image = imaging::DecodeImage("picture.emf", w.Build(4, 4));
    ExpectPixels(image, {{0, 0, kGreen}, {3, 3, kBlack}});
}

}  // namespace
