#include "common/error.h"
#include "common/layout_store.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using common::LayoutDocks;
using common::LoadToolbarLayout;
using common::SaveToolbarLayout;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

const LayoutDocks kDocks{{{"DockTop", Qt::TopToolBarArea},
                          {"DockLeft", Qt::LeftToolBarArea},
                          {"DockRight", Qt::RightToolBarArea},
                          {"DockBottom", Qt::BottomToolBarArea}},
                         {{"MultiDockL", Qt::LeftDockWidgetArea}, {"MultiDockR", Qt::RightDockWidgetArea}}};

const common::PanelSizes kDesignSizes{224, 100, 210, 270, 224, 150};

// A main window arranged like the image editor's at design time: the menu bar alone on the top
// area's first line, Standard and Effects on the second, Tools and Selection on the third; four
// panels stacked in the left dock area, Add Borders and Selection hidden. Each panel holds a small
// toolbar of its own, as the apply buttons do.
struct TestWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QToolBar* standard = AddToolbar("StandardToolbar", 3);
    QToolBar* filters = AddToolbar("FiltersToolbar", 6);
    QToolBar* menu = AddMenuToolbar();
    QToolBar* selection = AddToolbar("SelectionToolbar", 4);
    QToolBar* tools = AddToolbar("ToolsToolbar", 5);
    QDockWidget* resize = AddPanel("ResizeImagePanel", "ResizeImageBtn");
    QDockWidget* brightness = AddPanel("BrightnessContrastPanel", "TBXToolbar1");
    QDockWidget* borders = AddPanel("AddBorderPanel", "TBXToolbar2");
    QDockWidget* selectionPanel = AddPanel("SelectionPanel", "TBXToolbar9");

    TestWindow()
    {
        window->setObjectName("TForm1");
        window->setCentralWidget(new QLabel("image", window.get()));
        window->resize(700, 500);
        window->addToolBar(Qt::TopToolBarArea, menu);
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, standard);
        window->addToolBar(Qt::TopToolBarArea, filters);
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, tools);
        window->addToolBar(Qt::TopToolBarArea, selection);
        for (QDockWidget* panel : {brightness, borders, selectionPanel, resize}) {
            window->addDockWidget(Qt::LeftDockWidgetArea, panel);
            common::SetPanelSizes(panel, kDesignSizes);
        }
        borders->hide();
        selectionPanel->hide();
    }

    QToolBar* AddToolbar(const QString& name, int buttons)
    {
        auto* toolbar = new QToolBar(name.left(name.size() - 7), window.get());
        toolbar->setObjectName(name);
        for (int i = 0; i < buttons; ++i)
            toolbar->addAction(QString("B%1").arg(i));
        return toolbar;
    }

    QToolBar* AddMenuToolbar()
    {
        auto* toolbar = new QToolBar("Menu", window.get());
        toolbar->setObjectName("MenuToolbar");
        auto* bar = new QMenuBar(toolbar);
        bar->addMenu("&File");
        bar->addMenu("&View");
        toolbar->addWidget(bar);
        return toolbar;
    }

    QDockWidget* AddPanel(const QString& name, const QString& applyToolbar)
    {
        auto* panel = new QDockWidget(name, window.get());
        panel->setObjectName(name);
        auto* content = new QWidget(panel);
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(new QLabel("option", content));
        auto* inner = new QToolBar(content);
        inner->setObjectName(applyToolbar);
        inner->addAction("Apply");
        layout->addWidget(inner);
        content->setMinimumSize(120, 40);
        panel->setWidget(content);
        return panel;
    }

    std::vector<QWidget*> Dockables() const
    {
        return {standard, filters, menu, selection, tools, resize, brightness, borders, selectionPanel};
    }

    void Show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Settle();
    }

    // Lets queued shows and layout requests run and lays the window out now.
    void Settle()
    {
        QCoreApplication::processEvents();
        window->layout()->activate();
        QCoreApplication::processEvents();
    }
};

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString FileText(const QString& path) { return QString::fromLatin1(ReadBytes(path)); }

