/*
 * Tests the editor's image view and the square preview: the fit-scale formulas, the lower limit on
 * scale, pixel-exact drawing checked against imaging::Resize, and scrolling by scroll bars, keys,
 * positions and mouse drags. Shown grabs the viewport as an RGB32 image, and ViewportShows checks
 * every pixel against an expected function inside the image rectangle and kBackground outside it.
 * Each fixture shows its widget and runs the event loop before any check, so that the layout and
 * the scroll bars have settled. Most tests set an image pointer first, then a scale, then read
 * ImageRect and the grabbed pixels.
 */
#include "imaging/operations/colour_effects.h"
#include "imaging/resampling/resample.h"
#include "pixmend/image_view.h"
#include "pixmend/preview_view.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using imaging::StretchFilter;
using pixmend::ImageView;
using pixmend::PreviewView;
using testing_support::PatternImage;
using testing_support::PixelText;

namespace {

// The colour every viewport pixel outside the image rectangle must have.
constexpr Pixel kBackground = MakePixel(172, 168, 153);

// Formats a size such as 800x600 for failure messages.
std::string SizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// What the viewport shows, as 0xFFRRGGBB pixels.
QImage Shown(ImageView& view)
{
    // Grabbing renders the viewport as it would be painted; converting it to RGB32 fixes the alpha
    // at FF in every pixel.
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

Pixel ShownAt(const QImage& shown, int x, int y) { return shown.pixel(x, y); }

// Sets alpha to FF so an expected pixel can be compared with the grabbed RGB32 pixels, whose alpha
// is always FF.
Pixel Opaque(Pixel p) { return p | 0xFF000000u; }

// Compares the whole viewport with what an image drawn into `rect` (by `expectedAt`, image-rect
// relative coordinates) on the background should look like. Reports the first few differences.
template <class ExpectedAt>
::testing::AssertionResult ViewportShows(const QImage& shown, QRect rect, ExpectedAt expectedAt)
{
    // Every mismatch is counted, but only the first four are described, to keep failure messages
    // short.
    int failures = 0;
    std::string report;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // A null rect contains no point, so with one every pixel must be the background and
            // expectedAt is never called.
            const Pixel expected = rect.contains(x, y) ? Opaque(expectedAt(x - rect.x(), y - rect.y())) : kBackground;
            const Pixel actual = ShownAt(shown, x, y);
            if (actual != expected && ++failures <= 4)
                report += " (" + std::to_string(x) + "," + std::to_string(y) + "): expected " + PixelText(expected) +
                          ", shown " + PixelText(actual) + ";";
        }
    }
    if (failures == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
}

// ---------------------------------------------------------------------------------------------
// The scales

struct FitCase {
    // The size of the view, the size of the picture, and the scale expected from them.
    QSize control;
    QSize image;
    double expected;
};

TEST(ImageViewFitScale, IsNinetyEightPercentOfTheTighterRatio)
{
    const FitCase cases[] = {
        {{800, 600}, {1000, 500}, 0.784},  // 0.98 x min(0.8, 1.2)
        {{800, 600}, {100, 100}, 5.88},    // enlarged: 0.98 x min(8, 6)
        {{800, 600}, {600, 800}, 0.735},   // tall: height decides
        {{150, 150}, {150, 150}, 0.98},
        {{800, 600}, {0, 0}, 1.0},  // nothing to fit
        {{0, 0}, {10, 10}, 1.0},
    };
    for (const FitCase& c : cases)
        EXPECT_NEAR(pixmend::FitScale(c.control, c.image), c.expected, 1e-12)
            << SizeText(c.image) << " in " << SizeText(c.control);
}

TEST(ImageViewFitScale, PreviewFitsTheLongerSideIntoTheSquare)
{
    // Unlike FitScale there is no 0.98 factor here: the longer side is made 150 pixels. For
    // 300x600 that is 150/600 = 0.25, and for 1000x1 it is 150/1000 = 0.15.
    const FitCase cases[] = {
        {{}, {300, 600}, 0.25},
        {{}, {60, 30}, 2.5},  // small images are enlarged
        {{}, {150, 150}, 1.0},
        {{}, {1000, 1}, 0.15},
        {{}, {0, 0}, 1.0},
    };
    for (const FitCase& c : cases)
        EXPECT_NEAR(pixmend::PreviewFitScale(c.image), c.expected, 1e-12) << SizeText(c.image);
}

TEST(ImageViewScale, IsRaisedToTheMinimum)
{
    struct Case {
        double requested;
        double expected;
    };
    // Zero, negative, tiny and NaN requests all come back as 0.001; values at or above that floor
    // are kept exactly.
    const Case cases[] = {{0.0, 0.001},    {-3.0, 0.001}, {0.0005, 0.001}, {std::numeric_limits<double>::quiet_NaN(), 0.001},
                          {0.001, 0.001}, {0.002, 0.002}, {2.5, 2.5}};
    ImageView view;
    for (const Case& c : cases) {
        view.SetScale(c.requested);
        EXPECT_EQ(view.Scale(), c.expected) << c.requested;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

class ImageViewTest : public ::testing::Test {
protected:
    // Runs the event loop after showing, so the viewport size and the scroll bars have settled
    // before anything is measured.
    void Show(QSize size)
    {
        view_.resize(size);
        view_.show();
        QCoreApplication::processEvents();
    }

    ImageView view_;
};

TEST_F(ImageViewTest, CentresASmallImageOnTheBackground)
{
    struct Case {
        int width;
        int height;
    };
    // The odd sizes check that centring rounds down through integer division, and 1x1 checks a
    // single pixel.
    const Case cases[] = {{10, 6}, {11, 7}, {1, 1}};
    Show({200, 150});
    const QSize viewport = view_.viewport()->size();
    for (const Case& c : cases) {
        const Image image = PatternImage(c.width, c.height, 3);
        view_.SetImage(&image);
        const QRect expectedRect((viewport.width() - c.width) / 2, (viewport.height() - c.height) / 2, c.width,
                                 c.height);
        EXPECT_EQ(view_.ImageRect(), expectedRect) << c.width << "x" << c.height;
        EXPECT_TRUE(ViewportShows(Shown(view_), expectedRect, [&](int x, int y) { return image.At(x, y); }))
            << c.width << "x" << c.height;
        EXPECT_FALSE(view_.horizontalScrollBar()->isVisible());
        EXPECT_FALSE(view_.verticalScrollBar()->isVisible());
        // The viewport keeps its size, so no scroll bar took room from it.
        EXPECT_EQ(view_.viewport()->size(), viewport);
    }
}

TEST_F(ImageViewTest, WithoutAnImageShowsOnlyTheBackground)
{
    Show({120, 90});
    const Image empty;
    // A null pointer and an empty image must behave the same way.
    for (const Image* image : {static_cast<const Image*>(nullptr), &empty}) {
        view_.SetImage(image);
        EXPECT_TRUE(view_.ImageRect().isNull());
        EXPECT_TRUE(ViewportShows(Shown(view_), QRect(), [](int, int) { return Pixel(0); }));
    }
}

TEST_F(ImageViewTest, NearestEnlargementShowsExactBlocksAndIgnoresAlpha)
{
    // Alpha differs in every pixel; the view shows the stored colours regardless.
    const Image image = testing_support::ImageFromRows({
        {0x00FF0000u, 0x8000FF00u},
        {0xFF0000FFu, 0x12345678u},
    });
    Show({100, 80});
    view_.SetImage(&image);
    view_.SetScale(4);
    const QRect rect = view_.ImageRect();
    ASSERT_EQ(rect.size(), QSize(8, 8));
    // At scale 4, each image pixel becomes a 4x4 block, so viewport pixel (x, y) in the rect shows
    // image pixel (x/4, y/4).
    EXPECT_TRUE(ViewportShows(Shown(view_), rect, [&](int x, int y) { return image.At(x / 4, y / 4); }));
}

TEST_F(ImageViewTest, DrawsWithItsOwnFilterAndAgainWhenTheFilterChanges)
{
    // A scale that is not a whole number, so every filter gives different pixels.
    const Image image = PatternImage(5, 4, 9);
    Show({120, 100});
    view_.SetImage(&image);
    view_.SetScale(6.5);
    // A new view starts with the nearest-neighbour filter.
    EXPECT_EQ(view_.Filter(), StretchFilter::Nearest);
    for (StretchFilter filter : {StretchFilter::Linear, StretchFilter::Lanczos, StretchFilter::Nearest}) {
        view_.SetFilter(filter);
        EXPECT_EQ(view_.Filter(), filter);
        const QRect rect = view_.ImageRect();
        ASSERT_EQ(rect.size(), QSize(33, 26));  // 32.5 rounds up, 26 exactly
        // The expected pixels are the whole picture resized with the same filter straight to the
        // shown size.
        const Image expected = imaging::Resize(image, rect.width(), rect.height(), filter);
        EXPECT_TRUE(ViewportShows(Shown(view_), rect, [&](int x, int y) { return expected.At(x, y); }))
            << static_cast<int>(filter);
    }
}

// Drawn many times smaller, a picture is drawn from a block-averaged copy of itself: on smooth
// content it looks as the filter on the whole picture would draw it, and a refresh after its
// pixels changed draws the new ones, not the copy made before.
TEST_F(ImageViewTest, APictureManyTimesSmallerLooksAsTheFilterDrawsItAndFollowsItsPixels)
{
    // Red rises across x and green rises down y, while blue alternates in 300-pixel squares,
    // giving smooth content with a few sharp edges.
    Image image(1800, 1300);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y) = MakePixel(std::uint8_t(x * 255 / 1799), std::uint8_t(y * 255 / 1299),
                                       std::uint8_t((x / 300 + y / 300) % 2 == 0 ? 40 : 220));
    Show({160, 160});
    view_.SetImage(&image);
    view_.SetFilter(StretchFilter::Lanczos);
    // 1800 x 150/1800 = 150 wide, and 1300 x 150/1800 = 108.3, shown 108 high.
    view_.SetScale(150.0 / 1800);
    const QRect rect = view_.ImageRect();
    ASSERT_EQ(rect.size(), QSize(150, 108));
    // Round two inverts the picture in place and refreshes, so drawing from a reduced copy made in
    // round one would fail the tolerances.
    for (int round = 0; round < 2; ++round) {
        const Image direct = imaging::Resize(image, rect.width(), rect.height(), StretchFilter::Lanczos);
        const QImage shown = Shown(view_);
        int largest = 0;
        long long total = 0;
        for (int y = 0; y < rect.height(); ++y) {
            for (int x = 0; x < rect.width(); ++x) {
                const Pixel a = ShownAt(shown, rect.x() + x, rect.y() + y);
                const Pixel b = direct.At(x, y);
                // Shifts of 0, 8 and 16 take the blue, green and red bytes; alpha is never
                // compared.
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int difference = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                    largest = std::max(largest, difference);
                    total += difference;
                }
            }
        }
        EXPECT_LE(largest, 40) << "round " << round;  // only at the sharp edges of the squares
        // The mean difference per channel over the whole rect must stay at most 1.
        EXPECT_LE(double(total) / (3.0 * rect.width() * rect.height()), 1.0) << "round " << round;
        imaging::Invert(image);
        view_.Refresh();
    }
}

TEST_F(ImageViewTest, RefreshAndResizeDrawAgain)
{
    Image image(6, 4, MakePixel(10, 20, 30));
    Show({100, 80});
    view_.SetImage(&image);
    // Checks the top-left shown pixel before the picture is changed, so the Refresh below is what
    // draws the new colour.
    ASSERT_EQ(ShownAt(Shown(view_), view_.ImageRect().x(), view_.ImageRect().y()), MakePixel(10, 20, 30));

    image.At(0, 0) = MakePixel(200, 100, 50);
    view_.Refresh();
    EXPECT_TRUE(ViewportShows(Shown(view_), view_.ImageRect(), [&](int x, int y) { return image.At(x, y); }));

    // The owner replaced the picture with one of another size.
    image = PatternImage(9, 3, 4);
    // The view holds only a pointer, so Refresh has to pick up the new 9x3 size through it.
    view_.Refresh();
    EXPECT_EQ(view_.ImageRect().size(), QSize(9, 3));
    EXPECT_TRUE(ViewportShows(Shown(view_), view_.ImageRect(), [&](int x, int y) { return image.At(x, y); }));

    // Resizing the widget centres the picture again in the new viewport.
    view_.resize(160, 50);
    QCoreApplication::processEvents();
    const QSize viewport = view_.viewport()->size();
    EXPECT_EQ(view_.ImageRect(), QRect((viewport.width() - 9) / 2, (viewport.height() - 3) / 2, 9, 3));
    EXPECT_TRUE(ViewportShows(Shown(view_), view_.ImageRect(), [&](int x, int y) { return image.At(x, y); }));
}

TEST_F(ImageViewTest, FitToPageFiguresInTheWidget)
{
    struct Case {
        QSize image;
        QSize scaled;
    };
    const Case cases[] = {{{1000, 500}, {784, 392}}, {{100, 100}, {588, 588}}};
    Show({800, 600});
    // The fit is worked out from the whole widget size, not the viewport: 1000x500 gives 0.784, or
    // 784x392, and 100x100 gives 5.88, or 588x588.
    view_.SetScrollBarThickness(1);
    for (const Case& c : cases) {
        const Image image = PatternImage(c.image.width(), c.image.height(), 5);
        view_.SetImage(&image);
        view_.SetScale(pixmend::FitScale(view_.size(), c.image));
        const QSize viewport = view_.viewport()->size();
        EXPECT_EQ(view_.ImageRect(), QRect(QPoint((viewport.width() - c.scaled.width()) / 2,
                                                  (viewport.height() - c.scaled.height()) / 2),
                                           c.scaled))
            << SizeText(c.image);
        EXPECT_FALSE(view_.horizontalScrollBar()->isVisible());
        EXPECT_FALSE(view_.verticalScrollBar()->isVisible());
    }
    // 100 x 100 at 5.88: nearest-neighbour pixels, so the shown colour at any point is the
    // colour of one image pixel.
    const Image image = PatternImage(100, 100, 5);
    view_.SetImage(&image);
    const QImage shown = Shown(view_);
    const QRect rect = view_.ImageRect();
    for (QPoint p : {QPoint(0, 0), QPoint(300, 200), QPoint(587, 587)}) {
        // Adding 0.5 samples the centre of a viewport pixel, and the floor of the mapped point
        // names the image pixel under it.
        const QPointF mapped = view_.ViewportToImage(QPointF(rect.topLeft() + p) + QPointF(0.5, 0.5));
        EXPECT_EQ(ShownAt(shown, rect.x() + p.x(), rect.y() + p.y()),
                  image.At(int(std::floor(mapped.x())), int(std::floor(mapped.y()))));
    }
}

TEST_F(ImageViewTest, TheSmallestScaleStillShowsADot)
{
    const Image image = PatternImage(2000, 1000, 6);
    Show({100, 80});
    view_.SetImage(&image);
    // Scale 0 is raised to 0.001, so 2000x1000 is shown as 2x1 pixels.
    view_.SetScale(0);
    const QSize viewport = view_.viewport()->size();
    EXPECT_EQ(view_.ImageRect(), QRect((viewport.width() - 2) / 2, (viewport.height() - 1) / 2, 2, 1));
    // Nearest neighbour: two columns from 0 and 1000, and a single row takes the middle one.
    const QRect rect = view_.ImageRect();
    const QImage shown = Shown(view_);
    EXPECT_EQ(ShownAt(shown, rect.x(), rect.y()), image.At(0, 499));
    EXPECT_EQ(ShownAt(shown, rect.x() + 1, rect.y()), image.At(1000, 499));
    // The pixel just right of the two-pixel image is already background.
    EXPECT_EQ(ShownAt(shown, rect.x() + 2, rect.y()), kBackground);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

class ImageViewScrollTest : public ImageViewTest {
protected:
    void SetUp() override
    {
        Show({200, 150});
        view_.SetImage(&image_);
    }

    // 400x300 in a 200x150 widget needs both scroll bars.
    const Image image_ = PatternImage(400, 300, 7);
};

TEST_F(ImageViewScrollTest, LargerImageShowsScrollBarsAndTheScrolledPart)
{
    ASSERT_TRUE(view_.horizontalScrollBar()->isVisible());
    ASSERT_TRUE(view_.verticalScrollBar()->isVisible());
    const QSize viewport = view_.viewport()->size();
    // Both bars take their room from the viewport.
    EXPECT_LT(viewport.width(), view_.contentsRect().width());
    EXPECT_LT(viewport.height(), view_.contentsRect().height());
    // The furthest scroll is the picture size minus the viewport size on each axis.
    const QPoint last(400 - viewport.width(), 300 - viewport.height());
    EXPECT_EQ(view_.horizontalScrollBar()->maximum(), last.x());
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), last.y());

