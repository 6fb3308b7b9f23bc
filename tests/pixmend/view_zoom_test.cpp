// The main view's zoom: the steps, the pair "Fit to Page" / "Original Size" from the menu and the
// toolbar, the keys and the wheel, panning, and the selection band at other scales.

#include "imaging/formats.h"
#include "imaging/operations/crop.h"
#include "pixmend/image_view.h"
#include "pixmend/preview_view.h"
#include "pixmend/main_window.h"
#include "pixmend/panels/selection_panel.h"
#include "pixmend/rubber_band.h"
#include "pixmend/selection_band.h"
#include "pixmend/view_zoom.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/selection_printers.h"
#include "support/test_files.h"
#include "support/window_controls.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>

using imaging::Image;
using imaging::SelectionRect;
using pixmend::ImageView;
using pixmend::TForm1;
using testing_support::Find;
using testing_support::Press;
using testing_support::TempFolder;

namespace {

// ---- The steps ------------------------------------------------------------------------------------

TEST(ZoomSteps, RunFromAnEighthToSixteenTimes)
{
    const auto steps = pixmend::ZoomSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_DOUBLE_EQ(steps.front(), 0.125);
    EXPECT_DOUBLE_EQ(steps.back(), 16.0);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i - 1], steps[i]);
}

TEST(ZoomSteps, SteppingGoesToTheNextStepEitherWay)
{
    struct Row {
        double from;
        int steps;
        double expected;
    };
    const Row rows[] = {
        {1, 1, 1.5},         {1, -1, 2.0 / 3},     {1, 4, 4},           {1, -2, 0.5},
        {0.784, 1, 1},       {0.784, -1, 2.0 / 3}, // a fitted scale steps to its neighbours
        {0.5, -1, 1.0 / 3},  {1.0 / 3, 1, 0.5},    {2.0 / 3, 1, 1},     // landing on a step counts as that step
        {0.5 * (1 + 1e-12), -1, 1.0 / 3},          // a hair off a step is that step
        {0.125, -1, 0.125},  {16, 1, 16},          {1, 40, 16},         {1, -40, 0.125},
        {20, -1, 16},        {20, 1, 20},          {0.01, 1, 0.125},    {0.01, -1, 0.01},
        {3, 0, 3},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(pixmend::SteppedScale(row.from, row.steps), row.expected) << row.from << " by " << row.steps;
}

TEST(ZoomSteps, PercentagesShowAtMostOneDecimal)
{
    const std::pair<double, const char*> rows[] = {
        {1, "100%"}, {0.125, "12.5%"}, {1.0 / 6, "16.7%"}, {2.0 / 3, "66.7%"}, {16, "1600%"}, {0.784, "78.4%"}, {1.5, "150%"},
    };
    for (const auto& [scale, text] : rows)
        EXPECT_EQ(pixmend::ZoomPercentText(scale), text);
}

// ---- The window -----------------------------------------------------------------------------------

class ViewZoomTest : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> Start(int width, int height)
    {
        picture_ = testing_support::PatternImage(width, height, 5);
        const QString path = folder_.File(QStringLiteral("picture.bmp"));
        EXPECT_TRUE(imaging::SaveImageFile(picture_, QFile::encodeName(path).toStdString()));
        return StartWith(path);
    }

    std::unique_ptr<TForm1> StartWith(const QString& path) { return pixmend_test::ShowEditor(path, folder_.Path()); }

    static void Keys(TForm1& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, key, modifiers);
    }

    static void Wheel(ImageView* view, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = view->viewport();
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    // The four check marks: Fit to Page on the toolbar and in the menu, Original Size likewise.
    static std::array<bool, 4> Checks(TForm1& window)
    {
        return {Find(window, "FitToWinButton")->isChecked(), Find(window, "MenuFitToPage")->isChecked(),
                Find(window, "NoZoomButton")->isChecked(), Find(window, "MenuNoZoomButton")->isChecked()};
    }
    static constexpr std::array<bool, 4> kFitted{true, true, false, false};
    static constexpr std::array<bool, 4> kOriginal{false, false, true, true};
    static constexpr std::array<bool, 4> kNeither{false, false, false, false};

    double FitNow(TForm1& window) const
    {
        return pixmend::FitScale(window.imageView()->size(), QSize(picture_.Width(), picture_.Height()));
    }

    static QString ZoomText(TForm1& window) { return Find<QLabel>(window, "ZoomText")->text(); }

    TempFolder folder_;
    Image picture_;
};