// What a window looks like from outside: enough to tell two arrangements apart.
std::string Describe(QMainWindow* window, QWidget* widget)
{
    QString text = widget->objectName();
    text += widget->isHidden() ? " hidden" : " shown";
    if (auto* toolbar = qobject_cast<QToolBar*>(widget)) {
        text += QString(" area=%1 break=%2").arg(int(window->toolBarArea(toolbar))).arg(window->toolBarBreak(toolbar));
        text += toolbar->isFloating() ? " floating" : " docked";
    } else {
        auto* panel = static_cast<QDockWidget*>(widget);
        text += QString(" area=%1").arg(int(window->dockWidgetArea(panel)));
        text += panel->isFloating() ? " floating" : " docked";
    }
    if (!widget->isHidden()) {
        const QRect r = widget->geometry();
        text += QString(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return text.toStdString();
}

std::vector<std::string> Arrangement(const TestWindow& w)
{
    std::vector<std::string> lines;
    for (QWidget* widget : w.Dockables())
        lines.push_back(Describe(w.window.get(), widget));
    return lines;
}

// How often each dockable window appears among the layout's items: once, or the layout is broken.
void ExpectEachInLayoutOnce(const TestWindow& w)
{
    QLayout* layout = w.window->layout();
    for (QWidget* widget : w.Dockables()) {
        int count = 0;
        for (int i = 0; QLayoutItem* item = layout->itemAt(i); ++i)
            count += item->widget() == widget ? 1 : 0;
        EXPECT_EQ(count, 1) << widget->objectName().toStdString();
    }
}

QString Section(const QString& name, const QStringList& entries)
{
    return "[" + name + "]\r\n" + entries.join("\r\n") + "\r\n";
}

QString N(int value) { return QString::number(value); }

TEST(LayoutSave, NewFileHoldsOneSectionPerWindowInOwnershipOrder)
{
    TempFolder folder;
    TestWindow w;
    w.Show();
    w.filters->hide();  // as its close button does: it keeps its place in its line, just after Standard
    w.Settle();
    const QString path = folder.File("imgedit.ini");
    SaveToolbarLayout(w.window.get(), path, "", kDocks);

    const auto toolbar = [](const QString& name, int visible, int row, int pos) {
        return Section(name, {"Rev=2000", "Visible=" + N(visible), "DockedTo=DockTop", "LastDock=DockTop",
                              "DockRow=" + N(row), "DockPos=" + N(pos), "FloatLeft=0", "FloatTop=0", "FloatRightX=0"});
    };
    const auto panel = [](QDockWidget* p, int pos, int width, int height) {
        return Section(p->objectName(),
                       {"Rev=2000", "Visible=" + N(!p->isHidden()), "DockedTo=MultiDockL", "LastDock=MultiDockL",
                        "DockRow=0", "DockPos=" + N(pos), "FloatLeft=0", "FloatTop=0", "DPDockedWidth=" + N(width),
                        "DPDockedHeight=100", "DPFloatingWidth=210", "DPFloatingHeight=270", "DPSplitWidth=224",
                        "DPSplitHeight=" + N(height)});
    };
    const int top = w.brightness->y();
    const QString expected =
        toolbar("StandardToolbar", 1, 1, 0) + toolbar("FiltersToolbar", 0, 1, 1) +
        toolbar("MenuToolbar", 1, 0, 0) + toolbar("SelectionToolbar", 1, 2, w.tools->width()) +
        toolbar("ToolsToolbar", 1, 2, 0) +
        panel(w.resize, w.resize->y() - top, w.resize->width(), w.resize->height()) +
        panel(w.brightness, 0, w.brightness->width(), w.brightness->height()) +
        // Hidden panels follow the panel before them in the column and keep their design sizes.
        panel(w.borders, 1, 224, 150) + panel(w.selectionPanel, 2, 224, 150);
    EXPECT_EQ(FileText(path), expected);
    EXPECT_GT(w.resize->y() - top, 2);
}

TEST(LayoutSave, RewritesItsSectionsInPlaceAndLeavesOtherSectionsAlone)
{
    TempFolder folder;
    const QString path = folder.File("editor.ini");
    WriteBytes(path,
               "[Editor]\r\nX=10\r\nShowBorder=1\r\n\r\n"
               "[Main.MenuToolbar]\r\nrev=1999\r\nCustom=keep\r\nVISIBLE=0\r\n\r\n"
               "[Other]\r\nA=1\r\n");
    TestWindow w;
    w.Show();
    SaveToolbarLayout(w.window.get(), path, "Main.", kDocks);

    const QStringList lines = FileText(path).split("\r\n");
    const QStringList head = lines.mid(0, 19);
    EXPECT_EQ(head, QStringList({"[Editor]", "X=10", "ShowBorder=1", "", "[Main.MenuToolbar]", "rev=2000",
                                 "Custom=keep", "VISIBLE=1", "DockedTo=DockTop", "LastDock=DockTop", "DockRow=0",
                                 "DockPos=0", "FloatLeft=0", "FloatTop=0", "FloatRightX=0", "", "[Other]", "A=1",
                                 "[Main.StandardToolbar]"}));
    QStringList headers;
    for (const QString& line : lines) {
        if (line.startsWith('['))
            headers.append(line);
    }
    EXPECT_EQ(headers, QStringList({"[Editor]", "[Main.MenuToolbar]", "[Other]", "[Main.StandardToolbar]",
                                    "[Main.FiltersToolbar]", "[Main.SelectionToolbar]", "[Main.ToolsToolbar]",
                                    "[Main.ResizeImagePanel]", "[Main.BrightnessContrastPanel]",
                                    "[Main.AddBorderPanel]", "[Main.SelectionPanel]"}));
}

TEST(LayoutRoundTrip, ChangedLayoutComesBackInAFreshWindow)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    TestWindow before;
    before.Show();
    QMainWindow* a = before.window.get();
    a->addToolBar(Qt::BottomToolBarArea, before.tools);
    a->addToolBar(Qt::LeftToolBarArea, before.selection);
    a->addToolBarBreak(Qt::TopToolBarArea);
    a->addToolBar(Qt::TopToolBarArea, before.standard);  // a line of its own below Effects
    before.filters->hide();
    before.brightness->hide();
    before.borders->show();
    before.selectionPanel->show();
    before.selectionPanel->setFloating(true);
    before.selectionPanel->resize(230, 280);
    before.selectionPanel->move(100, 120);
    before.Settle();
    a->resizeDocks({before.borders, before.resize}, {120, 200}, Qt::Vertical);
    a->resizeDocks({before.borders}, {260}, Qt::Horizontal);
    before.Settle();
    SaveToolbarLayout(a, path, "", kDocks);

    TestWindow after;
    LoadToolbarLayout(after.window.get(), path, "", kDocks);
    after.Show();
    QMainWindow* b = after.window.get();

    EXPECT_EQ(b->toolBarArea(after.tools), Qt::BottomToolBarArea);
    EXPECT_EQ(b->toolBarArea(after.selection), Qt::LeftToolBarArea);
    EXPECT_TRUE(b->toolBarBreak(after.standard));
    EXPECT_GT(after.standard->y(), after.menu->y());
    EXPECT_TRUE(after.filters->isHidden());
    EXPECT_TRUE(after.brightness->isHidden());
    EXPECT_FALSE(after.borders->isHidden());
    EXPECT_TRUE(after.selectionPanel->isFloating());
    EXPECT_EQ(after.selectionPanel->pos(), QPoint(100, 120));
    EXPECT_EQ(after.selectionPanel->size(), QSize(230, 280));
    EXPECT_EQ(after.borders->width(), before.borders->width());
    EXPECT_EQ(Arrangement(after), Arrangement(before));
    ExpectEachInLayoutOnce(after);

    // Saving the restored window gives the same file.
    const QString again = folder.File("again.ini");
    SaveToolbarLayout(b, again, "", kDocks);
    EXPECT_EQ(FileText(again), FileText(path));
}

TEST(LayoutRoundTrip, PanelsInBothMultiDocksAndSideBySide)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    TestWindow before;
    before.Show();
    QMainWindow* a = before.window.get();
    before.borders->show();
    a->addDockWidget(Qt::RightDockWidgetArea, before.resize);
    a->splitDockWidget(before.brightness, before.borders, Qt::Horizontal);  // two columns on the left
    before.Settle();
    SaveToolbarLayout(a, path, "", kDocks);
    const QString text = FileText(path);
    EXPECT_TRUE(text.contains("[AddBorderPanel]\r\nRev=2000\r\nVisible=1\r\nDockedTo=MultiDockL\r\n"
                              "LastDock=MultiDockL\r\nDockRow=1\r\nDockPos=0\r\n"))
        << text.toStdString();

    TestWindow after;
    LoadToolbarLayout(after.window.get(), path, "", kDocks);
    after.Show();
    EXPECT_EQ(after.window->dockWidgetArea(after.resize), Qt::RightDockWidgetArea);
    EXPECT_GT(after.borders->x(), after.brightness->x());
    EXPECT_EQ(Arrangement(after), Arrangement(before));
    ExpectEachInLayoutOnce(after);
}

