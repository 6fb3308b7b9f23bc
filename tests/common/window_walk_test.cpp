/*
 * Checks which design-time texts a single TranslateComponent walk over a main window replaces,
 * once for each of three text profiles. DesignWindow builds the components, kCatalogue maps each
 * of their texts to "T:" plus itself, and kCases says how to read every text back and which
 * deliverables' walks replace it. The parameterised test writes the catalogue under the profile's
 * file name, loads it, walks, and compares every case with its translated or its designed text.
 * Other tests cover no catalogue, no match, combo box signals and selection, and lookups chained
 * across walks. Texts stay loaded until FreeInterfaceTexts, so each test frees them.
 */
#include "common/interface_texts.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// A window with one component of every kind the walk knows, laid out the way the editors build
// theirs: the menu bar sits on a toolbar of its own, widgets are placed on toolbars, a popup menu
// belongs to the window without being attached anywhere.
struct DesignWindow {
    // Members are initialised in declaration order, so window must come first: toolbar,
    // menuToolbar, popup and dock take window.get() as parent, and each action or submenu member
    // is made from the toolbar or menu declared just above it.
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Made without a parent; the constructor places it in the central widget's layout, and from
    // then on Qt's parent chain under window deletes it with the window, as it does every other
    // widget here.
    QComboBox* combo = new QComboBox;
    QToolBar* toolbar = new QToolBar(QStringLiteral("Formatting"), window.get());
    QAction* bold = toolbar->addAction(QStringLiteral("&Bold"));
    QAction* italic = toolbar->addAction(QStringLiteral("&Italic"));
    QComboBox* toolbarCombo = new QComboBox;
    // An empty label on a toolbar; the catalogue line "=T:" matches the empty text, so a walk that
    // reaches this label turns it into "T:".
    QLabel* emptyToolbarLabel = new QLabel;
    QLabel* zoomLabel = new QLabel(QStringLiteral("Zoom:"));
    QSpinBox* toolbarSpin = new QSpinBox;
    QTreeWidget* list = new QTreeWidget;
    // Holds the menu bar as an ordinary toolbar widget instead of through setMenuBar, so File,
    // Open, Recent and First are reachable only through this toolbar.
    QToolBar* menuToolbar = new QToolBar(QStringLiteral("Menu"), window.get());
    QMenuBar* menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open..."));
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    QAction* first = recent->addAction(QStringLiteral("First"));
    // Its only tie to the window is the parent, so the walk finds it only by going through the
    // window's children.
    QMenu* popup = new QMenu(window.get());
    QAction* copy = popup->addAction(QStringLiteral("Copy"));
    QPushButton* add = new QPushButton(QStringLiteral("&Add"));
    QLabel* label = new QLabel(QStringLiteral("Name:"));
    QLineEdit* edit = new QLineEdit(QStringLiteral("edit text"));
    QCheckBox* check = new QCheckBox(QStringLiteral("Symmetric"));
    QGroupBox* group = new QGroupBox(QStringLiteral("Options"));
    // Its value 12 has the catalogue line "12=T:12", yet the spin box value case expects 12 under
    // every profile.
    QSpinBox* spin = new QSpinBox;
    // QScrollArea::setWidget puts this label inside the scroll area's viewport, so the walk must
    // go below the layout's direct children to reach it.
    QLabel* deep = new QLabel(QStringLiteral("Deep"));
    QDockWidget* dock = new QDockWidget(QStringLiteral("Adjust"), window.get());