    struct Case {
        QPoint requested;
        QPoint expected;
    };
    // Requests past the end stop at the last position, and negative ones stop at 0.
    const Case cases[] = {{{0, 0}, {0, 0}}, {{50, 30}, {50, 30}}, {{10000, 10000}, last}, {{-5, 40}, {0, 40}}};
    for (const Case& c : cases) {
        view_.SetScrollPosition(c.requested);
        const QPoint scroll = view_.ScrollPosition();
        EXPECT_EQ(scroll, c.expected);
        // Scrolling moves the image rect to minus the scroll position, so it starts above and left
        // of the viewport.
        EXPECT_EQ(view_.ImageRect(), QRect(-scroll, QSize(400, 300)));
        const QImage shown = Shown(view_);
        for (QPoint p : {QPoint(0, 0), QPoint(17, 33), QPoint(viewport.width() - 1, viewport.height() - 1)})
            EXPECT_EQ(ShownAt(shown, p.x(), p.y()), image_.At(p.x() + scroll.x(), p.y() + scroll.y()))
                << "scroll " << scroll.x() << "," << scroll.y() << " at " << p.x() << "," << p.y();
    }
}

TEST_F(ImageViewScrollTest, KeysScroll)
{
    const int page = view_.viewport()->height();
    struct Case {
        Qt::Key key;
        QPoint expected;  // after this key, the keys before it included
    };
    // Arrow keys move 20 pixels and page keys move one viewport height. A second Left at x = 0
    // stays at 0.
    const Case cases[] = {
        {Qt::Key_Right, {20, 0}},           {Qt::Key_Down, {20, 20}},   {Qt::Key_PageDown, {20, 20 + page}},
        {Qt::Key_PageUp, {20, 20}},         {Qt::Key_Left, {0, 20}},    {Qt::Key_Left, {0, 20}},
        {Qt::Key_Up, {0, 0}},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&view_, c.key);
        EXPECT_EQ(view_.ScrollPosition(), c.expected) << c.key;
    }
    EXPECT_EQ(ShownAt(Shown(view_), 0, 0), image_.At(0, 0));
}

