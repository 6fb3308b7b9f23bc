/*
 * Tests four dock panels of the image editor: Brightness/Contrast, Add Borders, Selection and
 * Resize Image. Each panel is built through MakePanel, its controls are found by object name, and
 * they are driven with synthetic key, mouse, focus and hover events. Results are read back through
 * the panels' accessors and through QSignalSpy. Most checks are parameterized tables with one row
 * per panel, control or case, and each row is instantiated under a readable name. Tests that read
 * geometry first show a host widget and process events. Values set by the program must raise no
 * signals. Typed numbers are kept whole and limited only when taken. Linked edits follow each
 * other only while an image is loaded.
 */
#include "common/layout_store.h"
#include "pixmend/icons.h"
#include "pixmend/panels/add_border_panel.h"
#include "pixmend/panels/brightness_contrast_panel.h"
#include "pixmend/panels/resize_image_panel.h"
#include "pixmend/panels/selection_panel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using pixmend::AddBorderPanel;
using pixmend::BrightnessContrastPanel;
using pixmend::ColorPalette;
using pixmend::ResizeImagePanel;
using pixmend::SelectionLocation;
using pixmend::SelectionPanel;

namespace {

// Names the four panel types. Every table picks its panel through this enum, and MakePanel and
// KindName switch over it.
enum class Kind { BrightnessContrast, AddBorder, Selection, ResizeImage };

// Returns a new panel that the caller owns. When a parent is passed, the panel is also that
// parent's child widget, so tests declare the host first and the panel is destroyed before it. A
// value outside the enum falls through the switch and yields nullptr.
std::unique_ptr<QDockWidget> MakePanel(Kind kind, QWidget* parent = nullptr)
{
    switch (kind) {
    case Kind::BrightnessContrast: return std::make_unique<BrightnessContrastPanel>(parent);
    case Kind::AddBorder: return std::make_unique<AddBorderPanel>(parent);
    case Kind::Selection: return std::make_unique<SelectionPanel>(parent);
    case Kind::ResizeImage: return std::make_unique<ResizeImagePanel>(parent);
    }
    return nullptr;
}

// Gives the suffix that GoogleTest appends to a case name. The names must be unique within a suite
// and use only letters, digits and underscores, and these strings do. "?" appears only for a value
// outside the enum.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::BrightnessContrast: return "BrightnessContrast";
    case Kind::AddBorder: return "AddBorder";
    case Kind::Selection: return "Selection";
    case Kind::ResizeImage: return "ResizeImage";
    }
    return "?";
}

constexpr Kind kAllKinds[] = {Kind::BrightnessContrast, Kind::AddBorder, Kind::Selection, Kind::ResizeImage};

template <typename T>
T* Find(QObject* panel, const char* name)
{
    // findChild searches all descendants, not just direct children. It returns nullptr when no
    // object has the name or the object is not a T. With T = QObject it also reaches actions,
    // which are not widgets.
    return panel->findChild<T*>(QString::fromLatin1(name));
}

// The user selects the number in an edit and types text over it, key by key.
void TypeInto(QSpinBox* edit, const QString& text)
{
    // Selecting first makes the typed characters replace the current number instead of adding to
    // it. keyClicks then sends one key event per character, so the edit sees every partial text,
    // as it would from a user.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The Up arrow steps by the spin box's single step. The tests expect that step to be 1, so a
// starting 1 becomes 2.
void StepUp(QSpinBox* edit) { QTest::keyClick(edit, Qt::Key_Up); }

// ---- Every panel: name, caption, design-time sizes ----

struct PanelRow {
    Kind kind;
    const char* name;
    const char* caption;
    // True when the panel's content widget is capped at 300 px wide. Only Resize Image has no cap,
    // so its maximum stays QWIDGETSIZE_MAX.
    bool clientWidthLimited;
};

class PanelIdentity : public ::testing::TestWithParam<PanelRow> {};

TEST_P(PanelIdentity, HasItsNameCaptionAndDesignSizes)
{
    const PanelRow& row = GetParam();
    QMainWindow window;
    auto owned = MakePanel(row.kind);
    // addDockWidget reparents the panel into the window, and the window then deletes it. The
    // unique_ptr therefore gives it up so the panel is not deleted twice.
    QDockWidget* panel = owned.release();
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    EXPECT_EQ(panel->objectName(), QString::fromLatin1(row.name));
    EXPECT_EQ(panel->windowTitle(), QString::fromLatin1(row.caption));
    ASSERT_NE(panel->widget(), nullptr);
    EXPECT_EQ(panel->widget()->maximumWidth(), row.clientWidthLimited ? 300 : QWIDGETSIZE_MAX);

    // A hidden panel reports the sizes it was designed with.
    panel->hide();
    // After hide() the stored sizes must be the design values: 224 docked, 210 × 270 floating and
    // 224 split wide. The split height only has to be positive.
    const common::PanelSizes sizes = common::CurrentPanelSizes(&window, panel);
    EXPECT_EQ(sizes.dockedWidth, 224);
    EXPECT_EQ(sizes.floatingWidth, 210);
    EXPECT_EQ(sizes.floatingHeight, 270);
    EXPECT_EQ(sizes.splitWidth, 224);
    EXPECT_GT(sizes.splitHeight, 0);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelIdentity,
                         ::testing::Values(PanelRow{Kind::BrightnessContrast, "BrightnessContrastPanel",
                                                    "Brightness/Contrast", true},
                                           PanelRow{Kind::AddBorder, "AddBorderPanel", "Add Borders", true},
                                           PanelRow{Kind::Selection, "SelectionPanel", "Selection", true},
                                           PanelRow{Kind::ResizeImage, "ResizeImagePanel", "Resize Image", false}),
                         [](const auto& info) { return std::string(KindName(info.param.kind)); });

// ---- Every named control: kind, texts, range and initial state ----

struct ControlRow {
    // Each row names one control of one panel and the state it must start in. The default member
    // initializers let a short row stop early: the frame row gives only kind, name and class. The
    // numeric fields matter for spin boxes and sliders only.
    Kind kind;
    const char* name;
    const char* className;
    const char* text = "";       // caption, or hint for a tool button
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    const char* suffix = "";
    int checked = -1;            // -1: not a check control
    bool enabled = true;
    // Empty for controls that need no membership check.
    const char* holder = "";     // the toolbar or menu an action sits on
};

std::string ControlRowName(const ::testing::TestParamInfo<ControlRow>& info)
{
    // Prefixing the kind keeps each case name unique and shows which panel failed.
    return std::string(KindName(info.param.kind)) + "_" + info.param.name;
}

class PanelControls : public ::testing::TestWithParam<ControlRow> {};

TEST_P(PanelControls, ExistWithTheirSettings)
{
    const ControlRow& row = GetParam();
    auto panel = MakePanel(row.kind);
    auto* control = Find<QObject>(panel.get(), row.name);
    ASSERT_NE(control, nullptr) << row.name;
    // inherits compares against meta-object class names. A class in a namespace is therefore
    // spelled with its namespace, as in "pixmend::ColorPalette".
    EXPECT_TRUE(control->inherits(row.className)) << control->metaObject()->className();
    const QString text = QString::fromUtf8(row.text);

    // The cast chain chooses the checks by the control's type. QToolBar is tried before
    // QToolButton, and QFrame is tried last. A control that matches none of the casts, such as the
    // combo box, gets only the name and class checks.
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        EXPECT_EQ(spin->minimum(), row.minimum);
        EXPECT_EQ(spin->maximum(), row.maximum);
        EXPECT_EQ(spin->value(), row.value);
        EXPECT_EQ(spin->suffix(), QString::fromLatin1(row.suffix));
        EXPECT_EQ(spin->prefix(), QString());
        EXPECT_EQ(spin->isEnabled(), row.enabled);
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), row.minimum);
        EXPECT_EQ(slider->maximum(), row.maximum);
        EXPECT_EQ(slider->value(), row.value);
        EXPECT_EQ(slider->pageStep(), 10);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        EXPECT_EQ(check->text(), text);
        EXPECT_EQ(check->isChecked(), row.checked == 1);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        EXPECT_EQ(action->text(), text);
        EXPECT_EQ(action->isEnabled(), row.enabled);
        // An empty holder skips this check. The More Colors item uses it because it sits in the
        // colour menu rather than on a toolbar; the next test checks its place there.
        if (*row.holder) {
            auto* holder = Find<QWidget>(panel.get(), row.holder);
            ASSERT_NE(holder, nullptr) << row.holder;
            EXPECT_TRUE(holder->actions().contains(action));
        }
    } else if (auto* toolbar = qobject_cast<QToolBar*>(control)) {
        EXPECT_FALSE(toolbar->isMovable());
        EXPECT_FALSE(toolbar->isFloatable());
        // Each toolbar's window title must equal its own object name.
        EXPECT_EQ(toolbar->windowTitle(), QString::fromLatin1(row.name));
    } else if (auto* button = qobject_cast<QToolButton*>(control)) {
        EXPECT_EQ(button->toolTip(), text);
        // For a tool button, checked 1 or 0 means it must be checkable and start in that state. A
        // value of -1 skips the check.
        if (row.checked >= 0) {
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->isChecked(), row.checked == 1);
        }
        EXPECT_FALSE(button->icon().isNull());
    } else if (auto* frame = qobject_cast<QFrame*>(control)) {
        // The preview frame must start 150 × 150 with an empty layout. SetPreviewView later adds
        // exactly one widget to that layout.
        EXPECT_EQ(frame->size(), QSize(150, 150));
        ASSERT_NE(frame->layout(), nullptr);
        EXPECT_EQ(frame->layout()->count(), 0);
    }
}