TEST(LayoutSave, ToolbarRowsCountFromTheWindowEdge)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    TestWindow w;
    w.window->addToolBar(Qt::BottomToolBarArea, w.tools);
    w.window->addToolBarBreak(Qt::BottomToolBarArea);
    w.window->addToolBar(Qt::BottomToolBarArea, w.selection);
    w.Show();
    // Qt lays the first bottom line out at the window's edge.
    EXPECT_GT(w.tools->y(), w.selection->y());
    SaveToolbarLayout(w.window.get(), path, "", kDocks);
    const QString text = FileText(path);
    EXPECT_TRUE(text.contains("[ToolsToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=DockBottom\r\n"
                              "LastDock=DockBottom\r\nDockRow=0\r\nDockPos=0\r\n"));
    EXPECT_TRUE(text.contains("[SelectionToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=DockBottom\r\n"
                              "LastDock=DockBottom\r\nDockRow=1\r\nDockPos=0\r\n"));
}

// Loads a file into a fresh design-time window.
struct Loaded {
    TempFolder folder;
    TestWindow w;

    explicit Loaded(const QString& text)
    {
        const QString path = folder.File("imgedit.ini");
        WriteBytes(path, text.toLatin1());
        LoadToolbarLayout(w.window.get(), path, "", kDocks);
        w.Show();
    }
};