TEST_F(ImageViewTest, KeysDoNothingWhenTheImageFits)
{
    const Image image = PatternImage(20, 20, 2);
    Show({200, 150});
    view_.SetImage(&image);
    const QRect before = view_.ImageRect();
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown})
        QTest::keyClick(&view_, key);
    EXPECT_EQ(view_.ScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(view_.ImageRect(), before);
}

TEST_F(ImageViewScrollTest, ScrollBarThicknessTakesRoomFromTheViewport)
{
    const QSize area = view_.contentsRect().size();
    // The standard thickness is read from a default vertical scroll bar's size hint; a thickness
    // of 0 asks for it.
    const int standard = QScrollBar(Qt::Vertical).sizeHint().width();
    ASSERT_GT(standard, 1);
    struct Case {
        int thickness;
        int bar;
    };
    // The cases alternate, so the setting is shown to switch both ways more than once.
    const Case cases[] = {{1, 1}, {0, standard}, {1, 1}, {0, standard}};
    for (const Case& c : cases) {
        view_.SetScrollBarThickness(c.thickness);
        EXPECT_EQ(view_.ScrollBarThickness(), c.thickness);
        // Both bars are visible, so the viewport loses the bar's thickness in width and in height.
        EXPECT_EQ(view_.viewport()->size(), area - QSize(c.bar, c.bar)) << c.thickness;
        EXPECT_EQ(view_.horizontalScrollBar()->maximum(), 400 - view_.viewport()->width()) << c.thickness;
        EXPECT_EQ(view_.verticalScrollBar()->maximum(), 300 - view_.viewport()->height()) << c.thickness;
    }
}