// The menu item toggles its own check mark before the handler runs; the toolbar button does not.
// Both must end in the same state, and in that state the view must refit (or not) on resizing.
TEST_F(ViewZoomTest, TheMenuItemsDoWhatTheToolbarButtonsDo)
{
    const std::pair<const char*, const char*> ways[] = {{"NoZoomButton", "FitToWinButton"},
                                                        {"MenuNoZoomButton", "MenuFitToPage"}};
    for (const auto& [original, fit] : ways) {
        SCOPED_TRACE(original);
        auto window = Start(1200, 900);
        ImageView* view = window->imageView();
        ASSERT_DOUBLE_EQ(view->Scale(), FitNow(*window));

        Press(*window, original);
        EXPECT_EQ(view->Scale(), 1.0);
        EXPECT_EQ(view->ScrollBarThickness(), 0);
        EXPECT_EQ(Checks(*window), kOriginal);
        EXPECT_EQ(ZoomText(*window), "100%");
        window->resize(800, 600);
        QApplication::processEvents();
        EXPECT_EQ(view->Scale(), 1.0) << "Original Size keeps its scale when the window changes";
        Press(*window, original);  // chosen again: nothing changes
        EXPECT_EQ(view->Scale(), 1.0);
        EXPECT_EQ(Checks(*window), kOriginal);

        Press(*window, fit);
        EXPECT_DOUBLE_EQ(view->Scale(), FitNow(*window));
        EXPECT_EQ(view->ScrollBarThickness(), 1);
        EXPECT_EQ(Checks(*window), kFitted);
        window->resize(1000, 700);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(view->Scale(), FitNow(*window)) << "Fit to Page refits when the window changes";
        Press(*window, fit);
        EXPECT_EQ(Checks(*window), kFitted);
        EXPECT_DOUBLE_EQ(view->Scale(), FitNow(*window));
    }
}

TEST_F(ViewZoomTest, WithoutAPictureNoItemMovesTheCheckMarks)
{
    auto window = StartWith(folder_.File("missing.png"));
    for (const char* item : {"MenuNoZoomButton", "NoZoomButton", "MenuFitToPage", "FitToWinButton", "MenuZoomIn"}) {
        Press(*window, item);
        EXPECT_EQ(Checks(*window), kFitted) << item;
    }
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0}) {
        Keys(*window, key);
        EXPECT_EQ(Checks(*window), kFitted) << key;
    }
    EXPECT_EQ(ZoomText(*window), "");
}

// From a fitted 400 x 300 picture (fitted at about 184 %) through the steps with the keys; the
// marks show Fit only when fitted and Original Size only at 100 %.
TEST_F(ViewZoomTest, KeysStepThroughTheZoomsAndTheStatusBarShowsThem)
{
    auto window = Start(400, 300);
    ImageView* view = window->imageView();
    const double fitted = view->Scale();
    ASSERT_GT(fitted, 1.5);
    ASSERT_LT(fitted, 2.0);
    EXPECT_EQ(ZoomText(*window), pixmend::ZoomPercentText(fitted));

    struct Row {
        Qt::Key key;
        double scale;
        const char* text;
        std::array<bool, 4> checks;
    };
    const Row rows[] = {
        {Qt::Key_Plus, 2, "200%", kNeither},    {Qt::Key_Equal, 3, "300%", kNeither},
        {Qt::Key_Minus, 2, "200%", kNeither},   {Qt::Key_Minus, 1.5, "150%", kNeither},
        {Qt::Key_Minus, 1, "100%", kOriginal},  {Qt::Key_Minus, 2.0 / 3, "66.7%", kNeither},
        {Qt::Key_0, fitted, nullptr, kFitted},  {Qt::Key_Minus, 1.5, "150%", kNeither},
        {Qt::Key_1, 1, "100%", kOriginal},      {Qt::Key_Minus, 2.0 / 3, "66.7%", kNeither},
        {Qt::Key_1, 1, "100%", kOriginal},
    };
    for (const Row& row : rows) {
        Keys(*window, row.key);
        SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
        EXPECT_DOUBLE_EQ(view->Scale(), row.scale);
        EXPECT_EQ(Checks(*window), row.checks);
        if (row.text) {
            EXPECT_EQ(ZoomText(*window), row.text);
        }
    }

    // A zoomed view keeps its zoom when the window changes; a fitted one refits.
    Keys(*window, Qt::Key_Plus);
    window->resize(700, 500);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
    EXPECT_EQ(view->ScrollBarThickness(), 0);
    Keys(*window, Qt::Key_0);
    EXPECT_DOUBLE_EQ(view->Scale(), FitNow(*window));
    EXPECT_EQ(ZoomText(*window), pixmend::ZoomPercentText(FitNow(*window)));
}