TEST(LayoutLoad, NoFileLeavesTheDesignArrangement)
{
    TestWindow design;
    design.Show();
    TempFolder folder;
    TestWindow w;
    LoadToolbarLayout(w.window.get(), folder.File("missing.ini"), "", kDocks);
    w.Show();
    EXPECT_EQ(Arrangement(w), Arrangement(design));
}

struct RevisionCase {
    const char* revLine;
    bool used;
};

class LayoutRevisionTest : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(LayoutRevisionTest, OnlyRevision2000IsUsed)
{
    QString text = "[ToolsToolbar]\r\n";
    text += GetParam().revLine;
    text += "Visible=0\r\nDockedTo=DockBottom\r\nDockRow=0\r\nDockPos=0\r\n";
    Loaded loaded(text);
    EXPECT_EQ(loaded.w.tools->isHidden(), GetParam().used);
    EXPECT_EQ(loaded.w.window->toolBarArea(loaded.w.tools),
              GetParam().used ? Qt::BottomToolBarArea : Qt::TopToolBarArea);
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutRevisionTest,
                         ::testing::Values(RevisionCase{"Rev=2000\r\n", true}, RevisionCase{"rev = 2000\r\n", true},
                                           RevisionCase{"Rev=1999\r\n", false}, RevisionCase{"Rev=2001\r\n", false},
                                           RevisionCase{"Rev=abc\r\n", false}, RevisionCase{"Rev=2000.0\r\n", false},
                                           RevisionCase{"Rev=\r\n", false}, RevisionCase{"", false}));

class LayoutDockNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LayoutDockNameTest, DockNamesMatchWithoutRegardToLetterCase)
{
    Loaded loaded(QString("[SelectionToolbar]\r\nRev=2000\r\nDockedTo=%1\r\nDockRow=0\r\nDockPos=0\r\n").arg(GetParam()));
    EXPECT_EQ(loaded.w.window->toolBarArea(loaded.w.selection), Qt::RightToolBarArea);
    EXPECT_FALSE(loaded.w.selection->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutDockNameTest, ::testing::Values("DockRight", "dockright", "DOCKRIGHT", "dOcKrIgHt"));

struct StayCase {
    const char* name;
    const char* section;
};

class LayoutStayTest : public ::testing::TestWithParam<StayCase> {};

// A section that names no usable dock applies the visibility and leaves the window in its place.
TEST_P(LayoutStayTest, WindowKeepsItsPlaceButTakesTheVisibility)
{
    TestWindow design;
    design.Show();
    design.tools->hide();
    design.resize->hide();
    design.Settle();

    Loaded loaded(GetParam().section);
    EXPECT_EQ(Arrangement(loaded.w), Arrangement(design));
    ExpectEachInLayoutOnce(loaded.w);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutStayTest,
    ::testing::Values(
        StayCase{"UnknownDock", "[ToolsToolbar]\r\nRev=2000\r\nVisible=0\r\nDockedTo=Nowhere\r\nDockRow=5\r\n"
                                "[ResizeImagePanel]\r\nRev=2000\r\nVisible=0\r\nDockedTo=MultiDockX\r\n"},
        StayCase{"EmptyDock", "[ToolsToolbar]\r\nRev=2000\r\nVisible=0\r\nDockedTo=\r\nDockRow=5\r\n"
                              "[ResizeImagePanel]\r\nRev=2000\r\nVisible=0\r\n"},
        StayCase{"DockOfTheOtherKind", "[ToolsToolbar]\r\nRev=2000\r\nVisible=0\r\nDockedTo=MultiDockR\r\n"
                                       "[ResizeImagePanel]\r\nRev=2000\r\nVisible=0\r\nDockedTo=DockRight\r\n"}),
    [](const ::testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

TEST(LayoutLoad, ADockTheWindowMayNotBeDraggedToLeavesItInPlace)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    WriteBytes(path, "[ToolsToolbar]\r\nRev=2000\r\nDockedTo=DockBottom\r\nDockRow=0\r\nDockPos=0\r\n");
    TestWindow w;
    w.tools->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
    LoadToolbarLayout(w.window.get(), path, "", kDocks);
    EXPECT_EQ(w.window->toolBarArea(w.tools), Qt::TopToolBarArea);
}

struct DefaultCase {
    const char* name;
    const char* section;
    std::function<void(TestWindow&)> check;
};

class LayoutDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(LayoutDefaultTest, MissingOrBrokenValuesTakeTheirDefaults)
{
    Loaded loaded(GetParam().section);
    GetParam().check(loaded.w);
    ExpectEachInLayoutOnce(loaded.w);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutDefaultTest,
    ::testing::Values(
        DefaultCase{"VisibilityUnchanged",
                    "[ToolsToolbar]\r\nRev=2000\r\nVisible=yes\r\n[AddBorderPanel]\r\nRev=2000\r\n",
                    [](TestWindow& w) {
                        EXPECT_FALSE(w.tools->isHidden());
                        EXPECT_TRUE(w.borders->isHidden());
                    }},
        DefaultCase{"AnyNumberButZeroShows",
                    "[AddBorderPanel]\r\nRev=2000\r\nVisible=-3\r\n[SelectionPanel]\r\nRev=2000\r\nVisible=+1\r\n",
                    [](TestWindow& w) {
                        EXPECT_FALSE(w.borders->isHidden());
                        EXPECT_FALSE(w.selectionPanel->isHidden());
                    }},
        DefaultCase{"RowAndPositionUnchanged",
                    "[SelectionToolbar]\r\nRev=2000\r\nDockedTo=DockTop\r\nDockRow=x\r\n",
                    [](TestWindow& w) {
                        // Still on the third line, after Tools.
                        EXPECT_TRUE(w.window->toolBarBreak(w.tools));
                        EXPECT_FALSE(w.window->toolBarBreak(w.selection));
                        EXPECT_EQ(w.selection->y(), w.tools->y());
                        EXPECT_GT(w.selection->x(), w.tools->x());
                    }},
        DefaultCase{"FloatingPanelAtZeroWithItsOwnSizes",
                    "[SelectionPanel]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\nFloatLeft=1e3\r\n"
                    "DPFloatingWidth=wide\r\n",
                    [](TestWindow& w) {
                        EXPECT_TRUE(w.selectionPanel->isFloating());
                        EXPECT_EQ(w.selectionPanel->pos(), QPoint(0, 0));
                        EXPECT_EQ(w.selectionPanel->size(), QSize(210, 270));
                        EXPECT_EQ(w.window->dockWidgetArea(w.selectionPanel), Qt::LeftDockWidgetArea);
                    }},
        DefaultCase{"FloatingToolbarAtItsPreferredWidth",
                    "[ToolsToolbar]\r\nRev=2000\r\nDockedTo=+\r\nFloatLeft=30\r\nFloatTop=40\r\nFloatRightX=abc\r\n",
                    [](TestWindow& w) {
                        EXPECT_TRUE(w.tools->isFloating());
                        EXPECT_EQ(w.tools->pos(), QPoint(30, 40));
                        EXPECT_EQ(w.tools->width(), w.tools->sizeHint().width());
                    }}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST(LayoutLoad, FloatingToolbarStaysInItsLastDockAndDocksAgain)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    WriteBytes(path, "[ToolsToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\nLastDock=dockbottom\r\n"
                     "FloatLeft=50\r\nFloatTop=60\r\nFloatRightX=150\r\n");
    TestWindow w;
    QSignalSpy topLevel(w.tools, &QToolBar::topLevelChanged);
    LoadToolbarLayout(w.window.get(), path, "", kDocks);
    w.Show();
    EXPECT_TRUE(w.tools->isFloating());
    EXPECT_TRUE(w.tools->isWindow());
    EXPECT_TRUE(w.tools->isVisible());
    EXPECT_EQ(w.tools->geometry(), QRect(50, 60, 150, w.tools->sizeHint().height()));
    // Qt keeps a floating toolbar's item in its area: that is what lets the user drag it back.
    EXPECT_EQ(w.window->toolBarArea(w.tools), Qt::BottomToolBarArea);
    ASSERT_EQ(topLevel.count(), 1);
    EXPECT_EQ(topLevel.at(0).at(0).toBool(), true);
    ExpectEachInLayoutOnce(w);

    const QString again = folder.File("again.ini");
    SaveToolbarLayout(w.window.get(), again, "", kDocks);
    EXPECT_TRUE(FileText(again).contains("[ToolsToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\n"
                                         "LastDock=DockBottom\r\nDockRow=0\r\nDockPos=0\r\nFloatLeft=50\r\n"
                                         "FloatTop=60\r\nFloatRightX=150\r\n"));

    w.window->addToolBar(Qt::TopToolBarArea, w.tools);
    w.tools->show();
    w.Settle();
    EXPECT_FALSE(w.tools->isFloating());
    EXPECT_FALSE(w.tools->isWindow());
    EXPECT_EQ(w.window->toolBarArea(w.tools), Qt::TopToolBarArea);
    EXPECT_TRUE(w.tools->isVisible());
    ExpectEachInLayoutOnce(w);
}

TEST(LayoutLoad, FloatingWindowsDockedByAFileDockAgain)
{
    TempFolder folder;
    const QString floating = folder.File("floating.ini");
    WriteBytes(floating, "[ToolsToolbar]\r\nRev=2000\r\nDockedTo=+\r\nFloatLeft=50\r\nFloatTop=60\r\n"
                         "[ResizeImagePanel]\r\nRev=2000\r\nDockedTo=+\r\nFloatLeft=80\r\nFloatTop=90\r\n");
    const QString docked = folder.File("docked.ini");
    WriteBytes(docked, "[ToolsToolbar]\r\nRev=2000\r\nDockedTo=DockLeft\r\nDockRow=0\r\nDockPos=0\r\n"
                       "[ResizeImagePanel]\r\nRev=2000\r\nDockedTo=MultiDockR\r\nDockRow=0\r\nDockPos=0\r\n");
    TestWindow w;
    w.Show();
    LoadToolbarLayout(w.window.get(), floating, "", kDocks);
    w.Settle();
    ASSERT_TRUE(w.tools->isFloating());
    ASSERT_TRUE(w.resize->isFloating());
    LoadToolbarLayout(w.window.get(), docked, "", kDocks);
    w.Settle();
    EXPECT_FALSE(w.tools->isFloating());
    EXPECT_EQ(w.window->toolBarArea(w.tools), Qt::LeftToolBarArea);
    EXPECT_TRUE(w.tools->isVisible());
    EXPECT_FALSE(w.resize->isFloating());
    EXPECT_EQ(w.window->dockWidgetArea(w.resize), Qt::RightDockWidgetArea);
    EXPECT_TRUE(w.resize->isVisible());
    ExpectEachInLayoutOnce(w);
}

struct OffScreenCase {
    const char* name;
    bool toolbar;
    // Saved top-left corner, and the expected one, from the screen's available area.
    std::function<QPoint(const QRect&)> saved;
    std::function<QPoint(const QRect&)> expected;
};

class LayoutOffScreenTest : public ::testing::TestWithParam<OffScreenCase> {};

TEST_P(LayoutOffScreenTest, FloatingWindowComesBackOntoTheScreen)
{
    const QRect screen = Screen();
    const QPoint saved = GetParam().saved(screen);
    const QString section = GetParam().toolbar ? "[ToolsToolbar]\r\nRev=2000\r\nDockedTo=+\r\nFloatRightX=200\r\n"
                                               : "[SelectionPanel]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\n"
                                                 "DPFloatingWidth=210\r\nDPFloatingHeight=270\r\n";
    Loaded loaded(section + QString("FloatLeft=%1\r\nFloatTop=%2\r\n").arg(saved.x()).arg(saved.y()));
    QWidget* widget = GetParam().toolbar ? static_cast<QWidget*>(loaded.w.tools) : loaded.w.selectionPanel;
    EXPECT_TRUE(widget->isWindow());
    EXPECT_EQ(widget->pos(), GetParam().expected(screen));
    if (!GetParam().toolbar) {
        EXPECT_EQ(widget->size(), QSize(210, 270));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutOffScreenTest,
    ::testing::Values(
        OffScreenCase{"FarUpLeft", false, [](const QRect&) { return QPoint(-5000, -5000); },
                      [](const QRect& s) { return s.topLeft(); }},
        OffScreenCase{"FarRight", false, [](const QRect& s) { return QPoint(s.right() + 5000, s.top() + 100); },
                      [](const QRect& s) { return QPoint(s.right() + 1 - 210, s.top() + 100); }},
        OffScreenCase{"FarBelow", false, [](const QRect& s) { return QPoint(s.left() + 40, s.bottom() + 3); },
                      [](const QRect& s) { return QPoint(s.left() + 40, s.bottom() + 1 - 270); }},
        OffScreenCase{"JustLeft", false, [](const QRect& s) { return QPoint(s.left() - 210, s.top() + 10); },
                      [](const QRect& s) { return QPoint(s.left(), s.top() + 10); }},
        OffScreenCase{"PartlyVisibleStays", false, [](const QRect& s) { return s.bottomRight() - QPoint(10, 10); },
                      [](const QRect& s) { return s.bottomRight() - QPoint(10, 10); }},
        OffScreenCase{"Huge", false, [](const QRect&) { return QPoint(2147483647, -2147483647); },
                      [](const QRect& s) { return QPoint(s.right() + 1 - 210, s.top()); }},
        OffScreenCase{"ToolbarFarUpLeft", true, [](const QRect&) { return QPoint(-5000, -5000); },
                      [](const QRect& s) { return s.topLeft(); }},
        OffScreenCase{"ToolbarFarRight", true, [](const QRect& s) { return QPoint(s.right() + 900, s.top() + 7); },
                      [](const QRect& s) { return QPoint(s.right() + 1 - 200, s.top() + 7); }}),
    [](const ::testing::TestParamInfo<OffScreenCase>& info) { return std::string(info.param.name); });

TEST(LayoutScreen, MoveOntoScreenMovesOnlyRectsEntirelyOutside)
{
    const QRect s = Screen();
    struct Case {
        QRect rect;
        QRect expected;
    };
    for (const Case& c : {Case{QRect(s.left() + 10, s.top() + 10, 50, 50), QRect(s.left() + 10, s.top() + 10, 50, 50)},
                          Case{QRect(s.right(), s.bottom(), 50, 50), QRect(s.right(), s.bottom(), 50, 50)},
                          Case{QRect(s.right() + 1, s.top(), 50, 50), QRect(s.right() - 49, s.top(), 50, 50)},
                          Case{QRect(s.left() - 50, s.top() - 50, 50, 50), QRect(s.left(), s.top(), 50, 50)},
                          // Larger than the screen: the top-left corner is the part kept in view.
                          Case{QRect(s.left() - 5000, s.top(), s.width() + 100, 20),
                               QRect(s.left(), s.top(), s.width() + 100, 20)}}) {
        EXPECT_EQ(common::MoveOntoScreen(c.rect), c.expected)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
    }
}

TEST(LayoutSave, WindowWithoutNameFails)
{
    for (const bool save : {true, false}) {
        TempFolder folder;
        const QString path = folder.File("imgedit.ini");
        TestWindow w;
        auto* unnamed = new QToolBar("Unnamed", w.window.get());
        w.window->addToolBar(Qt::BottomToolBarArea, unnamed);
        w.Show();
        try {
            if (save)
                SaveToolbarLayout(w.window.get(), path, "", kDocks);
            else
                LoadToolbarLayout(w.window.get(), path, "", kDocks);
            ADD_FAILURE() << "no failure";
        } catch (const common::Error& e) {
            EXPECT_EQ(e.text(), "Cannot save dockable window's position because Name property is not set");
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(LayoutSave, DockWithoutNameFailsUnlessTheWindowMayNotBeDraggedThere)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    TestWindow w;
    w.window->addToolBar(Qt::BottomToolBarArea, w.tools);
    w.Show();
    LayoutDocks noBottom = kDocks;
    noBottom.toolbarDocks.pop_back();
    try {
        SaveToolbarLayout(w.window.get(), path, "", noBottom);
        ADD_FAILURE() << "no failure";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), "Cannot save dockable window's position because DockedTo's Name property not set");
    }
    EXPECT_FALSE(QFile::exists(path));

    w.tools->setAllowedAreas(Qt::TopToolBarArea);
    SaveToolbarLayout(w.window.get(), path, "", noBottom);
    EXPECT_TRUE(FileText(path).contains("[ToolsToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=\r\nLastDock=\r\n"));
}

TEST(LayoutSave, UnwritableFileFailsWithItsPath)
{
    TempFolder folder;
    const QString path = folder.File("missing/imgedit.ini");
    TestWindow w;
    w.Show();
    try {
        SaveToolbarLayout(w.window.get(), path, "", kDocks);
        ADD_FAILURE() << "no failure";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + path);
    }
}

TEST(LayoutSave, WindowsNeitherDockedNorFloatingGetNoSection)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    TestWindow w;
    w.window->removeToolBar(w.tools);
    w.window->removeDockWidget(w.resize);
    w.Show();
    SaveToolbarLayout(w.window.get(), path, "", kDocks);
    const QString text = FileText(path);
    EXPECT_FALSE(text.contains("[ToolsToolbar]"));
    EXPECT_FALSE(text.contains("[ResizeImagePanel]"));
    EXPECT_TRUE(text.contains("[SelectionToolbar]"));
    EXPECT_TRUE(text.contains("[SelectionPanel]"));
}

TEST(LayoutLoad, UserCanDragARestoredFloatingToolbarBackIn)
{
    TempFolder folder;
    const QString path = folder.File("imgedit.ini");
    WriteBytes(path, "[ToolsToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\nLastDock=DockBottom\r\n"
                     "FloatLeft=300\r\nFloatTop=400\r\n");
    TestWindow w;
    w.window->move(0, 0);
    w.window->setAnimated(false);  // docks at once instead of at the end of an animation
    LoadToolbarLayout(w.window.get(), path, "", kDocks);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.tools));
    ASSERT_TRUE(w.tools->isFloating());

    QStyleOptionToolBar option;
    option.initFrom(w.tools);
    option.features = QStyleOptionToolBar::Movable;
    option.state |= QStyle::State_Horizontal;
    const QRect handle = w.tools->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, w.tools);
    ASSERT_TRUE(handle.isValid());
    const QPoint grip = handle.center();
    QTest::mousePress(w.tools, Qt::LeftButton, {}, grip);
    // Over the window's top toolbar area, in steps so that the drag starts and then hovers.
    const QPoint target = w.window->mapToGlobal(QPoint(20, 5));
    for (int step = 1; step <= 10; ++step) {
        const QPoint global = w.tools->mapToGlobal(grip) + (target - w.tools->mapToGlobal(grip)) * step / 10;
        QMouseEvent move(QEvent::MouseMove, w.tools->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.tools, &move);
    }
    QTest::mouseRelease(w.tools, Qt::LeftButton, {}, w.tools->mapFromGlobal(target));
    w.Settle();
    EXPECT_FALSE(w.tools->isFloating());
    EXPECT_EQ(w.window->toolBarArea(w.tools), Qt::TopToolBarArea);
    ExpectEachInLayoutOnce(w);
}

}  // namespace