TEST_F(ImageViewTest, HugeImageEnlargedShowsTheMappedPixels)
{
    // 24 megapixels shown 8 times enlarged (48000 x 32000 on screen): only the viewport is ever
    // drawn, so this works at all, and each shown pixel is the image pixel under it.
    const Image image = PatternImage(6000, 4000, 8);
    Show({300, 200});
    view_.SetImage(&image);
    view_.SetScale(8);
    ASSERT_EQ(view_.ImageRect().size(), QSize(48000, 32000));
    // Scroll values that are not multiples of 8 start mid-pixel: at p = (0,0) the image pixel is
    // (20003/8, 15001/8) = (2500, 1875).
    const QPoint scroll(20003, 15001);
    view_.SetScrollPosition(scroll);
    ASSERT_EQ(view_.ScrollPosition(), scroll);
    const QSize viewport = view_.viewport()->size();
    const QImage shown = Shown(view_);
    for (QPoint p : {QPoint(0, 0), QPoint(5, 9), QPoint(123, 77), QPoint(viewport.width() - 1, viewport.height() - 1)}) {
        const QPointF centre = QPointF(p) + QPointF(0.5, 0.5);
        const QPointF mapped = view_.ViewportToImage(centre);
        const QPoint pixel(int(std::floor(mapped.x())), int(std::floor(mapped.y())));
        EXPECT_EQ(pixel, QPoint((p.x() + scroll.x()) / 8, (p.y() + scroll.y()) / 8));
        EXPECT_EQ(ShownAt(shown, p.x(), p.y()), image.At(pixel.x(), pixel.y())) << p.x() << "," << p.y();
        // Mapping back must return the pixel centre to within 1e-9, even at offsets of about
        // 20000.
        const QPointF back = view_.ImageToViewport(mapped);
        EXPECT_NEAR(back.x(), centre.x(), 1e-9);
        EXPECT_NEAR(back.y(), centre.y(), 1e-9);
    }
}