// The Selection edits and Update Selection start disabled (enabled = false) until
// SetLocationEnabled(true). Border edits run from 1 to 100 px, resize edits from 1 to 9999 px, and
// selection edits from -9999 to 9999.
const ControlRow kControls[] = {
    // Brightness/Contrast
    {Kind::BrightnessContrast, "Brightness", "QSlider", "", -255, 255, 0},
    {Kind::BrightnessContrast, "Contrast", "QSlider", "", -255, 255, 0},
    {Kind::BrightnessContrast, "BrightnessValue", "QSpinBox", "", -255, 255, 0},
    {Kind::BrightnessContrast, "ContrastValue", "QSpinBox", "", -255, 255, 0},
    {Kind::BrightnessContrast, "PreviewFrame", "QFrame"},
    {Kind::BrightnessContrast, "FitToWinMiniBtn", "QToolButton", "Fit to Page", 0, 0, 0, "", 1},
    {Kind::BrightnessContrast, "NoZoomMiniBtn", "QToolButton", "Original Size", 0, 0, 0, "", 0},
    {Kind::BrightnessContrast, "TBXToolbar1", "QToolBar"},
    {Kind::BrightnessContrast, "ResetPreview", "QAction", "Reset", 0, 0, 0, "", -1, true, "TBXToolbar1"},
    {Kind::BrightnessContrast, "ApplyBrightness", "QAction", "Apply", 0, 0, 0, "", -1, true, "TBXToolbar1"},
    // Add Borders
    {Kind::AddBorder, "BorderTopEdit", "QSpinBox", "", 1, 100, 1, " px"},
    {Kind::AddBorder, "BorderBottomEdit", "QSpinBox", "", 1, 100, 1, " px"},
    {Kind::AddBorder, "BorderLeftEdit", "QSpinBox", "", 1, 100, 1, " px"},
    {Kind::AddBorder, "BorderRightEdit", "QSpinBox", "", 1, 100, 1, " px"},
    {Kind::AddBorder, "BorderSymmetricCheckbox", "QCheckBox", "Symmetric", 0, 0, 0, "", 1},
    {Kind::AddBorder, "TBXSubmenuItem3", "QToolButton", ""},
    {Kind::AddBorder, "TBXColorPalette1", "pixmend::ColorPalette"},
    {Kind::AddBorder, "TBXItem3", "QAction", "More Colors...", 0, 0, 0, "", -1, true, ""},
    {Kind::AddBorder, "TBXToolbar2", "QToolBar"},
    {Kind::AddBorder, "BorderApplyBtn", "QAction", "Apply", 0, 0, 0, "", -1, true, "TBXToolbar2"},
    // Selection
    {Kind::Selection, "LeftEdit", "QSpinBox", "", -9999, 9999, 0, "", -1, false},
    {Kind::Selection, "TopEdit", "QSpinBox", "", -9999, 9999, 0, "", -1, false},
    {Kind::Selection, "WidthEdit", "QSpinBox", "", -9999, 9999, 0, "", -1, false},
    {Kind::Selection, "HeightEdit", "QSpinBox", "", -9999, 9999, 0, "", -1, false},
    {Kind::Selection, "TBXToolbar9", "QToolBar"},
    {Kind::Selection, "UpdateSelectionBtn", "QAction", "Update Selection", 0, 0, 0, "", -1, false, "TBXToolbar9"},
    // Resize Image
    {Kind::ResizeImage, "HSize", "QSpinBox", "", 1, 9999, 1, " px"},
    {Kind::ResizeImage, "VSize", "QSpinBox", "", 1, 9999, 1, " px"},
    {Kind::ResizeImage, "ResampleType", "QComboBox"},
    {Kind::ResizeImage, "AspectRatio", "QCheckBox", "Maintain Aspect Ratio", 0, 0, 0, "", 1},
    {Kind::ResizeImage, "ResizeImageBtn", "QToolBar"},
    {Kind::ResizeImage, "ResizeBtn", "QAction", "Apply", 0, 0, 0, "", -1, true, "ResizeImageBtn"},
};

INSTANTIATE_TEST_SUITE_P(Panels, PanelControls, ::testing::ValuesIn(kControls), ControlRowName);

TEST(PanelControls, MoreColorsFollowsThePaletteAndASeparatorInTheColourMenu)
{
    AddBorderPanel panel;
    QToolButton* button = panel.ColorButton();
    ASSERT_NE(button->menu(), nullptr);
    // The colour button's menu holds exactly three items, in this order: the palette embedded
    // through a QWidgetAction, a separator, then More Colors.
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    auto* paletteItem = qobject_cast<QWidgetAction*>(items[0]);
    ASSERT_NE(paletteItem, nullptr);
    EXPECT_EQ(paletteItem->defaultWidget(), panel.Palette());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("TBXItem3"));
}

// ---- Captions and order on screen ----

struct LayoutRow {
    Kind kind;
    // Compared in full against the panel's captions sorted into reading order.
    std::vector<QString> labels;            // every caption, top to bottom and left to right
    // Only neighbouring entries are compared; each must sit strictly higher than the one after it.
    std::vector<const char*> topToBottom;   // controls each lower than the one before
    std::vector<QString> headings;          // the bold captions
};

class PanelLayout : public ::testing::TestWithParam<LayoutRow> {};

QPoint PlaceIn(QWidget* panel, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Maps the widget's top-left corner into panel coordinates. A non-widget gets (-1, -1), which
    // would sort before every laid-out label.
    return widget ? widget->mapTo(panel, QPoint(0, 0)) : QPoint(-1, -1);
}

