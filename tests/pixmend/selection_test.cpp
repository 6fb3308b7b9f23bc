// The selection rectangle, its rubber band and Crop: the band's rules on their own, then the real
// window driven through its buttons, edits and synthetic mouse events on the picture.

#include "imaging/formats.h"
#include "imaging/operations/geometry.h"
#include "pixmend/image_view.h"
#include "pixmend/main_window.h"
#include "pixmend/rubber_band.h"
#include "pixmend/selection_band.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/selection_printers.h"
#include "support/test_files.h"
#include "support/window_controls.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

using imaging::Image;
using imaging::SelectionRect;
using pixmend::BandEdges;
using pixmend::BandMapping;
using pixmend::BandZone;
using pixmend::Placement;
using pixmend::SelectionBand;
using pixmend::SelectionLocation;
using pixmend::TForm1;
using testing_support::Find;
using testing_support::ImagesEqual;
using testing_support::Press;
using testing_support::TempFolder;

namespace {

// Gives each zone a printable name, so a failed EXPECT_STREQ shows "Move" or "TopLeft" rather than
// a bare number.
const char* ZoneName(BandZone zone)
{
    switch (zone) {
    case BandZone::None: return "None";
    case BandZone::Move: return "Move";
    case BandZone::Left: return "Left";
    case BandZone::Top: return "Top";
    case BandZone::Right: return "Right";
    case BandZone::Bottom: return "Bottom";
    case BandZone::TopLeft: return "TopLeft";
    case BandZone::TopRight: return "TopRight";
    case BandZone::BottomLeft: return "BottomLeft";
    case BandZone::BottomRight: return "BottomRight";
    }
    // Reached only for a value that none of the cases above names.
    return "?";
}

// A default-constructed band with only its rectangle set, so every row or case starts from the
// same state and not from an earlier drag.
SelectionBand BandAt(const SelectionRect& rect)
{
    SelectionBand band;
    band.SetRect(rect);
    return band;
}

// ---- The band's rules, without a window ---------------------------------------------------------

struct ZoneRow {
    SelectionRect rect;
    // The probed point in viewport pixels. With the default mapping used below, these are the
    // document coordinates themselves.
    QPoint point;
    BandZone zone;
    // The pointer shape the zone is expected to ask for.
    Qt::CursorShape cursor;
};

// The band (10, 20)-(110, 70) on screen at scale 1: last column 109, last row 69, middle column 59,
// middle row 44.
constexpr SelectionRect kScreenBand{10, 20, 110, 70};

// A corner grabs from up to 4 pixels beyond its last row or column: 113 is 4 past column 109 and
// still grabs BottomRight, while 114 is 5 past and gives None. A side grabs only near its middle:
// (109, 44) is Right, but (109, 49) on the same column is Move.
TEST(SelectionBandRules, HitZonesAndTheirPointers)
{
    const ZoneRow rows[] = {
        {kScreenBand, {109, 69}, BandZone::BottomRight, Qt::SizeFDiagCursor},
        {kScreenBand, {113, 73}, BandZone::BottomRight, Qt::SizeFDiagCursor},  // 4 away still grabs
        {kScreenBand, {114, 69}, BandZone::None, Qt::ArrowCursor},             // 5 away does not
        {kScreenBand, {10, 69}, BandZone::BottomLeft, Qt::SizeBDiagCursor},
        {kScreenBand, {6, 65}, BandZone::BottomLeft, Qt::SizeBDiagCursor},
        {kScreenBand, {109, 20}, BandZone::TopRight, Qt::SizeBDiagCursor},
        {kScreenBand, {10, 20}, BandZone::TopLeft, Qt::SizeFDiagCursor},
        {kScreenBand, {14, 24}, BandZone::TopLeft, Qt::SizeFDiagCursor},
        {kScreenBand, {109, 44}, BandZone::Right, Qt::SizeHorCursor},
        {kScreenBand, {105, 40}, BandZone::Right, Qt::SizeHorCursor},
        {kScreenBand, {109, 49}, BandZone::Move, Qt::ArrowCursor},  // a side grabs only at its middle
        {kScreenBand, {59, 69}, BandZone::Bottom, Qt::SizeVerCursor},
        {kScreenBand, {59, 20}, BandZone::Top, Qt::SizeVerCursor},
        {kScreenBand, {63, 16}, BandZone::Top, Qt::SizeVerCursor},
        {kScreenBand, {10, 44}, BandZone::Left, Qt::SizeHorCursor},
        {kScreenBand, {6, 44}, BandZone::Left, Qt::SizeHorCursor},
        {kScreenBand, {5, 44}, BandZone::None, Qt::ArrowCursor},
        {kScreenBand, {60, 40}, BandZone::Move, Qt::ArrowCursor},
        {kScreenBand, {15, 30}, BandZone::Move, Qt::ArrowCursor},
        {kScreenBand, {200, 200}, BandZone::None, Qt::ArrowCursor},
        // On a band 4 pixels wide every point near a corner is the bottom-right one first.
        {{10, 20, 14, 24}, {11, 21}, BandZone::BottomRight, Qt::SizeFDiagCursor},
        {{10, 20, 14, 24}, {7, 25}, BandZone::BottomLeft, Qt::SizeBDiagCursor},
    };
    for (const ZoneRow& row : rows) {
        // The empty braces give the default mapping, so screen and document pixels coincide here.
        const BandZone zone = BandAt(row.rect).ZoneAt({}, row.point);
        // Streams the point so that the failing row can be told apart from the others.
        EXPECT_STREQ(ZoneName(zone), ZoneName(row.zone)) << row.point.x() << ", " << row.point.y();
        // The cursor depends only on the zone. TopLeft and BottomRight share the forward diagonal,
        // TopRight and BottomLeft the backward one, and both Move and None show the arrow.
        EXPECT_EQ(SelectionBand::CursorFor(zone), row.cursor) << ZoneName(zone);
    }
}

TEST(SelectionBandRules, EdgesFollowScaleAndOffsetRoundedToWholePixels)
{
    // Offset (5.5, 7) and scale 2. Left is 5.5 + 1.25 * 2 = 8, top is 7 + 2 * 2 = 11, right is 5.5
    // + 10.5 * 2 = 26.5, which gives 26, so the half goes to even, and bottom is 7 + 8 * 2 = 23.
    const BandMapping mapping{5.5, 7, 2, 2};
    EXPECT_EQ(BandAt({1.25f, 2, 10.5f, 8}).Edges(mapping), (BandEdges{8, 11, 26, 23}));
    EXPECT_EQ(BandAt({0, 0, 1, 1}).Edges({}), (BandEdges{0, 0, 1, 1}));
    // A band enlarged beyond reason still has edges, held far outside any view.
    const BandEdges huge = BandAt({-1e30f, 0, 1e30f, 10}).Edges(mapping);
    EXPECT_LT(huge.left, -1000000);
    EXPECT_GT(huge.right, 1000000);

    // Order: the four corners (top-left, top-right, bottom-left, bottom-right), then the top and
    // bottom middles, then the left and right middles. Corners sit on the last column 109 and last
    // row 69, and the middles are (10 + 109) / 2 = 59 and (20 + 69) / 2 = 44 in integer division.
    const std::array<QPoint, 8> handles = SelectionBand::HandleCentres({10, 20, 110, 70});
    const std::array<QPoint, 8> expected = {QPoint(10, 20), QPoint(109, 20), QPoint(10, 69), QPoint(109, 69),
                                            QPoint(59, 20), QPoint(59, 69),  QPoint(10, 44), QPoint(109, 44)};
    EXPECT_EQ(handles, expected);
    // The index names the bottom-right corner, the handle that keeps proportions and is drawn
    // yellow in the drawing test.
    EXPECT_EQ(handles[SelectionBand::kProportionalHandle], QPoint(109, 69));
}

// One drag: the zone grabbed, the pointer position in document coordinates, and the rectangle
// DraggedRect should return.
struct DragRow {
    const char* what;
    BandZone zone;
    QPointF point;
    SelectionRect expected;
};

// A dragged side goes straight to the pointer, but never closer than 16 to the opposite side.
// Right dragged to 50 stops at 100 + 16 = 116, and Left dragged to 199 stops at 200 - 16 = 184. A
// Move puts the band's top-left at the point and keeps its 100 x 50 size.
TEST(SelectionBandRules, DraggedSidesGoToThePointerAndStopAtSixteen)
{
    const SelectionRect old{100, 100, 200, 150};
    const DragRow rows[] = {
        {"move keeps the size", BandZone::Move, {130, 120}, {130, 120, 230, 170}},
        {"right", BandZone::Right, {230, 0}, {100, 100, 230, 150}},
        {"right past the left side", BandZone::Right, {50, 0}, {100, 100, 116, 150}},
        {"left past the right side", BandZone::Left, {199, 0}, {184, 100, 200, 150}},
        {"top past the bottom", BandZone::Top, {0, 160}, {100, 134, 200, 150}},
        {"bottom past the top", BandZone::Bottom, {0, 0}, {100, 100, 200, 116}},
        {"top-left", BandZone::TopLeft, {90, 80}, {90, 80, 200, 150}},
        {"top-right", BandZone::TopRight, {250, 140}, {100, 134, 250, 150}},
        {"bottom-left", BandZone::BottomLeft, {150, 170}, {150, 100, 200, 170}},
        {"bottom-right", BandZone::BottomRight, {300, 50}, {100, 100, 300, 116}},
        {"exactly sixteen", BandZone::Right, {116, 0}, {100, 100, 116, 150}},
    };
    // Each row starts from the same old rectangle, so the rows do not affect one another.
    for (const DragRow& row : rows)
        EXPECT_EQ(SelectionBand::DraggedRect(old, row.zone, row.point), row.expected) << row.what;
}

// old is the rectangle at the press, next is what the plain drag made of it, and expected is what
// SelectionResizing turns that into.
struct ResizingRow {
    const char* what;
    SelectionRect old;
    SelectionRect next;
    BandZone zone;
    bool ctrl;
    SelectionRect expected;
};

// With Ctrl, the moved side's change is mirrored on the opposite side about the old centre. On the
// bottom-right handle the new height decides and the width follows the old 2 : 1 ratio.
TEST(SelectionBandRules, CtrlResizesAboutTheCentreAndTheYellowHandleKeepsProportions)
{
    // Old: 100 x 50 with its centre at (150, 125).
    const SelectionRect o{100, 100, 200, 150};
    // Ctrl bottom-right traced: next has bottom 175, so the mirrored top is 75 and the height is
    // 100. The width is 2 * 100 = 200, centred on 150, giving 50..250. With "up to the minimum",
    // the height is 16 and the width 32. With "half width at least 2", right 116 would leave a
    // negative width, so x becomes 150 ± 2.
    const ResizingRow rows[] = {
        {"Ctrl right 10 out widens by 20", o, {100, 100, 210, 150}, BandZone::Right, true, {90, 100, 210, 150}},
        {"Ctrl left", o, {80, 100, 200, 150}, BandZone::Left, true, {80, 100, 220, 150}},
        {"Ctrl top", o, {100, 90, 200, 150}, BandZone::Top, true, {100, 90, 200, 160}},
        {"Ctrl bottom", o, {100, 100, 200, 160}, BandZone::Bottom, true, {100, 90, 200, 160}},
        {"Ctrl top-left", o, {90, 95, 200, 150}, BandZone::TopLeft, true, {90, 95, 210, 155}},
        {"Ctrl top-right", o, {100, 95, 230, 150}, BandZone::TopRight, true, {70, 95, 230, 155}},
        {"Ctrl bottom-left", o, {120, 100, 200, 160}, BandZone::BottomLeft, true, {120, 90, 180, 160}},
        {"Ctrl bottom-right keeps proportions", o, {100, 100, 130, 175}, BandZone::BottomRight, true, {50, 75, 250, 175}},
        {"Ctrl half width at least 2", o, {100, 100, 116, 150}, BandZone::Right, true, {148, 100, 152, 150}},
        {"Ctrl does not change a move", o, {130, 120, 230, 170}, BandZone::Move, true, {130, 120, 230, 170}},
        {"bottom-right 100 x 50 down by 50 gives 200 x 100", o, {100, 100, 130, 200}, BandZone::BottomRight, false,
         {100, 100, 300, 200}},
        {"bottom-right up to the minimum", o, {100, 100, 300, 116}, BandZone::BottomRight, false, {100, 100, 132, 116}},
        {"right alone changes only the width", o, {100, 100, 260, 150}, BandZone::Right, false, {100, 100, 260, 150}},
        {"top-left keeps what the drag made", o, {90, 80, 200, 150}, BandZone::TopLeft, false, {90, 80, 200, 150}},
        {"proportional sides at least 2", {0, 0, 100, 50}, {0, 0, 100, 0.5f}, BandZone::BottomRight, false, {0, 0, 2, 2}},
        // A rectangle typed with no height has no proportions: the dragged width stands.
        {"no old height, plain", {100, 100, 200, 100}, {100, 100, 150, 140}, BandZone::BottomRight, false,
         {100, 100, 150, 140}},
        {"no old height, Ctrl", {100, 100, 200, 100}, {100, 100, 150, 140}, BandZone::BottomRight, true,
         {148, 60, 152, 140}},
    };
    for (const ResizingRow& row : rows) {
        // Ctrl is passed separately because the zone alone does not say whether the resize is
        // mirrored.
        const SelectionRect result = SelectionBand::SelectionResizing(row.old, row.next, row.zone, row.ctrl);
        EXPECT_EQ(result, row.expected) << row.what;
        // The rows with an old height of 0 give no ratio, and the check demands finite edges for
        // them as well.
        EXPECT_TRUE(std::isfinite(result.right) && std::isfinite(result.bottom)) << row.what;
    }
}

TEST(SelectionBandRules, ADragWorksFromThePressedRectangle)
{
    // Scale 2 from (10, 10): the band (100, 100)-(200, 150) is drawn at (210, 210)-(410, 310).
    const BandMapping mapping{10, 10, 2, 2};
    // Screen positions below follow from the mapping: screen = 10 + 2 * document on both axes.
    SelectionBand band = BandAt({100, 100, 200, 150});

    // A press outside the band returns None and starts no drag, so the following DragTo reports no
    // change.
    EXPECT_EQ(band.Press(mapping, {500, 500}), BandZone::None);
    EXPECT_FALSE(band.Dragging());
    EXPECT_FALSE(band.DragTo(mapping, {520, 520}, false));

    // A move keeps the pointer where it grabbed the band.
    EXPECT_EQ(band.Press(mapping, {300, 260}), BandZone::Move);
    // DragTo returns whether the rectangle changed. A pointer still on its press point changes
    // nothing.
    EXPECT_FALSE(band.DragTo(mapping, {300, 260}, false)) << "not moved: nothing changes";
    // 20 screen pixels at scale 2 are 10 document pixels, so the band moves from (100, 100) to
    // (110, 110).
    EXPECT_TRUE(band.DragTo(mapping, {320, 280}, false));
    EXPECT_EQ(band.Rect(), (SelectionRect{110, 110, 210, 160}));
    // Returning to the press point restores the pressed rectangle exactly. The Ctrl flag is
    // ignored for Move.
    EXPECT_TRUE(band.DragTo(mapping, {300, 260}, true)) << "Ctrl changes nothing of a move";
    EXPECT_EQ(band.Rect(), (SelectionRect{100, 100, 200, 150}));
    // After Release, DragTo does nothing until the next Press.
    band.Release();
    EXPECT_FALSE(band.DragTo(mapping, {0, 0}, false));

    // Ctrl on the right handle (middle row 259), 10 document pixels out: 20 wider.
    EXPECT_EQ(band.Press(mapping, {409, 259}), BandZone::Right);
    // (430 - 10) / 2 = 210, 10 past the old right side 200. Ctrl mirrors this, so the left side
    // goes to 90. The vertical part of the move is ignored for a side.
    EXPECT_TRUE(band.DragTo(mapping, {430, 300}, true));
    EXPECT_EQ(band.Rect(), (SelectionRect{90, 100, 210, 150}));
    // Each step starts from the rectangle at the press, not from the last step.
    EXPECT_TRUE(band.DragTo(mapping, {420, 300}, false));
    // (420 - 10) / 2 = 205 without Ctrl. The left side stays at 100 because the step starts again
    // from (100, 100)-(200, 150), not from the 90..210 of the step before.
    EXPECT_EQ(band.Rect(), (SelectionRect{100, 100, 205, 150}));

    // SetRect replaces the rectangle and cancels any drag in progress.
    band.SetRect({0, 0, 50, 50});
    EXPECT_FALSE(band.Dragging()) << "a new rectangle ends the drag";
}

// One placing command and the rectangle it must give for the fixed selection and document below.
struct PlacementRow {
    Placement placement;
    SelectionRect expected;
};

// Alignment subtracts the size from the document side: right is 200 - 51 = 149 and bottom is 100 -
// 31 = 69. Centring gives (200 - 51) / 2 = 74.5 and (100 - 31) / 2 = 34.5, kept as halves rather
// than rounded.
TEST(SelectionBandRules, PlacingCommands)
{
    // 51 x 31 at (10, 20) on a 200 x 100 document; the centring halves stay exact.
    const SelectionRect r{10, 20, 61, 51};
    const PlacementRow rows[] = {
        {Placement::StretchToWidth, {0, 20, 200, 51}},    {Placement::StretchToHeight, {10, 0, 61, 100}},
        {Placement::StretchToImage, {0, 0, 200, 100}},    {Placement::AlignLeft, {0, 20, 51, 51}},
        {Placement::AlignRight, {149, 20, 200, 51}},      {Placement::AlignTop, {10, 0, 61, 31}},
        {Placement::AlignBottom, {10, 69, 61, 100}},      {Placement::CenterH, {74.5f, 20, 125.5f, 51}},
        {Placement::CenterV, {10, 34.5f, 61, 65.5f}},     {Placement::CenterHV, {74.5f, 34.5f, 125.5f, 65.5f}},
    };
    // Printed as a number, because Placement has no printer here.
    for (const PlacementRow& row : rows)
        EXPECT_EQ(SelectionBand::Placed(row.placement, r, {200, 100}), row.expected) << int(row.placement);
    // A selection larger than the document is placed all the same: aligned right, it starts left
    // of the picture.
    EXPECT_EQ(SelectionBand::Placed(Placement::AlignRight, {0, 0, 300, 10}, {200, 100}), (SelectionRect{-100, 0, 200, 10}));
}

TEST(SelectionBandRules, LocationsInWholePixelsAndBack)
{
    // The width and height are rounded from right - left and bottom - top, not from the rounded
    // sides. For (0.5, 1.5, 3, 4.5): left 0.5 gives 0, top 1.5 gives 2, width 2.5 gives 2 and
    // height 3. For the 1e30 row, the width is held at 1 << 29.
    const std::pair<SelectionRect, SelectionLocation> rows[] = {
        {{10, 20, 61, 51}, {10, 20, 51, 31}},
        {{0.5f, 1.5f, 3, 4.5f}, {0, 2, 2, 3}},  // halves to even
        {{74.5f, 34.5f, 125.5f, 65.5f}, {74, 34, 51, 31}},
        {{-0.5f, 2.5f, 10.5f, 3.5f}, {0, 2, 11, 1}},
        {{5, 5, 5, 5}, {5, 5, 0, 0}},
        {{0, 0, 1e30f, 1}, {0, 0, 1 << 29, 1}},  // no overflow, whatever the size
    };
    for (const auto& [rect, location] : rows)
        EXPECT_EQ(SelectionBand::LocationOf(rect), location);
    // right = left + width and bottom = top + height. A width of 0 gives a right side equal to the
    // left one.
    EXPECT_EQ(SelectionBand::FromLocation({10, 20, 0, 30}), (SelectionRect{10, 20, 10, 50}));
    // A negative width is kept: right 5 lies left of left 10, and the sides are not swapped.
    EXPECT_EQ(SelectionBand::FromLocation({10, 20, -5, 30}), (SelectionRect{10, 20, 5, 50}));
}

// The side is 64 when the shorter document side is at most 256, and 256 otherwise. The top-left is
// the floored centre minus half the side: 99.7 gives 99 - 32 = 67 and 50.2 gives 50 - 32 = 18. A
// 257 x 300 picture gets 256, so x starts at 128 - 128 = 0.
TEST(SelectionBandRules, TheFirstSelectionIsASquareAroundTheCentre)
{
    const std::tuple<QPointF, QSize, SelectionRect> rows[] = {
        {{100, 50}, {200, 100}, {68, 18, 132, 82}},
        {{99.7, 50.2}, {200, 100}, {67, 18, 131, 82}},
        {{500, 400}, {1000, 800}, {372, 272, 628, 528}},
        {{128, 500}, {256, 1000}, {96, 468, 160, 532}},   // the shorter side decides
        {{128, 150}, {257, 300}, {0, 22, 256, 278}},
    };
    for (const auto& [centre, size, expected] : rows)
        EXPECT_EQ(SelectionBand::Initial(centre, size), expected) << size.width() << " x " << size.height();
}

// ---- The window ---------------------------------------------------------------------------------

class SelectionWindowTest : public ::testing::Test {
protected:
    // Writes a pattern picture of the given size and starts the window with it.
    std::unique_ptr<TForm1> Start(int width, int height)
    {
        // A 7 is passed where ScriptedSession passes 5.
        picture_ = testing_support::PatternImage(width, height, 7);
        const QString path = folder_.File(QStringLiteral("picture.bmp"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(imaging::SaveImageFile(picture_, QFile::encodeName(path).toStdString()));
        return StartWith(path);
    }

    // Opens the window on any path, including one that does not exist.
    std::unique_ptr<TForm1> StartWith(const QString& path) { return pixmend_test::ShowEditor(path, folder_.Path()); }

    static void Type(QSpinBox* edit, int value)
    {
        // Focus and select-all make the typed digits replace the old value instead of being
        // appended to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
    }

    // Types the four numbers and presses "Update Selection".
    static void TypeSelection(TForm1& window, const SelectionLocation& l)
    {
        Type(Find<QSpinBox>(window, "LeftEdit"), l.left);
        Type(Find<QSpinBox>(window, "TopEdit"), l.top);
        Type(Find<QSpinBox>(window, "WidthEdit"), l.width);
        Type(Find<QSpinBox>(window, "HeightEdit"), l.height);
        Press(window, "UpdateSelectionBtn");
    }

    // Reads the four spin boxes in the order of SelectionLocation's fields: left, top, width,
    // height.
    static SelectionLocation Shown(TForm1& window)
    {
        return {Find<QSpinBox>(window, "LeftEdit")->value(), Find<QSpinBox>(window, "TopEdit")->value(),
                Find<QSpinBox>(window, "WidthEdit")->value(), Find<QSpinBox>(window, "HeightEdit")->value()};
    }

    static bool EditsEnabled(TForm1& window)
    {
        // True only when the update button and all four edits are enabled.
        bool all = Find(window, "UpdateSelectionBtn")->isEnabled();
        for (const char* name : {"LeftEdit", "TopEdit", "WidthEdit", "HeightEdit"})
            all = all && Find<QSpinBox>(window, name)->isEnabled();
        return all;
    }

    // Mouse events are sent to the view's viewport and the pointer shape is read from it, not from
    // the view itself.
    static QWidget* Viewport(TForm1& window) { return window.imageView()->viewport(); }

    // A document position on the screen; whole pixels in "Original Size".
    static QPoint Screen(TForm1& window, double x, double y)
    {
        // Rounds to the nearest screen pixel. At scale 1, a whole document pixel lands on a whole
        // screen pixel.
        const QPointF p = window.imageView()->ImageToViewport({x, y});
        return {int(std::lround(p.x())), int(std::lround(p.y()))};
    }

    // A pressed-button move with the keys held; QTest's own move cannot carry Ctrl.
    static void MoveHeld(QWidget* viewport, QPoint to, Qt::KeyboardModifiers keys)
    {
        // The event's own button is NoButton while LeftButton is listed as held, the form of a
        // move during a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, keys);
        // sendEvent delivers synchronously, so the band has handled the move before this helper
        // returns.
        QApplication::sendEvent(viewport, &move);
    }

    // Press, one move and release, all carrying the same modifiers. No intermediate moves are
    // sent.
    static void Drag(TForm1& window, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWidget* viewport = Viewport(window);
        QTest::mousePress(viewport, Qt::LeftButton, keys, from);
        // Without modifiers, QTest's own move is enough. Ctrl needs the hand-built event.
        if (keys == Qt::NoModifier)
            QTest::mouseMove(viewport, to);
        else
            MoveHeld(viewport, to, keys);
        QTest::mouseRelease(viewport, Qt::LeftButton, keys, to);
    }

    // A move with no button held, so the band can only update the pointer shape, which is then
    // read back.
    static Qt::CursorShape HoverShape(TForm1& window, QPoint at)
    {
        QWidget* viewport = Viewport(window);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return viewport->cursor().shape();
    }

    // A 400 x 300 picture at its own size with the selection typed as (100, 100), 100 x 50.
    std::unique_ptr<TForm1> StartWithTypedSelection()
    {
        // "Original Size" gives scale 1, so Screen maps document pixels one to one apart from the
        // view's offset.
        auto window = Start(400, 300);
        Press(*window, "NoZoomButton");
        Press(*window, "InsertSelectionBtn");
        TypeSelection(*window, {100, 100, 100, 50});
        // A scale other than 1 would invalidate every whole-pixel position that the tests using
        // this start compute.
        EXPECT_EQ(window->imageView()->Scale(), 1.0);
        return window;
    }

    // Holds the pictures written by Start and is the folder passed to the window.
    TempFolder folder_;
    // The last pattern written by Start, kept so that tests can compare the window's pixels with
    // it.
    Image picture_;
};

// 200 x 100 has a shorter side of 100, so the first selection is the 64 square.
TEST_F(SelectionWindowTest, ShowAndHideOnAPictureOfAtMost256)
{
    auto window = Start(200, 100);
    auto* panel = Find<QDockWidget>(*window, "SelectionPanel");
    // Before any selection exists, the panel is hidden and its edits are disabled.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(EditsEnabled(*window));

    Press(*window, "InsertSelectionBtn");
    ASSERT_TRUE(window->Selection().has_value());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(EditsEnabled(*window));
    EXPECT_TRUE(Find(*window, "InsertSelectionBtn")->isChecked());
    EXPECT_TRUE(Find(*window, "MenuShowSelection")->isChecked());
    // A 64 x 64 square around the document pixel under the centre of the view, as the view is
    // once the panel has taken its room.
    const QWidget* viewport = Viewport(*window);
    // The viewport centre is mapped back to document coordinates after the panel has changed the
    // viewport's size.
    const QPointF centre = window->imageView()->ViewportToImage(QPointF(viewport->width() / 2, viewport->height() / 2));
    // The centre must lie at least 32 from the sides, so that the 64 square is computed here in
    // the same way as by Initial.
    EXPECT_GT(centre.x(), 32);
    EXPECT_LT(centre.x(), 168);
    const SelectionLocation expected{int(std::floor(centre.x())) - 32, int(std::floor(centre.y())) - 32, 64, 64};
    EXPECT_EQ(Shown(*window), expected);
    EXPECT_EQ(SelectionBand::LocationOf(*window->Selection()), expected);
    // The band is a child found by its object name. This test and the following ones rely on it
    // existing once a selection has been shown.
    auto* band = window->findChild<pixmend::RubberBand*>("RubberBand");
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());

    // The menu item hides it again: no selection, edits at 0 and disabled, the panel still shown.
    Find(*window, "MenuShowSelection")->trigger();
    EXPECT_FALSE(window->Selection().has_value());
    // A default SelectionLocation, so all four edits read 0.
    EXPECT_EQ(Shown(*window), (SelectionLocation{}));
    EXPECT_FALSE(EditsEnabled(*window));
    EXPECT_FALSE(Find(*window, "InsertSelectionBtn")->isChecked());
    EXPECT_FALSE(Find(*window, "MenuShowSelection")->isChecked());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(band->isVisible());

    // Shown again, the same band comes back.
    Press(*window, "InsertSelectionBtn");
    // Showing again reuses the one band instead of creating another.
    EXPECT_EQ(window->findChildren<pixmend::RubberBand*>().size(), 1);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(Shown(*window), expected);
}

TEST_F(SelectionWindowTest, ALargerPictureGetsA256Square)
{
    auto window = Start(1000, 800);
    Press(*window, "InsertSelectionBtn");
    EXPECT_EQ(Shown(*window).width, 256);
    EXPECT_EQ(Shown(*window).height, 256);
}

TEST_F(SelectionWindowTest, WithoutAPictureNothingHappens)
{
    // The file does not exist, so the window starts with no picture loaded.
    auto window = StartWith(folder_.File(QStringLiteral("missing.png")));
    Press(*window, "InsertSelectionBtn");
    EXPECT_FALSE(window->Selection().has_value());
    EXPECT_FALSE(Find(*window, "InsertSelectionBtn")->isChecked()) << "the click alone does not check it";
    EXPECT_FALSE(Find(*window, "MenuShowSelection")->isChecked());
    EXPECT_FALSE(EditsEnabled(*window));
    // Crop and placing commands pressed with no picture must leave the document unloaded.
    for (const char* name : {"CropBtn", "CenterHVBtn", "StretchToImageBtn"})
        Press(*window, name);
    EXPECT_FALSE(window->document().ImageLoaded());
    // No band is ever created when there is no picture.
    EXPECT_EQ(window->findChild<pixmend::RubberBand*>(), nullptr);
}

TEST_F(SelectionWindowTest, TypedNumbersAreTakenAsTheyAre)
{
    auto window = StartWithTypedSelection();
    // Right is 100 + 100 and bottom is 100 + 50. The window and its band hold the same rectangle.
    EXPECT_EQ(*window->Selection(), (SelectionRect{100, 100, 200, 150}));
    EXPECT_EQ(window->findChild<pixmend::RubberBand*>()->Rect(), (SelectionRect{100, 100, 200, 150}));

    // A width of 0 is no error and no minimum applies.
    TypeSelection(*window, {30, 40, 0, 5});
    // 30 + 0 = 30 for the right side, so the rectangle has zero width and is accepted without the
    // 16 minimum that mouse drags keep.
    EXPECT_EQ(*window->Selection(), (SelectionRect{30, 40, 30, 45}));
    EXPECT_EQ(Shown(*window), (SelectionLocation{30, 40, 0, 5}));
}

TEST_F(SelectionWindowTest, TheBottomRightHandleKeepsTheProportions)
{
    auto window = StartWithTypedSelection();
    // The corner's handle is on the last column and row; the corner goes where the pointer goes.
    Drag(*window, Screen(*window, 199, 149), Screen(*window, 200, 200));
    // The pointer moves the bottom to 200, so the height is 100. The ratio 100 : 50 gives width
    // 200, so right is 300.
    EXPECT_EQ(*window->Selection(), (SelectionRect{100, 100, 300, 200}));
    EXPECT_EQ(Shown(*window), (SelectionLocation{100, 100, 200, 100}));
    // The window's selection and the band's rectangle must agree after a drag.
    EXPECT_EQ(window->findChild<pixmend::RubberBand*>()->Rect(), *window->Selection());
}

TEST_F(SelectionWindowTest, SidesMoveAloneAndCtrlResizesAboutTheCentre)
{
    auto window = StartWithTypedSelection();
    // The right handle: last column 199, middle row (100 + 149) / 2.
    const QPoint rightHandle = Screen(*window, 199, 124);
    // The right side goes to the pointer's column 230, giving width 130. The left, top and height
    // stay as they were.
    Drag(*window, rightHandle, Screen(*window, 230, 124));
    EXPECT_EQ(Shown(*window), (SelectionLocation{100, 100, 130, 50})) << "only the width changes";

    TypeSelection(*window, {100, 100, 100, 50});
    // The pointer moves to 210, 10 past the old right side 200. With Ctrl the left side moves 10
    // the other way, and the 6-row vertical move is ignored for a side.
    Drag(*window, rightHandle, Screen(*window, 210, 130), Qt::ControlModifier);
    EXPECT_EQ(Shown(*window), (SelectionLocation{90, 100, 120, 50})) << "10 out with Ctrl: 20 wider, same centre";
    EXPECT_EQ(*window->Selection(), (SelectionRect{90, 100, 210, 150}));
}

TEST_F(SelectionWindowTest, AMouseResizeStopsAtSixteen)
{
    auto window = StartWithTypedSelection();
    // Dragged to column 20, far left of the left side 100, the right side stops at 100 + 16 = 116.
    Drag(*window, Screen(*window, 199, 124), Screen(*window, 20, 124));
    EXPECT_EQ(Shown(*window), (SelectionLocation{100, 100, 16, 50}));

    TypeSelection(*window, {100, 100, 100, 50});
    // The top handle dragged below the bottom.
    Drag(*window, Screen(*window, 149, 100), Screen(*window, 149, 290));
    EXPECT_EQ(Shown(*window), (SelectionLocation{100, 134, 100, 16}));
}

TEST_F(SelectionWindowTest, DraggingInsideMovesItAndOutsideDoesNothing)
{
    auto window = StartWithTypedSelection();
    // A press inside moves the band by the pointer's offset, +30 and +20, keeping its size.
    Drag(*window, Screen(*window, 120, 110), Screen(*window, 150, 130));
    EXPECT_EQ(*window->Selection(), (SelectionRect{130, 120, 230, 170}));
    EXPECT_EQ(Shown(*window), (SelectionLocation{130, 120, 100, 50}));

    // A press outside every zone changes nothing and does not start a new selection.
    Drag(*window, Screen(*window, 20, 20), Screen(*window, 60, 60));
    EXPECT_EQ(*window->Selection(), (SelectionRect{130, 120, 230, 170}));

    // Hidden, the band takes no more mouse input.
    Press(*window, "InsertSelectionBtn");
    // With the selection hidden, a drag that starts inside its old place does nothing, and the
    // pointer stays an arrow.
    Drag(*window, Screen(*window, 150, 140), Screen(*window, 10, 10));
    EXPECT_FALSE(window->Selection().has_value());
    EXPECT_EQ(Viewport(*window)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SelectionWindowTest, ThePointerShowsTheZone)
{
    auto window = StartWithTypedSelection();
    // The middles are columns (100 + 199) / 2 = 149 and rows (100 + 149) / 2 = 124. The point
    // (130, 120) is inside the band, in the Move zone, which also shows the arrow.
    const std::pair<QPoint, Qt::CursorShape> rows[] = {
        {Screen(*window, 199, 124), Qt::SizeHorCursor},  {Screen(*window, 100, 124), Qt::SizeHorCursor},
        {Screen(*window, 149, 100), Qt::SizeVerCursor},  {Screen(*window, 149, 149), Qt::SizeVerCursor},
        {Screen(*window, 100, 100), Qt::SizeFDiagCursor}, {Screen(*window, 199, 149), Qt::SizeFDiagCursor},
        {Screen(*window, 199, 100), Qt::SizeBDiagCursor}, {Screen(*window, 100, 149), Qt::SizeBDiagCursor},
        {Screen(*window, 130, 120), Qt::ArrowCursor},    {Screen(*window, 300, 250), Qt::ArrowCursor},
    };
    for (const auto& [point, shape] : rows)
        EXPECT_EQ(HoverShape(*window, point), shape) << point.x() << ", " << point.y();
}

TEST_F(SelectionWindowTest, TheBandIsDrawnOverThePicture)
{
    auto window = StartWithTypedSelection();
    const QPoint topLeft = Screen(*window, 100, 100);
    const QPoint bottomRight = Screen(*window, 199, 149);
    // The viewport is grabbed as painted, band included.
    const QImage shot = Viewport(*window)->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The handle's fill is not symmetric about its centre: 2 pixels up-left are still yellow,
    // while 2 down-right are already the black outline.
    EXPECT_EQ(shot.pixel(bottomRight), qRgb(255, 255, 0)) << "the proportional handle is yellow";
    EXPECT_EQ(shot.pixel(bottomRight + QPoint(-2, -2)), qRgb(255, 255, 0));
    EXPECT_EQ(shot.pixel(bottomRight + QPoint(-3, 0)), qRgb(0, 0, 0)) << "with a black outline";
    EXPECT_EQ(shot.pixel(bottomRight + QPoint(2, 2)), qRgb(0, 0, 0));
    // Handles other than the proportional one are filled white.
    EXPECT_EQ(shot.pixel(topLeft), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(topLeft + QPoint(-3, -3)), qRgb(0, 0, 0));
    // The frame between the handles: two white pixels, two black, from the left end.
    EXPECT_EQ(shot.pixel(topLeft + QPoint(8, 0)), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(topLeft + QPoint(9, 0)), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(topLeft + QPoint(10, 0)), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(topLeft + QPoint(11, 0)), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(topLeft + QPoint(0, 10)), qRgb(0, 0, 0));
    // Inside the frame the picture shows as it is.
    EXPECT_EQ(shot.pixel(topLeft + QPoint(20, 20)), 0xFF000000u | picture_.At(120, 120));

    // Hidden: the picture alone.
    Press(*window, "InsertSelectionBtn");
    // Lets the hide be repainted before the viewport is grabbed again.
    QCoreApplication::processEvents();
    const QImage after = Viewport(*window)->grab().toImage();
    // The grabbed pixel has full alpha, so the stored colour is compared with its top byte set to
    // 0xFF.
    EXPECT_EQ(after.pixel(bottomRight), 0xFF000000u | picture_.At(199, 149));
    EXPECT_EQ(after.pixel(topLeft + QPoint(10, 0)), 0xFF000000u | picture_.At(110, 100));
}

// A placing command reached two ways, the rectangle it must produce, and the numbers the edits
// must then show, rounded as LocationOf rounds them.
struct PlacingRow {
    const char* button;
    const char* menuItem;
    SelectionRect expected;
    SelectionLocation shown;
};

// Combines the window fixture's helpers with a row parameter.
class SelectionPlacing : public SelectionWindowTest, public ::testing::WithParamInterface<PlacingRow> {};

TEST_P(SelectionPlacing, ButtonAndMenuItemPlaceTheSelection)
{
    const PlacingRow& row = GetParam();
    // 200 x 100, the same document as in the PlacingCommands rule test, so the expected rectangles
    // match that table.
    auto window = Start(200, 100);
    // Without a selection the command does nothing.
    Find(*window, row.menuItem)->trigger();
    EXPECT_FALSE(window->Selection().has_value());

    Press(*window, "InsertSelectionBtn");
    // Each pass retypes the same selection, so the button and the menu item are each tested from
    // the same starting rectangle.
    for (bool menu : {false, true}) {
        TypeSelection(*window, {10, 20, 51, 31});
        if (menu)
            Find(*window, row.menuItem)->trigger();
        else
            Press(*window, row.button);
        ASSERT_TRUE(window->Selection().has_value());
        EXPECT_EQ(*window->Selection(), row.expected) << (menu ? row.menuItem : row.button);
        EXPECT_EQ(window->findChild<pixmend::RubberBand*>()->Rect(), row.expected);
        EXPECT_EQ(Shown(*window), row.shown);
    }
    // Placing only moves the selection, so neither pass adds an undo step.
    EXPECT_EQ(window->document().History().Count(), 0) << "placing changes no pixel";
}

// Centred halves appear in the edits as their even neighbour: 74.5 shows as 74 and 34.5 as 34.
INSTANTIATE_TEST_SUITE_P(
    Commands, SelectionPlacing,
    ::testing::Values(
        PlacingRow{"StretchToWidthBtn", "MenuStretchToWidth", {0, 20, 200, 51}, {0, 20, 200, 31}},
        PlacingRow{"StretchToHeightBtn", "MenuStretchToHeight", {10, 0, 61, 100}, {10, 0, 51, 100}},
        PlacingRow{"StretchToImageBtn", "MenuStretchToImage", {0, 0, 200, 100}, {0, 0, 200, 100}},
        PlacingRow{"AlignLeftBtn", "MenuAlignLeft", {0, 20, 51, 51}, {0, 20, 51, 31}},
        PlacingRow{"AlignRightBtn", "MenuAlignRight", {149, 20, 200, 51}, {149, 20, 51, 31}},
        PlacingRow{"AlignTopBtn", "MenuAlignTop", {10, 0, 61, 31}, {10, 0, 51, 31}},
        PlacingRow{"AlignBottomBtn", "MenuAlignBottom", {10, 69, 61, 100}, {10, 69, 51, 31}},
        PlacingRow{"CenterHBtn", "MenuCenterH", {74.5f, 20, 125.5f, 51}, {74, 20, 51, 31}},
        PlacingRow{"CenterVBtn", "MenuCenterV", {10, 34.5f, 61, 65.5f}, {10, 34, 51, 31}},
        PlacingRow{"CenterHVBtn", "MenuCenterHV", {74.5f, 34.5f, 125.5f, 65.5f}, {74, 34, 51, 31}}),
    [](const auto& info) { return std::string(info.param.button); });

// The pixels of picture from (x, y), w x h, copied by hand.
Image Part(const Image& picture, int x, int y, int w, int h)
{
    // A plain copy pixel by pixel, so the expected crop does not depend on the imaging library's
    // own geometry code.
    Image part(w, h);
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            part.At(column, row) = picture.At(x + column, y + row);
    // The caller must keep x + w and y + h inside the picture. Each use below does.
    return part;
}

TEST_F(SelectionWindowTest, CropKeepsTheSelectedPixelsAsOneStepAndUndoBringsAllBack)
{
    auto window = Start(200, 100);
    // A brightness other than 0 before the crop shows that the crop sets the slider back to 0.
    auto* brightness = Find<QSlider>(*window, "Brightness");
    brightness->setValue(40);
    Press(*window, "InsertSelectionBtn");
    TypeSelection(*window, {10, 20, 60, 30});
    // The scale a fitted view would have for a picture of the given size, used to check the view
    // is refitted after the crop and again after undo.
    const auto fitted = [&window](int width, int height) {
        return pixmend::FitScale(window->imageView()->size(), {width, height});
    };

    Press(*window, "CropBtn");
    // The expected pixels are the typed rectangle, 60 x 30 at (10, 20), copied from the original
    // pattern.
    const Image expected = Part(picture_, 10, 20, 60, 30);
    EXPECT_TRUE(ImagesEqual(expected, window->document().Image()));
    EXPECT_EQ(window->document().History().Count(), 1);
    EXPECT_TRUE(window->document().Modified());
    // The size boxes show their value with a " px" suffix.
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "60 px");
    EXPECT_EQ(Find<QSpinBox>(*window, "VSize")->text(), "30 px");
    // The window's second view must show the cropped picture as well.
    EXPECT_TRUE(ImagesEqual(expected, *window->findChild<pixmend::ImageView*>("ImgView321")->ShownImage()));
    EXPECT_EQ(brightness->value(), 0);
    EXPECT_DOUBLE_EQ(window->imageView()->Scale(), fitted(60, 30)) << "refitted to the new size";
    // The selection is gone.
    EXPECT_FALSE(window->Selection().has_value());
    EXPECT_EQ(Shown(*window), (SelectionLocation{}));
    EXPECT_FALSE(EditsEnabled(*window));
    EXPECT_FALSE(Find(*window, "InsertSelectionBtn")->isChecked());
    EXPECT_FALSE(window->findChild<pixmend::RubberBand*>()->isVisible());

    // Undo restores the full 200 x 100 picture, its sizes and the fitted scale, but not the
    // selection.
    Press(*window, "UndoBtn");
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "200 px");
    EXPECT_EQ(Find<QSpinBox>(*window, "VSize")->text(), "100 px");
    EXPECT_TRUE(ImagesEqual(picture_, *window->findChild<pixmend::ImageView*>("ImgView321")->ShownImage()));
    EXPECT_DOUBLE_EQ(window->imageView()->Scale(), fitted(200, 100));
    EXPECT_FALSE(window->Selection().has_value()) << "undo does not bring the selection back";
}

TEST_F(SelectionWindowTest, CropKeepsThePartInsideThePicture)
{
    auto window = Start(200, 100);
    Press(*window, "InsertSelectionBtn");
    // The 64 x 64 selection runs past the 200 x 100 picture, so only its overlap, 20 x 10 at (180,
    // 90), is kept.
    TypeSelection(*window, {180, 90, 64, 64});
    // This action crops as CropBtn does, as the pixels asserted below show.
    Find(*window, "TBXItem14")->trigger();
    EXPECT_TRUE(ImagesEqual(Part(picture_, 180, 90, 20, 10), window->document().Image()));
}

TEST_F(SelectionWindowTest, StretchToImageThenCropChangesNoPixelButTakesAStep)
{
    auto window = Start(200, 100);
    Press(*window, "InsertSelectionBtn");
    // The selection now covers the whole picture.
    Press(*window, "StretchToImageBtn");
    Press(*window, "CropBtn");
    // The pixels are unchanged, yet the crop still counts as one undo step and marks the document
    // modified.
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_EQ(window->document().History().Count(), 1);
    EXPECT_TRUE(window->document().Modified());
}

TEST_F(SelectionWindowTest, ACropWithNoPixelInsideChangesNothing)
{
    // None of these rows covers a whole pixel: x = 200 starts just past the last column 199, a
    // width or height of 0 is empty, and -20 puts right 30 left of left 50.
    const std::pair<const char*, SelectionLocation> rows[] = {
        {"wholly outside", {300, 10, 20, 20}},
        {"touching the right edge only", {200, 10, 20, 20}},
        {"typed width 0", {50, 10, 0, 20}},
        {"typed height 0", {50, 10, 20, 0}},
        {"negative width", {50, 10, -20, 20}},
    };
    auto window = Start(200, 100);
    Press(*window, "InsertSelectionBtn");
    // All rows run on the same window. Each must leave no step behind, or the counts asserted for
    // the later rows would be off.
    for (const auto& [what, location] : rows) {
        TypeSelection(*window, location);
        const SelectionRect before = *window->Selection();
        Press(*window, "CropBtn");
        EXPECT_TRUE(ImagesEqual(picture_, window->document().Image())) << what;
        EXPECT_EQ(window->document().History().Count(), 0) << what;
        EXPECT_FALSE(window->document().Modified()) << what;
        ASSERT_TRUE(window->Selection().has_value()) << what;
        EXPECT_EQ(*window->Selection(), before) << what;
        // The edits keep the numbers as typed, the negative width included.
        EXPECT_EQ(Shown(*window), location) << what;
        EXPECT_TRUE(EditsEnabled(*window)) << what;
    }
}

TEST_F(SelectionWindowTest, OtherCommandsLeaveTheSelectionWhereItIs)
{
    auto window = Start(200, 100);
    Press(*window, "InsertSelectionBtn");
    TypeSelection(*window, {10, 20, 60, 30});
    // Rotate and undo leave the pixels as they were, and the selection must not follow either
    // step.
    Press(*window, "RotateBtn");
    Press(*window, "UndoBtn");
    ASSERT_TRUE(window->Selection().has_value());
    // The typed 60 x 30 at (10, 20) stays, with right 70 and bottom 50.
    EXPECT_EQ(*window->Selection(), (SelectionRect{10, 20, 70, 50}));
    EXPECT_EQ(Shown(*window), (SelectionLocation{10, 20, 60, 30}));
    EXPECT_TRUE(window->findChild<pixmend::RubberBand*>()->isVisible());
}

}  // namespace