TEST_F(ImageViewTest, MappingFollowsTheImageRect)
{
    const Image image(2, 2, MakePixel(1, 2, 3));
    Show({100, 80});
    view_.SetImage(&image);
    view_.SetScale(4);
    const QPointF origin = view_.ImageRect().topLeft();
    struct Case {
        QPointF viewport;
        QPointF image;
    };
    // At scale 4, viewport offset (5,1) maps to (1.25,0.25). Points left of the image give
    // negative coordinates and are not clamped.
    const Case cases[] = {{{0, 0}, {0, 0}}, {{5, 1}, {1.25, 0.25}}, {{8, 8}, {2, 2}}, {{-4, 2}, {-1, 0.5}}};
    for (const Case& c : cases) {
        EXPECT_EQ(view_.ViewportToImage(origin + c.viewport), c.image);
        EXPECT_EQ(view_.ImageToViewport(c.image), origin + c.viewport);
    }
}

// ---------------------------------------------------------------------------------------------
// The preview

class ImageViewPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A thickness of 1 keeps scroll bars, when shown, one pixel thick.
        preview_.SetScrollBarThickness(1);
        preview_.show();
        QCoreApplication::processEvents();
    }

    void Send(QEvent::Type type, QPoint position, Qt::MouseButton button = Qt::LeftButton)
    {
        // A release holds no buttons, and a move carries no button of its own, only the held one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(position), QPointF(preview_.viewport()->mapToGlobal(position)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(preview_.viewport(), &event);
    }

    void Leave()
    {
        // The leave event goes to the viewport, where the mouse events are sent as well.
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(preview_.viewport(), &event);
    }

    PreviewView preview_;
    const Image image_ = PatternImage(400, 300, 11);
};