// Ctrl+wheel zooms one step a notch and keeps the picture point under the pointer where it is.
TEST_F(ViewZoomTest, CtrlWheelZoomsAroundThePointer)
{
    auto window = Start(1600, 1200);
    ImageView* view = window->imageView();
    Press(*window, "NoZoomButton");
    view->SetScrollPosition(QPoint(300, 200));
    const QPoint pointer(250, 180);
    const QPointF under = view->ViewportToImage(QPointF(pointer));

    Wheel(view, pointer, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
    EXPECT_EQ(Checks(*window), kNeither);
    const QPointF after = view->ImageToViewport(under);
    EXPECT_NEAR(after.x(), pointer.x(), 1.0);
    EXPECT_NEAR(after.y(), pointer.y(), 1.0);

    // Half notches add up to one step; two notches back are two steps.
    Wheel(view, pointer, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
    Wheel(view, pointer, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 2.0);
    Wheel(view, pointer, QPoint(0, -240), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0);
    EXPECT_EQ(Checks(*window), kOriginal);
    const QPointF back = view->ImageToViewport(under);
    EXPECT_NEAR(back.x(), pointer.x(), 1.0);
    EXPECT_NEAR(back.y(), pointer.y(), 1.0);
    EXPECT_EQ(ZoomText(*window), "100%");
}

// The picture pans at any zoom: the plain wheel vertically, Shift+wheel horizontally, the middle
// button by dragging (the picture follows the pointer).
TEST_F(ViewZoomTest, TheWheelAndTheMiddleButtonPan)
{
    auto window = Start(400, 300);
    ImageView* view = window->imageView();
    Keys(*window, Qt::Key_1);
    for (int i = 0; i < 4; ++i)
        Keys(*window, Qt::Key_Plus);  // 150, 200, 300, 400 %
    ASSERT_DOUBLE_EQ(view->Scale(), 4.0);
    view->SetScrollPosition(QPoint(500, 400));
    const QPoint start = view->ScrollPosition();
    ASSERT_EQ(start, QPoint(500, 400));
    const QPoint middle = view->viewport()->rect().center();

    Wheel(view, middle, QPoint(0, -120), Qt::NoModifier);
    const QPoint down = view->ScrollPosition();
    EXPECT_EQ(down.x(), start.x());
    EXPECT_GT(down.y(), start.y());
    Wheel(view, middle, QPoint(0, -120), Qt::ShiftModifier);
    const QPoint right = view->ScrollPosition();
    EXPECT_GT(right.x(), down.x());
    EXPECT_EQ(right.y(), down.y());
    EXPECT_DOUBLE_EQ(view->Scale(), 4.0) << "panning does not zoom";

    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::MiddleButton, {}, middle);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(-30, 20)), QPointF(viewport->mapToGlobal(middle + QPoint(-30, 20))),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, middle + QPoint(-30, 20));
    EXPECT_EQ(view->ScrollPosition(), right + QPoint(30, -20));
}