TEST_P(PanelLayout, ShowsItsCaptionsAndControlsInOrder)
{
    const LayoutRow& row = GetParam();
    QWidget host;
    host.resize(400, 700);
    auto panel = MakePanel(row.kind, &host);
    panel->resize(224, 600);
    // Layouts place children only once the host is shown and pending events are handled. Geometry
    // read before this would be meaningless.
    host.show();
    QCoreApplication::processEvents();

    QList<QLabel*> labels = panel->findChildren<QLabel*>();
    // Sorting by y, then x, gives reading order. Captions on one row therefore compare left to
    // right; in Selection, "Left: " comes before "Top: ".
    std::sort(labels.begin(), labels.end(), [&](QLabel* a, QLabel* b) {
        const QPoint pa = PlaceIn(panel.get(), a), pb = PlaceIn(panel.get(), b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    std::vector<QString> texts;
    std::vector<QString> bold;
    for (QLabel* label : labels) {
        texts.push_back(label->text());
        // Only captions with a bold font count as headings. Resize Image has two of them.
        if (label->font().bold())
            bold.push_back(label->text());
    }
    EXPECT_EQ(texts, row.labels);
    EXPECT_EQ(bold, row.headings);

    // Starting at 1 compares each entry with the one before it. A list with fewer than two names
    // checks nothing.
    for (std::size_t i = 1; i < row.topToBottom.size(); ++i) {
        auto* above = Find<QWidget>(panel.get(), row.topToBottom[i - 1]);
        auto* below = Find<QWidget>(panel.get(), row.topToBottom[i]);
        ASSERT_NE(above, nullptr) << row.topToBottom[i - 1];
        ASSERT_NE(below, nullptr) << row.topToBottom[i];
        EXPECT_LT(PlaceIn(panel.get(), above).y(), PlaceIn(panel.get(), below).y())
            << row.topToBottom[i - 1] << " above " << row.topToBottom[i];
    }
}

// The Selection captions end in a space, and the comparison is exact, so the space must be there.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelLayout,
    ::testing::Values(
        LayoutRow{Kind::BrightnessContrast,
                  {"Adjust", "Brightness:", "Contrast:"},
                  {"Brightness", "Contrast", "PreviewFrame", "TBXToolbar1"},
                  {"Adjust"}},
        LayoutRow{Kind::AddBorder,
                  {"Border Options", "Top:", "Bottom:", "Left:", "Right:", "Color:"},
                  {"BorderTopEdit", "BorderLeftEdit", "TBXSubmenuItem3", "TBXToolbar2"},
                  {"Border Options"}},
        LayoutRow{Kind::Selection,
                  {"Location", "Left: ", "Top: ", "Width: ", "Height: "},
                  {"LeftEdit", "WidthEdit", "TBXToolbar9"},
                  {"Location"}},
        LayoutRow{Kind::ResizeImage,
                  {"Size", "Horizontal:", "Vertical:", "Resample Options", "Resize Type:"},
                  {"HSize", "VSize", "ResampleType", "AspectRatio", "ResizeImageBtn"},
                  {"Size", "Resample Options"}}),
    [](const auto& info) { return std::string(KindName(info.param.kind)); });

struct BesideRow {
    Kind kind;
    const char* left;
    const char* right;
};

class PanelSideBySide : public ::testing::TestWithParam<BesideRow> {};

TEST_P(PanelSideBySide, SecondControlIsOnTheSameRowToTheRight)
{
    const BesideRow& row = GetParam();
    QWidget host;
    host.resize(400, 700);
    auto panel = MakePanel(row.kind, &host);
    panel->resize(224, 600);
    host.show();
    QCoreApplication::processEvents();
    auto* left = Find<QWidget>(panel.get(), row.left);
    auto* right = Find<QWidget>(panel.get(), row.right);
    ASSERT_TRUE(left && right);
    const QRect a(PlaceIn(panel.get(), left), left->size());
    const QRect b(PlaceIn(panel.get(), right), right->size());
    // QRect::right() is the last pixel column, so the left control must not extend past the right
    // one's first column. The two strict checks below require the vertical spans to overlap, that
    // is, both controls share a row.
    EXPECT_LE(a.right(), b.left());
    EXPECT_LT(b.top(), a.bottom());  // their rows overlap
    EXPECT_LT(a.top(), b.bottom());
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelSideBySide,
                         ::testing::Values(BesideRow{Kind::BrightnessContrast, "Brightness", "BrightnessValue"},
                                           BesideRow{Kind::BrightnessContrast, "Contrast", "ContrastValue"},
                                           BesideRow{Kind::BrightnessContrast, "PreviewFrame", "FitToWinMiniBtn"},
                                           BesideRow{Kind::BrightnessContrast, "PreviewFrame", "NoZoomMiniBtn"},
                                           BesideRow{Kind::AddBorder, "BorderTopEdit", "BorderBottomEdit"},
                                           BesideRow{Kind::AddBorder, "BorderLeftEdit", "BorderRightEdit"},
                                           BesideRow{Kind::AddBorder, "TBXSubmenuItem3", "BorderSymmetricCheckbox"},
                                           BesideRow{Kind::Selection, "LeftEdit", "TopEdit"},
                                           BesideRow{Kind::Selection, "WidthEdit", "HeightEdit"}),
                         [](const auto& info) {
                             // Within this table the right-hand names are unique, so kind plus
                             // right name identifies each case.
                             return std::string(KindName(info.param.kind)) + "_" + info.param.right;
                         });

// ---- Symmetric borders ----

enum class Edit { Top, Bottom, Left, Right };

QSpinBox* BorderEdit(AddBorderPanel& panel, Edit edit)
{
    // Maps the enum to the panel's accessor. Only a value outside the enum gives nullptr.
    switch (edit) {
    case Edit::Top: return panel.BorderTopEdit();
    case Edit::Bottom: return panel.BorderBottomEdit();
    case Edit::Left: return panel.BorderLeftEdit();
    case Edit::Right: return panel.BorderRightEdit();
    }
    return nullptr;
}

struct SymmetricRow {
    const char* name;
    bool imageLoaded;
    bool symmetric;
    Edit source;
    bool step;          // the spin button steps; otherwise the user types "10"
    int expectedOthers; // what the three other edits show afterwards
    // The changed edit's value afterwards: 10 when "10" was typed, or 2 when stepped up from the
    // starting 1.
    int expectedSource;
};

class PanelSymmetricBorders : public ::testing::TestWithParam<SymmetricRow> {};

TEST_P(PanelSymmetricBorders, OtherEditsFollowOnlyWhenLinkedWithAnImage)
{
    const SymmetricRow& row = GetParam();
    AddBorderPanel panel;
    panel.SetImageLoaded(row.imageLoaded);
    // The link state is settled before any edit is touched. The box starts ticked (see the control
    // table), so setChecked(true) leaves it unchanged.
    panel.BorderSymmetricCheckbox()->setChecked(row.symmetric);

    QSpinBox* source = BorderEdit(panel, row.source);
    // One spy per other edit, created after setup so that changes made during setup are not
    // counted. The spies and others vectors share indices.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::vector<QSpinBox*> others;
    for (Edit e : {Edit::Top, Edit::Bottom, Edit::Left, Edit::Right}) {
        if (e == row.source)
            continue;
        others.push_back(BorderEdit(panel, e));
        spies.push_back(std::make_unique<QSignalSpy>(others.back(), &QSpinBox::valueChanged));
    }

    // Stepping and typing are both user changes, so either one must pass the new value on when the
    // link is active.
    if (row.step)
        StepUp(source);
    else
        TypeInto(source, QStringLiteral("10"));

    EXPECT_EQ(source->value(), row.expectedSource);
    for (std::size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(others[i]->value(), row.expectedOthers) << others[i]->objectName().toStdString();
        // Values set by the link are not changes by the user: they raise nothing.
        EXPECT_EQ(spies[i]->count(), 0) << others[i]->objectName().toStdString();
    }
    // Widths() must mirror the edits after a change. Top and right between them cover both the
    // source and a follower in every row.
    EXPECT_EQ(panel.Widths().top, BorderEdit(panel, Edit::Top)->value());
    EXPECT_EQ(panel.Widths().right, BorderEdit(panel, Edit::Right)->value());
}

// The link needs both a loaded image and a ticked box. In ClearedBoxLeavesOthers, Left shows the
// typed 10 while the others keep their starting 1. NoImageSteppedLeavesOthers steps Top to 2 and
// leaves the rest at 1.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelSymmetricBorders,
    ::testing::Values(SymmetricRow{"TypedLeftSetsAll", true, true, Edit::Left, false, 10, 10},
                      SymmetricRow{"TypedTopSetsAll", true, true, Edit::Top, false, 10, 10},
                      SymmetricRow{"SteppedRightSetsAll", true, true, Edit::Right, true, 2, 2},
                      SymmetricRow{"SteppedBottomSetsAll", true, true, Edit::Bottom, true, 2, 2},
                      SymmetricRow{"ClearedBoxLeavesOthers", true, false, Edit::Left, false, 1, 10},
                      SymmetricRow{"NoImageLeavesOthers", false, true, Edit::Left, false, 1, 10},
                      SymmetricRow{"NoImageSteppedLeavesOthers", false, true, Edit::Top, true, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelSymmetricBorders, ValuesOutsideTheRangeAreBroughtIntoIt)
{
    AddBorderPanel panel;
    panel.SetImageLoaded(true);
    // setValue(150) is limited to the maximum of 100. Because that is a real change of value, the
    // link copies 100 to the other edits. Likewise -5 is raised to the minimum of 1 and copied.
    panel.BorderTopEdit()->setValue(150);
    EXPECT_EQ(panel.BorderTopEdit()->value(), 100);
    EXPECT_EQ(panel.BorderLeftEdit()->value(), 100);  // a change of value, passed on
    panel.BorderLeftEdit()->setValue(-5);
    EXPECT_EQ(panel.BorderLeftEdit()->value(), 1);
    EXPECT_EQ(panel.BorderBottomEdit()->value(), 1);
}

// ---- A number typed beyond an edit's range is brought into it ----

struct TypedRow {
    const char* name;
    Kind kind;
    const char* edit;
    const char* typed;
    int taken;        // the value once the edit takes the number
    // Return is the Enter path. Otherwise a focus-out event ends the edit.
    bool byEnter;     // Enter, else leaving the edit
};

class PanelTypedNumbers : public ::testing::TestWithParam<TypedRow> {};

void LeaveEdit(QWidget* edit)
{
    // A focus-out sent straight to the edit works without a shown window or real focus.
    // TabFocusReason mimics tabbing away.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

TEST_P(PanelTypedNumbers, EveryDigitIsKeptAndTheNumberLimitedWhenTaken)
{
    const TypedRow& row = GetParam();
    auto panel = MakePanel(row.kind);
    // Selection edits start disabled, and a disabled widget ignores keys, so they are enabled
    // first. For the other panels the cast fails and nothing changes.
    if (auto* selection = qobject_cast<SelectionPanel*>(panel.get()))
        selection->SetLocationEnabled(true);
    auto* edit = Find<QSpinBox>(panel.get(), row.edit);
    ASSERT_NE(edit, nullptr);
    const QString typed = QString::fromLatin1(row.typed);

    TypeInto(edit, typed);
    // Before the number is taken, the text must hold every typed character plus the suffix, for
    // example "12345 px" in an edit whose maximum is 9999.
    EXPECT_EQ(edit->text(), typed + edit->suffix()) << "no digit refused";
    // The Enter and focus-out paths must end in the same limited value.
    if (row.byEnter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        LeaveEdit(edit);
    // Taking the number limits it to the range and rewrites the text. In HSize, "12345" becomes
    // 9999 and the text reads "9999 px".
    EXPECT_EQ(edit->value(), row.taken);
    EXPECT_EQ(edit->text(), QString::number(row.taken) + edit->suffix());
}

// The rows cover both ends of every panel's range and both ways of taking a number. A selection
// height of 0 lies within -9999..9999 and is kept.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelTypedNumbers,
    ::testing::Values(TypedRow{"WidthAboveTheMaximum", Kind::ResizeImage, "HSize", "12345", 9999, true},
                      TypedRow{"HeightAboveTheMaximum", Kind::ResizeImage, "VSize", "12345", 9999, false},
                      TypedRow{"HeightBelowTheMinimum", Kind::ResizeImage, "VSize", "0", 1, true},
                      TypedRow{"WidthInRange", Kind::ResizeImage, "HSize", "4321", 4321, true},
                      TypedRow{"BorderAboveTheMaximum", Kind::AddBorder, "BorderTopEdit", "150", 100, true},
                      TypedRow{"BorderFiveDigits", Kind::AddBorder, "BorderRightEdit", "12345", 100, false},
                      TypedRow{"BorderBelowTheMinimum", Kind::AddBorder, "BorderLeftEdit", "0", 1, true},
                      TypedRow{"SelectionAboveTheMaximum", Kind::Selection, "WidthEdit", "12345", 9999, true},
                      TypedRow{"SelectionBelowTheMinimum", Kind::Selection, "LeftEdit", "-12345", -9999, false},
                      TypedRow{"SelectionZeroWidth", Kind::Selection, "HeightEdit", "0", 0, true},
                      TypedRow{"GaugeAboveTheMaximum", Kind::BrightnessContrast, "BrightnessValue", "999", 255, true},
                      TypedRow{"GaugeBelowTheMinimum", Kind::BrightnessContrast, "ContrastValue", "-300", -255,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Apply takes what the edits show, also a number still being typed, brought into range.
TEST(PanelTypedNumbers, ApplyTakesANumberStillBeingTyped)
{
    // No Enter or focus change happens before the trigger. The action still has to read the
    // limited numbers: both 12345 and 20000 become 9999.
    ResizeImagePanel resize;
    TypeInto(resize.HSize(), QStringLiteral("12345"));
    TypeInto(resize.VSize(), QStringLiteral("20000"));
    resize.ResizeBtn()->trigger();
    EXPECT_EQ(resize.RequestedSize(), QSize(9999, 9999));

    AddBorderPanel borders;
    TypeInto(borders.BorderBottomEdit(), QStringLiteral("12345"));
    Find<QAction>(&borders, "BorderApplyBtn")->trigger();
    EXPECT_EQ(borders.Widths().bottom, 100);

    SelectionPanel selection;
    selection.SetLocationEnabled(true);
    TypeInto(selection.TopEdit(), QStringLiteral("-12345"));
    selection.UpdateSelectionBtn()->trigger();
    EXPECT_EQ(selection.Location().top, -9999);
}

TEST(PanelSymmetricBorders, LoadingAnImageLaterSwitchesTheLinkOn)
{
    AddBorderPanel panel;
    // With no image loaded the link is off, so typing 7 into Left leaves Top at its starting 1.
    // After SetImageLoaded(true), typing 9 reaches all four edits, and the box keeps its default
    // tick.
    TypeInto(panel.BorderLeftEdit(), QStringLiteral("7"));
    EXPECT_EQ(panel.BorderTopEdit()->value(), 1);
    panel.SetImageLoaded(true);
    TypeInto(panel.BorderLeftEdit(), QStringLiteral("9"));
    const pixmend::BorderWidths widths = panel.Widths();
    EXPECT_EQ(widths.top, 9);
    EXPECT_EQ(widths.bottom, 9);
    EXPECT_EQ(widths.left, 9);
    EXPECT_EQ(widths.right, 9);
}

// ---- Aspect ratio ----

struct AspectRow {
    const char* name;
    QSize document;
    bool imageLoaded;
    bool keepRatio;
    bool typeWidth;  // type into HSize, else into VSize
    const char* typed;
    // The expected requested size, as width by height.
    QSize expected;  // HSize, VSize afterwards
};

class PanelAspectRatio : public ::testing::TestWithParam<AspectRow> {};

TEST_P(PanelAspectRatio, TheOtherEditFollowsTheDocumentsProportions)
{
    const AspectRow& row = GetParam();
    ResizeImagePanel panel;
    panel.SetImageLoaded(row.imageLoaded);
    panel.SetDocumentSize(row.document);
    panel.AspectRatio()->setChecked(row.keepRatio);
    // SetDocumentSize must put the document's size in both edits before anything is typed, so
    // typing starts from those values.
    ASSERT_EQ(panel.RequestedSize(), row.document);

    TypeInto(row.typeWidth ? panel.HSize() : panel.VSize(), QString::fromLatin1(row.typed));
    // The other edit becomes the typed number times the document's other side over its typed side,
    // rounded half to even and limited to 1..9999. For 640×480, a width of 320 gives 320·480/640 =
    // 240. A height of 100 gives 100·640/480 = 133.3, which becomes 133.
    EXPECT_EQ(panel.RequestedSize(), row.expected);
    EXPECT_EQ(panel.HSize()->text(), QString::number(row.expected.width()) + " px");
    EXPECT_EQ(panel.VSize()->text(), QString::number(row.expected.height()) + " px");
    // Typing never changes the stored document size, so later ratios still use the document's own
    // sides.
    EXPECT_EQ(panel.DocumentSize(), row.document);
}

// Rounding and limits: {4,2} with width 5 gives 2.5, which becomes 2; width 7 gives 3.5, which
// becomes 4; both go to the even neighbour. {1000,10} with width 20 gives 0.2, raised to 1.
// {10,1000} with width 200 gives 20000, lowered to 9999. A cleared box or no image leaves the
// other edit as it was.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelAspectRatio,
    ::testing::Values(AspectRow{"Width320Of640x480", {640, 480}, true, true, true, "320", {320, 240}},
                      AspectRow{"Height100Of640x480", {640, 480}, true, true, false, "100", {133, 100}},
                      AspectRow{"HalfRoundsToEvenDown", {4, 2}, true, true, true, "5", {5, 2}},
                      AspectRow{"HalfRoundsToEvenUp", {4, 2}, true, true, true, "7", {7, 4}},
                      AspectRow{"NeverBelowOne", {1000, 10}, true, true, true, "20", {20, 1}},
                      AspectRow{"NeverAbove9999", {10, 1000}, true, true, true, "200", {200, 9999}},
                      AspectRow{"BoxClearedKeepsOther", {640, 480}, true, false, true, "320", {320, 480}},
                      AspectRow{"NoImageKeepsOther", {640, 480}, false, true, false, "100", {640, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelAspectRatio, SizesShownByTheProgramDoNotStartTheLink)
{
    ResizeImagePanel panel;
    panel.SetImageLoaded(true);
    panel.SetDocumentSize({640, 480});
    QSignalSpy hSpy(panel.HSize(), &QSpinBox::valueChanged);
    QSignalSpy vSpy(panel.VSize(), &QSpinBox::valueChanged);
    // ShowSize puts both numbers in the edits as given, with no proportion applied.
    panel.ShowSize({100, 900});
    EXPECT_EQ(panel.RequestedSize(), QSize(100, 900));
    // SetDocumentSize also limits what it shows: 20000 × 0 appears as 9999 × 1. The spies confirm
    // that neither call raises valueChanged.
    panel.SetDocumentSize({20000, 0});
    EXPECT_EQ(panel.RequestedSize(), QSize(9999, 1));
    EXPECT_EQ(hSpy.count(), 0);
    EXPECT_EQ(vSpy.count(), 0);
}

TEST(PanelAspectRatio, StepsFollowTheCurrentDocumentNotTheEdits)
{
    ResizeImagePanel panel;
    panel.SetImageLoaded(true);
    panel.SetDocumentSize({200, 100});
    panel.ShowSize({50, 90});  // typed earlier, not applied
    // The step takes HSize from 50 to 51. The height comes from the 200 × 100 document, not from
    // the 90 shown: 51·100/200 = 25.5. The next step takes VSize from 26 to 27, giving a width of
    // 27·200/100 = 54.
    StepUp(panel.HSize());
    EXPECT_EQ(panel.RequestedSize(), QSize(51, 26));  // 25.5 rounds to the even 26
    StepUp(panel.VSize());
    EXPECT_EQ(panel.RequestedSize(), QSize(54, 27));
}

// ---- Resampler list ----

TEST(PanelResampleType, ListsTheFiveResamplersWithBilinearSelected)
{
    ResizeImagePanel panel;
    QComboBox* list = panel.ResampleType();
    // The list is fixed: not editable, with exactly five entries in this order. Index 1 (Bilinear)
    // is selected at start. SelectedResampler reports the current index. SelectDefaultResampler
    // returns to Bilinear from any index, here from 3.
    EXPECT_FALSE(list->isEditable());
    const QStringList expected{"Pixel resize", "Bilinear resample", "Spline resample", "Lanczos resample",
                               "Mitchell resample"};
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(panel.SelectedResampler(), 1);

    list->setCurrentIndex(3);
    EXPECT_EQ(panel.SelectedResampler(), 3);
    panel.SelectDefaultResampler();
    EXPECT_EQ(list->currentText(), QStringLiteral("Bilinear resample"));
}

// ---- The apply toolbar stays centred ----

struct CentreRow {
    Kind kind;
    const char* toolbar;
    // The panel width set by the test. The toolbar must be centred at each width.
    int width;
};

class PanelCentring : public ::testing::TestWithParam<CentreRow> {};

// The x offset of the toolbar's left edge in panel coordinates, which can be negative.
int ToolbarLeft(QDockWidget* panel, QToolBar* toolbar) { return toolbar->mapTo(panel, QPoint(0, 0)).x(); }

TEST_P(PanelCentring, ApplyToolbarIsCentredAfterAResize)
{
    const CentreRow& row = GetParam();
    QWidget host;
    host.resize(500, 700);
    auto panel = MakePanel(row.kind, &host);
    host.show();
    QCoreApplication::processEvents();
    auto* toolbar = Find<QToolBar>(panel.get(), row.toolbar);
    ASSERT_NE(toolbar, nullptr);
    // The toolbar keeps its size hint instead of stretching to the panel, which is what makes the
    // centring measurable.
    EXPECT_EQ(toolbar->size(), toolbar->sizeHint());

    panel->resize(row.width, 600);
    ASSERT_EQ(panel->width(), row.width);
    // The expected offset uses integer division. A 61 px toolbar in a 251 px panel, for example,
    // would start at (251 − 61)/2 = 95.
    EXPECT_EQ(ToolbarLeft(panel.get(), toolbar), (row.width - toolbar->width()) / 2);
    EXPECT_TRUE(toolbar->isVisible());
    // The toolbar sits in a wrapper widget that lies directly inside the panel's content widget.
    EXPECT_EQ(toolbar->parentWidget()->parentWidget(), panel->widget());
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelCentring,
                         ::testing::Values(CentreRow{Kind::BrightnessContrast, "TBXToolbar1", 300},
                                           CentreRow{Kind::BrightnessContrast, "TBXToolbar1", 251},
                                           CentreRow{Kind::BrightnessContrast, "TBXToolbar1", 210},
                                           CentreRow{Kind::AddBorder, "TBXToolbar2", 300},
                                           CentreRow{Kind::AddBorder, "TBXToolbar2", 251},
                                           CentreRow{Kind::AddBorder, "TBXToolbar2", 210},
                                           CentreRow{Kind::Selection, "TBXToolbar9", 300},
                                           CentreRow{Kind::Selection, "TBXToolbar9", 251},
                                           CentreRow{Kind::Selection, "TBXToolbar9", 210},
                                           CentreRow{Kind::ResizeImage, "ResizeImageBtn", 300},
                                           CentreRow{Kind::ResizeImage, "ResizeImageBtn", 251},
                                           CentreRow{Kind::ResizeImage, "ResizeImageBtn", 224},
                                           CentreRow{Kind::ResizeImage, "ResizeImageBtn", 210}),
                         [](const auto& info) {
                             return std::string(KindName(info.param.kind)) + "_" + std::to_string(info.param.width);
                         });

TEST(PanelCentring, AToolbarThatGrowsIsCentredAgainAndMayStartLeftOfThePanel)
{
    QWidget host;
    host.resize(500, 700);
    ResizeImagePanel panel(&host);
    host.show();
    // The resize comes after show() and before processEvents(), so the toolbar is laid out at the
    // 251 px width before its width is read.
    panel.resize(251, 500);
    QCoreApplication::processEvents();
    QToolBar* toolbar = panel.ApplyToolbar();
    const int before = toolbar->width();

    // A caption replaced at run time (as a translation does) widens the toolbar past the panel.
    panel.ResizeBtn()->setText(QStringLiteral("Apply the new width and height to the whole picture now"));
    QCoreApplication::processEvents();
    ASSERT_GT(toolbar->width(), before);
    // The longer caption must make the toolbar wider than the panel itself.
    ASSERT_GT(toolbar->width(), panel.width());
    const int left = ToolbarLeft(&panel, toolbar);
    // Centring still applies, so the left edge goes negative. C++ division truncates toward zero,
    // so a 400 px toolbar in the 251 px panel would sit at (251 − 400)/2 = −74, not −75.
    EXPECT_EQ(left, (panel.width() - toolbar->width()) / 2);
    EXPECT_LT(left, 0);
}

// ---- Brightness/Contrast gauges and buttons ----

TEST(PanelBrightnessContrast, AClickInTheTrackMovesByTenAndReportsTheRelease)
{
    QWidget host;
    BrightnessContrastPanel panel(&host);
    host.show();
    QCoreApplication::processEvents();
    QSignalSpy brightness(&panel, &BrightnessContrastPanel::BrightnessReleased);
    QSignalSpy contrast(&panel, &BrightnessContrastPanel::ContrastReleased);

    QSlider* gauge = panel.Brightness();
    // A click 3 px from the right end lands in the track to the right of the handle at 0. For a
    // slider, that moves by the page step of 10. The click on Contrast near the left end moves to
    // -10. Each click raises exactly one release signal, on its own gauge, carrying the new value.
    QTest::mouseClick(gauge, Qt::LeftButton, {}, QPoint(gauge->width() - 3, gauge->height() / 2));
    EXPECT_EQ(gauge->value(), 10);
    ASSERT_EQ(brightness.count(), 1);
    EXPECT_EQ(brightness.at(0).at(0).toInt(), 10);
    EXPECT_EQ(contrast.count(), 0);

    QSlider* other = panel.Contrast();
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(3, other->height() / 2));
    EXPECT_EQ(other->value(), -10);
    ASSERT_EQ(contrast.count(), 1);
    EXPECT_EQ(contrast.at(0).at(0).toInt(), -10);
    EXPECT_EQ(brightness.count(), 1);
}

TEST(PanelBrightnessContrast, GaugesSetByTheProgramReportNothing)
{
    BrightnessContrastPanel panel;
    QSignalSpy released(&panel, &BrightnessContrastPanel::BrightnessReleased);
    // Watching the slider's own valueChanged shows that program changes are made without signals,
    // so they cannot come back as user actions.
    QSignalSpy moved(panel.Brightness(), &QSlider::valueChanged);
    panel.SetBrightnessValue(40);
    panel.SetContrastValue(-70);
    EXPECT_EQ(panel.BrightnessValue(), 40);
    EXPECT_EQ(panel.ContrastValue(), -70);
    // ResetGauges returns both gauges to 0, again without raising anything.
    panel.ResetGauges();
    EXPECT_EQ(panel.BrightnessValue(), 0);
    EXPECT_EQ(panel.ContrastValue(), 0);
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(moved.count(), 0);
}

// The edit beside a gauge shows its position; a number typed there moves the gauge, and counts as
// releasing the gauge once Enter is pressed or the edit is left after a change.
struct GaugeEditRow {
    const char* gauge;
    const char* edit;
    // Pointers to the panel's signals let one test body serve both gauges. The other field is the
    // opposite gauge's release signal, which must never fire here.
    void (BrightnessContrastPanel::*released)(int);
    void (BrightnessContrastPanel::*other)(int);
};

class PanelGaugeEdits : public ::testing::TestWithParam<GaugeEditRow> {};

TEST_P(PanelGaugeEdits, FollowTheGaugeAndReleaseItWhenTaken)
{
    const GaugeEditRow& row = GetParam();
    BrightnessContrastPanel panel;
    auto* gauge = Find<QSlider>(&panel, row.gauge);
    auto* edit = Find<QSpinBox>(&panel, row.edit);
    ASSERT_TRUE(gauge && edit);
    QSignalSpy released(&panel, row.released);
    QSignalSpy other(&panel, row.other);

    // setValue stands in for a drag. The edit shows -40, and nothing is released until a number is
    // taken.
    gauge->setValue(-40);  // as the handle is dragged
    EXPECT_EQ(edit->text(), "-40");
    EXPECT_EQ(released.count(), 0);

    TypeInto(edit, QStringLiteral("120"));
    EXPECT_EQ(gauge->value(), 120);
    EXPECT_EQ(released.count(), 0) << "nothing is released while typing";
    // Enter takes the typed 120 and releases it once.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 120);

    // Leaving the edit without changing it since Enter releases nothing.
    LeaveEdit(edit);
    EXPECT_EQ(released.count(), 1) << "leaving an unchanged edit releases nothing";

    TypeInto(edit, QStringLiteral("-77"));
    LeaveEdit(edit);
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released.at(1).at(0).toInt(), -77);
    EXPECT_EQ(gauge->value(), -77);

    // 400 is limited to 255 when taken. Key_Enter, the keypad key, takes the number just as Return
    // does.
    TypeInto(edit, QStringLiteral("400"));
    QTest::keyClick(edit, Qt::Key_Enter);
    ASSERT_EQ(released.count(), 3);
    EXPECT_EQ(released.at(2).at(0).toInt(), 255);
    EXPECT_EQ(gauge->value(), 255);
    EXPECT_EQ(other.count(), 0);

    // The program setting the gauges shows in the edits and releases nothing.
    panel.ResetGauges();
    EXPECT_EQ(edit->text(), "0");
    panel.SetBrightnessValue(15);
    panel.SetContrastValue(-15);
    // After both setters run, the edit mirrors its gauge whichever row is tested, and the release
    // count stays at 3.
    EXPECT_EQ(edit->value(), gauge->value());
    EXPECT_EQ(released.count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelGaugeEdits,
                         ::testing::Values(GaugeEditRow{"Brightness", "BrightnessValue",
                                                        &BrightnessContrastPanel::BrightnessReleased,
                                                        &BrightnessContrastPanel::ContrastReleased},
                                           GaugeEditRow{"Contrast", "ContrastValue",
                                                        &BrightnessContrastPanel::ContrastReleased,
                                                        &BrightnessContrastPanel::BrightnessReleased}),
                         [](const auto& info) { return std::string(info.param.gauge); });

TEST(PanelBrightnessContrast, MiniButtonsAskButOnlyTheirHandlersSetTheChecks)
{
    BrightnessContrastPanel panel;
    QSignalSpy fit(&panel, &BrightnessContrastPanel::FitToWinMiniRequested);
    QSignalSpy noZoom(&panel, &BrightnessContrastPanel::NoZoomMiniRequested);

    // A click only asks for the mode through its signal; the checks stay as they were.
    // SetPreviewFitted is the only thing that changes them, and it always leaves the two buttons
    // opposite: true checks Fit to Page and clears Original Size. At start, Fit to Page is
    // checked.
    panel.NoZoomMiniBtn()->click();
    EXPECT_EQ(noZoom.count(), 1);
    EXPECT_FALSE(panel.NoZoomMiniBtn()->isChecked());
    EXPECT_TRUE(panel.FitToWinMiniBtn()->isChecked());

    panel.SetPreviewFitted(false);
    EXPECT_TRUE(panel.NoZoomMiniBtn()->isChecked());
    EXPECT_FALSE(panel.FitToWinMiniBtn()->isChecked());
    panel.FitToWinMiniBtn()->click();
    EXPECT_EQ(fit.count(), 1);
    EXPECT_FALSE(panel.FitToWinMiniBtn()->isChecked());
    panel.SetPreviewFitted(true);
    EXPECT_TRUE(panel.FitToWinMiniBtn()->isChecked());
    EXPECT_FALSE(panel.NoZoomMiniBtn()->isChecked());
}

TEST(PanelBrightnessContrast, ThePreviewViewGoesIntoTheFrame)
{
    BrightnessContrastPanel panel;
    // The view goes into the frame and its layout. As a child of the frame, Qt deletes it along
    // with the panel.
    auto* view = new QWidget;
    panel.SetPreviewView(view);
    EXPECT_EQ(view->parentWidget(), panel.PreviewFrame());
    EXPECT_EQ(panel.PreviewFrame()->layout()->count(), 1);
}

// ---- Apply buttons ask the window ----

struct RequestRow {
    const char* name;
    Kind kind;
    const char* action;
    // Builds the spy after the panel exists, because QSignalSpy must attach to a live object of
    // the right type.
    std::function<std::unique_ptr<QSignalSpy>(QDockWidget*)> spy;
};

class PanelRequests : public ::testing::TestWithParam<RequestRow> {};

TEST_P(PanelRequests, TheButtonRaisesItsRequestOnce)
{
    const RequestRow& row = GetParam();
    auto panel = MakePanel(row.kind);
    // Update Selection is disabled until the location is enabled, and triggering a disabled action
    // emits nothing (see the Selection test).
    if (auto* selection = qobject_cast<SelectionPanel*>(panel.get()))
        selection->SetLocationEnabled(true);
    auto spy = row.spy(panel.get());
    auto* action = Find<QAction>(panel.get(), row.action);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(spy->count(), 1);
}

template <typename Panel, typename Signal>
std::function<std::unique_ptr<QSignalSpy>(QDockWidget*)> SpyOn(Signal signal)
{
    // The static_cast is unchecked, so each row's Kind must build the panel type given to SpyOn.
    return [signal](QDockWidget* panel) {
        return std::make_unique<QSignalSpy>(static_cast<Panel*>(panel), signal);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRequests,
    ::testing::Values(
        RequestRow{"Apply", Kind::BrightnessContrast, "ApplyBrightness",
                   SpyOn<BrightnessContrastPanel>(&BrightnessContrastPanel::ApplyRequested)},
        RequestRow{"Reset", Kind::BrightnessContrast, "ResetPreview",
                   SpyOn<BrightnessContrastPanel>(&BrightnessContrastPanel::ResetRequested)},
        RequestRow{"Borders", Kind::AddBorder, "BorderApplyBtn",
                   SpyOn<AddBorderPanel>(&AddBorderPanel::ApplyRequested)},
        RequestRow{"Resize", Kind::ResizeImage, "ResizeBtn",
                   SpyOn<ResizeImagePanel>(&ResizeImagePanel::ResizeRequested)},
        RequestRow{"UpdateSelection", Kind::Selection, "UpdateSelectionBtn",
                   SpyOn<SelectionPanel>(&SelectionPanel::UpdateSelectionRequested)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Selection panel ----

TEST(PanelSelection, EnablingAndShowingTheLocation)
{
    SelectionPanel panel;
    QSignalSpy requests(&panel, &SelectionPanel::UpdateSelectionRequested);
    // This trigger happens while the action is still disabled, so no request may be raised.
    panel.UpdateSelectionBtn()->trigger();
    EXPECT_EQ(requests.count(), 0);  // disabled without a selection

    panel.SetLocationEnabled(true);
    for (QSpinBox* edit : {panel.LeftEdit(), panel.TopEdit(), panel.WidthEdit(), panel.HeightEdit()})
        EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(panel.UpdateSelectionBtn()->isEnabled());

    QSignalSpy changed(panel.LeftEdit(), &QSpinBox::valueChanged);
    // ShowLocation fills the edits and Location() without raising valueChanged. -12 is shown as
    // "-12", with no suffix. 20000 and -20000 are limited to 9999 and -9999.
    panel.ShowLocation({-12, 34, 64, 0});
    EXPECT_EQ(panel.Location(), (SelectionLocation{-12, 34, 64, 0}));
    EXPECT_EQ(panel.LeftEdit()->text(), QStringLiteral("-12"));
    panel.ShowLocation({20000, -20000, 5, 5});
    EXPECT_EQ(panel.Location(), (SelectionLocation{9999, -9999, 5, 5}));
    EXPECT_EQ(changed.count(), 0);

    // A width of 0 is in range and is taken as typed.
    TypeInto(panel.WidthEdit(), QStringLiteral("0"));
    EXPECT_EQ(panel.Location().width, 0);

    // Disabling again turns off the edits and Update Selection together.
    panel.SetLocationEnabled(false);
    EXPECT_FALSE(panel.HeightEdit()->isEnabled());
    EXPECT_FALSE(panel.UpdateSelectionBtn()->isEnabled());
}

// ---- Border colour ----

QRgb SwatchPixel(AddBorderPanel& panel, QPoint at)
{
    // Renders the colour button's icon at the swatch size. The tests read (8, 8) as the swatch
    // fill, and (0, 0) and (15, 15) as the frame colour kSwatchFrame.
    return panel.ColorButton()->icon().pixmap(AddBorderPanel::kSwatchSize).toImage().pixel(at);
}

void PickCell(ColorPalette* palette, int index)
{
    // Clicks the centre of a palette cell's rectangle, as a user would.
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(index).center());
}

TEST(PanelBorderColor, BlackAtStartThenThePickedPaletteColour)
{
    AddBorderPanel panel;
    EXPECT_EQ(panel.BorderColor(), QColor(Qt::black));
    EXPECT_EQ(panel.BorderPixel(), imaging::MakePixel(0, 0, 0));
    EXPECT_EQ(SwatchPixel(panel, {8, 8}), 0xFF000000u);
    EXPECT_EQ(SwatchPixel(panel, {0, 0}), AddBorderPanel::kSwatchFrame);
    // The border starts black, yet the palette reports no picked colour (an invalid QColor).
    EXPECT_FALSE(panel.Palette()->Color().isValid());

    QSignalSpy picked(panel.Palette(), &ColorPalette::ColorPicked);
    QSignalSpy hidden(panel.ColorMenu(), &QMenu::aboutToHide);
    // The menu is popped up so that picking can close it, which the aboutToHide spy then counts.
    panel.ColorMenu()->popup(QPoint(0, 0));
    const int red = 16;
    // Confirms that cell 16 holds opaque red before picking, so the later checks are about the
    // pick and not the table.
    ASSERT_EQ(ColorPalette::StandardColors()[red], 0xFFFF0000u);
    PickCell(panel.Palette(), red);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(hidden.count(), 1);  // picking closes the drop-down
    EXPECT_EQ(panel.BorderColor(), QColor(255, 0, 0));
    EXPECT_EQ(panel.BorderPixel(), imaging::MakePixel(255, 0, 0));
    EXPECT_EQ(SwatchPixel(panel, {8, 8}), 0xFFFF0000u);
}

TEST(PanelBorderColor, HoveringBeforeAnyPickMakesItNoneWhichPaintsWhite)
{
    AddBorderPanel panel;
    // QEnterEvent takes local, window and screen positions, all set here to (2, 2).
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(panel.ColorButton(), &enter);
    // Hovering before any pick sets the colour to none (an invalid QColor). None paints white
    // borders and shows a transparent swatch.
    EXPECT_FALSE(panel.BorderColor().isValid());
    EXPECT_EQ(panel.BorderPixel(), imaging::MakePixel(255, 255, 255));
    EXPECT_EQ(qAlpha(SwatchPixel(panel, {8, 8})), 0);  // an empty swatch
    EXPECT_EQ(SwatchPixel(panel, {15, 15}), AddBorderPanel::kSwatchFrame);

    // Leaving after a pick keeps the picked colour.
    panel.Palette()->SetColor(QColor(0, 128, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel.ColorButton(), &leave);
    EXPECT_EQ(panel.BorderPixel(), imaging::MakePixel(0, 128, 0));
}

TEST(PanelBorderColor, MoreColorsTakesTheConfirmedColourAndIgnoresACancel)
{
    AddBorderPanel panel;
    std::vector<QColor> offered;
    std::optional<QColor> answer = QColor(10, 20, 30);
    // The injected chooser replaces the colour dialog. It records the initial colour it is offered
    // and returns a colour for OK, or nullopt for Cancel.
    panel.SetColorChooser([&](const QColor& initial, QWidget*) {
        offered.push_back(initial);
        return answer;
    });
    panel.MoreColorsItem()->trigger();
    ASSERT_EQ(offered.size(), 1u);
    // The chooser is offered the current border colour: black at start, then the colour confirmed
    // before.
    EXPECT_EQ(offered[0], QColor(Qt::black));
    EXPECT_EQ(panel.BorderColor(), QColor(10, 20, 30));
    EXPECT_EQ(panel.Palette()->Color(), QColor(10, 20, 30));
    EXPECT_EQ(SwatchPixel(panel, {8, 8}), qRgb(10, 20, 30));

    // With nullopt the chooser acts as a cancel, and the colour already chosen stays.
    answer.reset();
    panel.MoreColorsItem()->trigger();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], QColor(10, 20, 30));
    EXPECT_EQ(panel.BorderColor(), QColor(10, 20, 30));
}

TEST(PanelBorderColor, TheDialogOffersTheGreyRampAsCustomColours)
{
    // CustomColors is a static table, so it is read without building a panel. Only entries 0, 7
    // and 15 are checked.
    const auto& custom = AddBorderPanel::CustomColors();
    EXPECT_EQ(custom[0], qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(custom[7], qRgb(0xB4, 0xB4, 0xB4));
    // Written blue-green-red as 5F5F61: the red is the odd one out.
    EXPECT_EQ(custom[15], qRgb(0x61, 0x5F, 0x5F));
}

// ---- Toolbar pictograms ----

QImage Picture(const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(PanelToolbarIcons, EveryButtonHasItsOwnPicture)
{
    const QStringList expected{
        "OpenBtn",           "SaveBtn",         "UndoBtn",        "RedoBtn",           "FlipBtn",           "MirrorBtn",
        "RotateBtn",         "InvertBtn",       "GrayscaleBtn",   "BlurBtn",           "GaussianBlurBtn",
        "SoftenBtn",         "SharpenBtn",      "EnhanceBtn",     "EdgeEnhanceBtn",    "EmbossBtn",
        "FindEdgesHBtn",     "FindEdgesVBtn",   "StretchToWidthBtn", "StretchToHeightBtn", "StretchToImageBtn",
        "AlignLeftBtn",      "AlignRightBtn",   "AlignTopBtn",    "AlignBottomBtn",    "CenterHBtn",
        "CenterVBtn",        "CenterHVBtn",     "InsertSelectionBtn", "CropBtn",       "BrightnessOnOff",
        "AddBordersOnOff",   "ResizeOnOff",     "FitToWinButton", "NoZoomButton",      "FitToWinMiniBtn",
        "NoZoomMiniBtn"};
    // The name list must match exactly, in count (37) and order.
    EXPECT_EQ(pixmend::ToolbarIconNames(), expected);

    std::vector<QImage> pictures;
    for (const QString& name : expected) {
        // Names the icon in any failure reported inside this iteration.
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = pixmend::ToolbarIcon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_TRUE(icon.availableSizes().contains(QSize(24, 24)));
        const QImage picture = Picture(icon);
        ASSERT_EQ(picture.size(), QSize(24, 24));
        // Counts pixels with any opacity. More than 40 of the 576 must be drawn, and more than 24
        // must stay transparent.
        int drawn = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 40);              // a real drawing
        EXPECT_GT(24 * 24 - drawn, 24);   // on a transparent ground
        pictures.push_back(picture);
    }
    // The picture for an unknown name serves as a fallback. Every named icon must differ from it,
    // and from every other icon, which is 666 pairs for 37 icons.
    const QImage fallback = Picture(pixmend::ToolbarIcon(QStringLiteral("NoSuchBtn")));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_NE(pictures[i], fallback) << expected[int(i)].toStdString();
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << expected[int(i)].toStdString() << " and "
                                                << expected[int(j)].toStdString();
    }
}

TEST(PanelToolbarIcons, UnknownNamesShareAPlainPicture)
{
    // An unknown name and an empty name both get the same non-null fallback picture.
    const QIcon a = pixmend::ToolbarIcon(QStringLiteral("NoSuchBtn"));
    const QIcon b = pixmend::ToolbarIcon(QString());
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(Picture(a), Picture(b));
    // The lookup is case-sensitive: "openbtn" does not find OpenBtn and gets the fallback.
    EXPECT_EQ(Picture(pixmend::ToolbarIcon(QStringLiteral("openbtn"))), Picture(a));  // names match exactly
}

}  // namespace