TEST_F(ImageViewPreviewTest, IsASquareWithoutFrame)
{
    EXPECT_EQ(preview_.size(), QSize(150, 150));
    preview_.SetImage(&image_);
    preview_.SetScale(pixmend::PreviewFitScale({400, 300}));
    EXPECT_EQ(preview_.viewport()->size(), QSize(150, 150));
    // 400x300 at 150/400 = 0.375 is 150x112.5, shown 113 high, and (150 - 113)/2 = 18 from the
    // top.
    EXPECT_EQ(preview_.ImageRect(), QRect(0, 18, 150, 113));  // 112.5 rounds up
}

TEST_F(ImageViewPreviewTest, DraggingAtOwnSizeMovesThePictureWithThePointer)
{
    // Dragging with the right button pans exactly as dragging with the left one does.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        preview_.SetImage(&image_);
        preview_.SetScale(1);
        preview_.SetScrollPosition({0, 0});
        Send(QEvent::MouseButtonPress, {100, 100}, button);
        EXPECT_TRUE(preview_.Dragging());
        Send(QEvent::MouseMove, {60, 80}, button);
        // Pressing at (100,100) and moving to (60,80) scrolls by the pointer's total offset,
        // reversed: (100-60, 100-80) = (40,20).
        EXPECT_EQ(preview_.ScrollPosition(), QPoint(40, 20)) << button;
        Send(QEvent::MouseMove, {70, 70}, button);
        EXPECT_EQ(preview_.ScrollPosition(), QPoint(30, 30)) << button;
        EXPECT_EQ(ShownAt(Shown(preview_), 0, 0), image_.At(30, 30)) << button;
        // With the scroll at (30,30), viewport point (100,50) shows image pixel (130,80).
        EXPECT_EQ(ShownAt(Shown(preview_), 100, 50), image_.At(130, 80)) << button;

        // Released: moving no longer pans.
        Send(QEvent::MouseButtonRelease, {70, 70}, button);
        EXPECT_FALSE(preview_.Dragging());
        Send(QEvent::MouseMove, {0, 0}, button);
        EXPECT_EQ(preview_.ScrollPosition(), QPoint(30, 30)) << button;
    }
}