    DesignWindow()
    {
        window->setWindowTitle(QStringLiteral("Image Editor"));
        window->addToolBar(menuToolbar);
        menuToolbar->addWidget(menuBar);
        window->addToolBar(toolbar);

        // The middle entry is empty and matched by "=T:"; the third, Green, has no line in
        // kCatalogue and is used by the combo signal test, which loads its own catalogue.
        combo->addItems({QStringLiteral("Red"), QString(), QStringLiteral("Green")});
        combo->setToolTip(QStringLiteral("Combo hint"));
        bold->setToolTip(QStringLiteral("Bold text"));
        // kCatalogue holds "Two lines", the CR LF pair folded to a space, yet this toolbar item
        // hint is expected unchanged: folding reaches widget hints such as add's below, not
        // toolbar action hints.
        italic->setToolTip(QStringLiteral("Two\r\nlines"));
        toolbarCombo->addItem(QStringLiteral("Small"));
        toolbarSpin->setToolTip(QStringLiteral("Spin hint"));
        toolbar->addWidget(toolbarCombo);
        toolbar->addWidget(emptyToolbarLabel);
        toolbar->addWidget(zoomLabel);
        toolbar->addWidget(toolbarSpin);

        // The leading spaces are part of the key; the catalogue line keeps them too, so the header
        // is matched exactly, whitespace included.
        list->setHeaderLabels({QStringLiteral(" User Name"), QStringLiteral(" Password")});
        list->setToolTip(QStringLiteral("List hint"));
        open->setToolTip(QStringLiteral("Open a file"));
        copy->setToolTip(QStringLiteral("Copy hint"));
        add->setToolTip(QStringLiteral("Line one\r\nLine two"));
        // A lone line feed: the catalogue has "a b", but the case expects "a\nb" under every
        // profile, so only a CR LF pair is folded to a space before lookup.
        check->setToolTip(QStringLiteral("a\nb"));
        spin->setValue(12);

        auto* scroll = new QScrollArea;
        scroll->setWidget(deep);

        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        // The list is typed explicitly because its members point to different widget classes.
        for (QWidget* w : std::initializer_list<QWidget*>{combo, list, add, label, edit, check, group, spin, scroll})
            layout->addWidget(w);
        window->setCentralWidget(central);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
};

// Every design-time text above mapped to "T:" and itself, plus lines that would show a second
// translation or a translation of something that must stay as it is.
const QByteArray kCatalogue =
    "Red=T:Red\n=T:\nCombo hint=T:Combo hint\nSmall=T:Small\n User Name=T: User Name\nList hint=T:List hint\n"
    "&Bold=T:&Bold\nBold text=T:Bold text\nT:Bold text=twice\nSpin hint=T:Spin hint\nFormatting=T:Formatting\n"
    "&File=T:&File\n&Open...=T:&Open...\nOpen a file=T:Open a file\n&Recent=T:&Recent\nFirst=T:First\n"
    "Copy=T:Copy\nCopy hint=T:Copy hint\nZoom:=T:Zoom:\nImage Editor=T:Image Editor\n&Add=T:&Add\n"
    "Line one Line two=T:Line one Line two\nTwo lines=T:Two lines\na b=T:a b\nName:=T:Name:\n"
    "edit text=T:edit text\nSymmetric=T:Symmetric\nOptions=T:Options\nAdjust=T:Adjust\n12=T:12\nDeep=T:Deep\n";

// Each deliverable is its own bit, so a case's translatedIn can name several at once; kAll is 7,
// and kNone means no walk replaces the text.
enum Deliverable { kPixmend = 1, kHtml = 2, kUsers = 4 };
constexpr int kNone = 0;
constexpr int kAll = kPixmend | kHtml | kUsers;

struct WalkCase {
    const char* what;
    std::function<QString(DesignWindow&)> read;
    QString designed;
    QString translated;
    int translatedIn;  // the deliverables whose walk replaces this text
};

// Cases with kNone leave translated empty, as it is compared only when the profile's bit is set.
// Some catalogue lines guard against double work: the toolbar button shares the bold action's
// hint, and if that hint were looked up again after becoming "T:Bold text", the line "T:Bold
// text=twice" would turn it into "twice".
const WalkCase kCases[] = {
    {"combo box entry", [](DesignWindow& d) { return d.combo->itemText(0); }, "Red", "T:Red", kAll},
    {"empty combo box entry", [](DesignWindow& d) { return d.combo->itemText(1); }, "", "T:", kAll},
    {"combo box's own hint", [](DesignWindow& d) { return d.combo->toolTip(); }, "Combo hint", "", kNone},
    {"combo box on a toolbar", [](DesignWindow& d) { return d.toolbarCombo->itemText(0); }, "Small", "T:Small",
     kPixmend | kHtml},
    {"multi-column list header", [](DesignWindow& d) { return d.list->headerItem()->text(0); }, " User Name",
     "T: User Name", kHtml},
    // Where the list has no row of its own it is an ordinary control.
    {"multi-column list's own hint", [](DesignWindow& d) { return d.list->toolTip(); }, "List hint", "T:List hint",
     kPixmend | kUsers},
    {"toolbar item caption", [](DesignWindow& d) { return d.bold->text(); }, "&Bold", "T:&Bold", kPixmend | kHtml},
    {"toolbar item hint", [](DesignWindow& d) { return d.bold->toolTip(); }, "Bold text", "T:Bold text",
     kPixmend | kHtml},
    {"toolbar button translated once",
     [](DesignWindow& d) { return d.toolbar->widgetForAction(d.bold)->toolTip(); }, "Bold text", "T:Bold text",
     kPixmend | kHtml},
    {"toolbar item hint is not folded", [](DesignWindow& d) { return d.italic->toolTip(); }, "Two\r\nlines", "", kNone},
    {"hint of a widget on a toolbar", [](DesignWindow& d) { return d.toolbarSpin->toolTip(); }, "Spin hint",
     "T:Spin hint", kPixmend | kHtml},
    // Only where toolbars have no row of their own is a toolbar an ordinary control.
    {"toolbar's own caption", [](DesignWindow& d) { return d.toolbar->windowTitle(); }, "Formatting", "T:Formatting",
     kUsers},
    {"menu bar item", [](DesignWindow& d) { return d.file->title(); }, "&File", "T:&File", kAll},
    {"menu item caption", [](DesignWindow& d) { return d.open->text(); }, "&Open...", "T:&Open...", kPixmend | kHtml},
    {"menu item hint", [](DesignWindow& d) { return d.open->toolTip(); }, "Open a file", "T:Open a file",
     kPixmend | kHtml},
    {"submenu caption", [](DesignWindow& d) { return d.recent->title(); }, "&Recent", "T:&Recent", kPixmend | kHtml},
    {"item of a nested submenu", [](DesignWindow& d) { return d.first->text(); }, "First", "T:First", kPixmend | kHtml},
    {"popup menu item caption", [](DesignWindow& d) { return d.copy->text(); }, "Copy", "T:Copy", kPixmend | kHtml},
    {"popup menu item hint", [](DesignWindow& d) { return d.copy->toolTip(); }, "Copy hint", "T:Copy hint",
     kPixmend | kHtml},
    {"empty label on a toolbar", [](DesignWindow& d) { return d.emptyToolbarLabel->text(); }, "", "T:",
     kPixmend | kHtml},
    {"label on a toolbar", [](DesignWindow& d) { return d.zoomLabel->text(); }, "Zoom:", "T:Zoom:", kPixmend | kHtml},
    {"window title", [](DesignWindow& d) { return d.window->windowTitle(); }, "Image Editor", "T:Image Editor", kAll},
    {"button caption", [](DesignWindow& d) { return d.add->text(); }, "&Add", "T:&Add", kAll},
    {"hint over two lines", [](DesignWindow& d) { return d.add->toolTip(); }, "Line one\r\nLine two",
     "T:Line one Line two", kAll},
    {"hint with a lone line feed", [](DesignWindow& d) { return d.check->toolTip(); }, "a\nb", "", kNone},
    {"label", [](DesignWindow& d) { return d.label->text(); }, "Name:", "T:Name:", kAll},
    {"edit field text", [](DesignWindow& d) { return d.edit->text(); }, "edit text", "T:edit text", kAll},
    {"check box", [](DesignWindow& d) { return d.check->text(); }, "Symmetric", "T:Symmetric", kAll},
    {"group box", [](DesignWindow& d) { return d.group->title(); }, "Options", "T:Options", kAll},
    {"panel caption", [](DesignWindow& d) { return d.dock->windowTitle(); }, "Adjust", "T:Adjust", kAll},
    {"widget inside a scroll area", [](DesignWindow& d) { return d.deep->text(); }, "Deep", "T:Deep", kAll},
    {"spin box value", [](DesignWindow& d) { return d.spin->text(); }, "12", "", kNone},
};

// name becomes the test-name suffix, profile supplies the file name the catalogue is written
// under, and deliverable is the bit tested against each case's translatedIn.
struct ProfileCase {
    const char* name;
    common::InterfaceTextProfile profile;
    Deliverable deliverable;
};

class WindowWalkTest : public ::testing::TestWithParam<ProfileCase> {
protected:
    // Frees the loaded texts after each parameter, also after failed expectations, so the next
    // test starts with nothing loaded.
    void TearDown() override { common::FreeInterfaceTexts(); }
    // Holds the catalogue file while the test runs.
    TempFolder folder_;
};

TEST_P(WindowWalkTest, ReplacesExactlyTheTextsOfTheKindsItKnows)
{
    const ProfileCase& param = GetParam();
    // Every profile gets the same catalogue bytes under its own file name, so any difference in
    // results comes from the walk.
    WriteBytes(folder_.File(QString::fromLatin1(param.profile.fileName)), kCatalogue);
    common::LoadInterfaceTexts(param.profile, folder_.Path());

    DesignWindow design;
    common::TranslateComponent(design.window.get());

    for (const WalkCase& c : kCases) {
        // For example, the toolbar combo case has kPixmend | kHtml, which is 3; under Users, 3 & 4
        // is 0, so "Small" is expected to stay.
        const bool translated = (c.translatedIn & param.deliverable) != 0;
        EXPECT_EQ(c.read(design), translated ? c.translated : c.designed) << c.what;
    }
}

// The name lambda gives each instance a readable suffix such as Pixmend.
INSTANTIATE_TEST_SUITE_P(Deliverables, WindowWalkTest,
                         ::testing::Values(ProfileCase{"Pixmend", common::text_profiles::kPixmend, kPixmend},
                                           ProfileCase{"Html", common::text_profiles::kHtml, kHtml},
                                           ProfileCase{"Users", common::text_profiles::kUsers, kUsers}),
                         [](const auto& info) { return std::string(info.param.name); });

// Walks a fresh design window with catalogueLines loaded (none: no catalogue at all) and expects
// every text as designed.
void ExpectNothingTranslated(const char* catalogueLines)
{
    TempFolder folder;
    // Freed first so texts left by an earlier test cannot translate anything; with catalogueLines
    // null nothing is loaded after this.
    common::FreeInterfaceTexts();
    if (catalogueLines) {
        WriteBytes(folder.File("Editor.res"), catalogueLines);
        common::LoadInterfaceTexts(common::text_profiles::kHtml, folder.Path());
    }
    DesignWindow design;
    common::TranslateComponent(design.window.get());
    // Freed before any reading, so each value checked is what the walk stored in the widgets.
    common::FreeInterfaceTexts();
    for (const WalkCase& c : kCases)
        EXPECT_EQ(c.read(design), c.designed) << c.what;
}

TEST(WindowWalk, WithoutACatalogueNothingChanges)
{
    ExpectNothingTranslated(nullptr);
}

TEST(WindowWalk, ACatalogueWithoutMatchesChangesNothing)
{
    ExpectNothingTranslated("Unrelated=Text\n");
}

TEST(WindowWalk, ComboBoxEntriesChangeWithoutChangeSignalsAndKeepTheSelection)
{
    TempFolder folder;
    // Only Green, the third entry, has a line, so the renamed entry is the one selected below.
    WriteBytes(folder.File("Users.res"), "Green=Vert\n");
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    DesignWindow design;
    // Selected before the spies exist, so this call's own signals are not counted.
    design.combo->setCurrentIndex(2);
    QSignalSpy textChanged(design.combo, &QComboBox::currentTextChanged);
    QSignalSpy indexChanged(design.combo, &QComboBox::currentIndexChanged);

    common::TranslateComponent(design.window.get());
    common::FreeInterfaceTexts();

    EXPECT_EQ(design.combo->currentIndex(), 2);
    EXPECT_EQ(design.combo->currentText(), "Vert");
    EXPECT_EQ(textChanged.count(), 0);
    EXPECT_EQ(indexChanged.count(), 0);
    // The combo box must still repaint after the walk has renamed its entries.
    EXPECT_TRUE(design.combo->updatesEnabled());
}

TEST(WindowWalk, TranslatedTextsAreLookedUpAgainOnlyByASecondWalk)
{
    TempFolder folder;
    // The second line maps the first line's result; one walk gives "Hinzu", not "Plus", so a
    // replaced text is not looked up again in the same walk.
    WriteBytes(folder.File("Editor.res"), "&Add=Hinzu\nHinzu=Plus\n");
    common::LoadInterfaceTexts(common::text_profiles::kHtml, folder.Path());
    DesignWindow design;
    common::TranslateComponent(design.window.get());
    EXPECT_EQ(design.add->text(), "Hinzu");
    // A second walk looks up the current text "Hinzu" and so gives "Plus".
    common::TranslateComponent(design.window.get());
    EXPECT_EQ(design.add->text(), "Plus");
    common::FreeInterfaceTexts();
}

}  // namespace