// The preview beside it keeps its own scale whatever the main view does, and does not zoom.
TEST_F(ViewZoomTest, ThePreviewIsNotZoomed)
{
    auto window = Start(400, 300);
    auto* preview = window->findChild<pixmend::PreviewView*>("ImgView321");
    ASSERT_NE(preview, nullptr);
    const double scale = preview->Scale();
    Keys(*window, Qt::Key_Plus);
    Keys(*window, Qt::Key_1);
    Wheel(preview, QPoint(75, 75), QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(preview->Scale(), scale);
    EXPECT_DOUBLE_EQ(window->imageView()->Scale(), 1.0);
}

// ---- The selection band at other zooms ---------------------------------------------------------

class ZoomedSelectionTest : public ViewZoomTest, public ::testing::WithParamInterface<double> {
protected:
    static void Type(QSpinBox* edit, int value)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
    }

    static pixmend::SelectionLocation Shown(TForm1& window)
    {
        return {Find<QSpinBox>(window, "LeftEdit")->value(), Find<QSpinBox>(window, "TopEdit")->value(),
                Find<QSpinBox>(window, "WidthEdit")->value(), Find<QSpinBox>(window, "HeightEdit")->value()};
    }

    // A document position on the screen: whole pixels at these zooms.
    static QPoint Screen(TForm1& window, double x, double y)
    {
        const QPointF p = window.imageView()->ImageToViewport({x, y});
        EXPECT_DOUBLE_EQ(p.x(), std::round(p.x()));
        EXPECT_DOUBLE_EQ(p.y(), std::round(p.y()));
        return {int(std::lround(p.x())), int(std::lround(p.y()))};
    }

    static void Drag(TForm1& window, QPoint from, QPoint to)
    {
        QWidget* viewport = window.imageView()->viewport();
        ASSERT_TRUE(viewport->rect().contains(from));
        ASSERT_TRUE(viewport->rect().contains(to));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    // A 400 x 300 picture zoomed to the parameter with the keys from 100 %, scrolled so that
    // document (90, 90) is the top-left of the view, with the selection typed as (100, 100),
    // 100 x 50.
    std::unique_ptr<TForm1> StartZoomed()
    {
        auto window = Start(400, 300);
        Keys(*window, Qt::Key_1);
        const double zoom = GetParam();
        while (window->imageView()->Scale() < zoom)
            Keys(*window, Qt::Key_Plus);
        while (window->imageView()->Scale() > zoom)
            Keys(*window, Qt::Key_Minus);
        EXPECT_DOUBLE_EQ(window->imageView()->Scale(), zoom);
        window->imageView()->SetScrollPosition(QPoint(int(90 * zoom), int(90 * zoom)));
        Press(*window, "InsertSelectionBtn");
        Type(Find<QSpinBox>(*window, "LeftEdit"), 100);
        Type(Find<QSpinBox>(*window, "TopEdit"), 100);
        Type(Find<QSpinBox>(*window, "WidthEdit"), 100);
        Type(Find<QSpinBox>(*window, "HeightEdit"), 50);
        Press(*window, "UpdateSelectionBtn");
        EXPECT_EQ(*window->Selection(), (SelectionRect{100, 100, 200, 150}));
        return window;
    }
};

TEST_P(ZoomedSelectionTest, ADragGivesPictureCoordinates)
{
    auto window = StartZoomed();
    const QPointF mapped = window->imageView()->ViewportToImage(QPointF(Screen(*window, 124, 118)));
    EXPECT_DOUBLE_EQ(mapped.x(), 124);
    EXPECT_DOUBLE_EQ(mapped.y(), 118);

    // Moving: the corner goes where the pointer went, in picture pixels.
    Drag(*window, Screen(*window, 120, 110), Screen(*window, 150, 130));
    EXPECT_EQ(*window->Selection(), (SelectionRect{130, 120, 230, 170}));
    EXPECT_EQ(Shown(*window), (pixmend::SelectionLocation{130, 120, 100, 50}));

    // The right edge's handle sits on the last screen column of the band, in the middle row.
    const QPoint right = Screen(*window, 230, 144) - QPoint(1, 0);
    Drag(*window, right, Screen(*window, 250, 144));
    EXPECT_EQ(*window->Selection(), (SelectionRect{130, 120, 250, 170}));

    // The bottom-right handle keeps the proportions: 120 x 50 dragged to a height of 60.
    const QPoint corner = Screen(*window, 250, 170) - QPoint(1, 1);
    Drag(*window, corner, Screen(*window, 250, 180));
    EXPECT_EQ(*window->Selection(), (SelectionRect{130, 120, 274, 180}));
    EXPECT_EQ(window->findChild<pixmend::RubberBand*>()->Rect(), *window->Selection());
}

TEST_P(ZoomedSelectionTest, TheMiddleButtonPansOverTheBand)
{
    auto window = StartZoomed();
    ImageView* view = window->imageView();
    const QPoint inside = Screen(*window, 150, 120);
    const QPoint before = view->ScrollPosition();
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::MiddleButton, {}, inside);
    QMouseEvent move(QEvent::MouseMove, QPointF(inside - QPoint(10, 10)), QPointF(viewport->mapToGlobal(inside - QPoint(10, 10))),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, inside - QPoint(10, 10));
    EXPECT_EQ(*window->Selection(), (SelectionRect{100, 100, 200, 150})) << "the band did not move";
    // At 50 % the whole picture fits, so there is nothing to pan.
    EXPECT_EQ(view->ScrollPosition(), GetParam() > 1 ? before + QPoint(10, 10) : before);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedSelectionTest, ::testing::Values(0.5, 4.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param < 1 ? std::string("Half") : std::string("FourTimes");
                         });

}  // namespace