TEST_F(ImageViewPreviewTest, LeavingEndsTheDrag)
{
    preview_.SetImage(&image_);
    preview_.SetScale(1);
    Send(QEvent::MouseButtonPress, {100, 100});
    // Leaving the viewport while the button is still down ends the drag, so the next move does not
    // pan.
    Leave();
    EXPECT_FALSE(preview_.Dragging());
    Send(QEvent::MouseMove, {50, 50});
    EXPECT_EQ(preview_.ScrollPosition(), QPoint(0, 0));
}

TEST_F(ImageViewPreviewTest, FittedPreviewDoesNotPan)
{
    preview_.SetImage(&image_);
    preview_.SetScale(pixmend::PreviewFitScale({400, 300}));
    const QRect before = preview_.ImageRect();
    const QImage shownBefore = Shown(preview_);
    Send(QEvent::MouseButtonPress, {100, 100});
    Send(QEvent::MouseMove, {20, 10});
    Send(QEvent::MouseButtonRelease, {20, 10});
    // The whole picture fits, so there is nothing to scroll, and a drag changes neither the
    // position nor the picture.
    EXPECT_EQ(preview_.ScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(preview_.ImageRect(), before);
    EXPECT_EQ(Shown(preview_), shownBefore);
    EXPECT_FALSE(preview_.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(preview_.verticalScrollBar()->isVisible());
}

TEST_F(ImageViewPreviewTest, WithoutAnImageMovingDoesNothing)
{
    // With no image, pressing and moving change nothing, and ImageRect stays null.
    Send(QEvent::MouseButtonPress, {100, 100});
    Send(QEvent::MouseMove, {20, 10});
    EXPECT_EQ(preview_.ScrollPosition(), QPoint(0, 0));
    EXPECT_TRUE(preview_.ImageRect().isNull());
}

}  // namespace
