// The Formatting and Table toolbars and the five docking panels, through the real widgets: every
// named control with its caption, hint and shortcut, the font and colour controls, the unit menus,
// the link mode bars, and how the panels dock.

#include "common/interface_texts.h"
#include "common/layout_store.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/panel_icons.h"
#include "html/panels/table_properties_panel.h"
#include "html/panels/table_toolbar.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include <optional>
#include <vector>

namespace {

// A main window holding every toolbar and panel where the editor puts them.
class PanelsWindow : public QMainWindow {
public:
    PanelsWindow()
    {
        // A fixed window size gives the dock and toolbar layout the same room on every run, which
        // the width and centring checks further down depend on.
        resize(1000, 700);
        // The central widget is the middle area that the left and right dock areas sit beside.
        setCentralWidget(new QWidget(this));
        // Every toolbar and panel is created with the window as parent. The window therefore owns
        // and deletes them, and a recursive findChild from the window reaches every named control
        // inside them.
        formatting = new html::FormattingToolbar(this);
        table = new html::TableToolbar(this);
        image = new html::ImagePanel(this);
        hyperlink = new html::HyperlinkPanel(this);
        insertTable = new html::InsertTablePanel(this);
        tableProperties = new html::TablePropertiesPanel(this);
        cellProperties = new html::CellPropertiesPanel(this);
        // Both toolbars go to the top area in this order, so the Formatting bar comes before the
        // Table bar.
        addToolBar(Qt::TopToolBarArea, formatting);
        addToolBar(Qt::TopToolBarArea, table);
        // Image and hyperlink dock on the left, and the three table panels dock on the right. The
        // docking tests rely on this split.
        addDockWidget(Qt::LeftDockWidgetArea, image);
        addDockWidget(Qt::LeftDockWidgetArea, hyperlink);
        addDockWidget(Qt::RightDockWidgetArea, insertTable);
        addDockWidget(Qt::RightDockWidgetArea, tableProperties);
        addDockWidget(Qt::RightDockWidgetArea, cellProperties);
    }

    // The search is recursive and by objectName, and it returns nullptr when no widget has the
    // name. Callers assert on the result before using it, except the label test, which assumes the
    // container exists.
    QWidget* Container(const QString& name) const { return findChild<QWidget*>(name); }
    // The five dock panels in a fixed order, image first, for tests that loop over every panel.
    std::vector<QDockWidget*> Panels() const
    {
        return {image, hyperlink, insertTable, tableProperties, cellProperties};
    }

    // Non-owning pointers to the children made in the constructor. They stay valid for as long as
    // the window lives.
    html::FormattingToolbar* formatting;
    html::TableToolbar* table;
    html::ImagePanel* image;
    html::HyperlinkPanel* hyperlink;
    html::InsertTablePanel* insertTable;
    html::TablePropertiesPanel* tableProperties;
    html::CellPropertiesPanel* cellProperties;
};

// The caption a named control shows: an action's or button's caption, a label's text, the title of
// a toolbar or panel.
QString Caption(QObject* object)
{
    // Each cast targets a distinct class, and a QAction is not a widget, so at most one branch
    // matches. Other kinds, such as combo boxes, spin boxes and scroll areas, fall through to an
    // empty string. Their table rows carry a nullptr caption and are never compared.
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text();
    if (auto* dock = qobject_cast<QDockWidget*>(object))
        return dock->windowTitle();
    if (auto* bar = qobject_cast<QToolBar*>(object))
        return bar->windowTitle();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    return QString();
}

// The icon is rendered at kGlyphSize square and one pixel is read back. The colour is taken from
// what the button actually draws, not from a stored value. An alpha of 0 means nothing was painted
// at that point.
QColor BarColor(const QAction* action, QPoint at)
{
    return action->icon().pixmap(html::kGlyphSize, html::kGlyphSize).toImage().pixelColor(at);
}

// A point inside each colour button's bar, and one just above it.
const QPoint kInFontColorBar(8, 14);
// Both points are (8, 14). For a 16-pixel glyph the font bar covers x 2..15 and the highlight bar
// covers x 1..14, both on rows 13..15, so this point is inside either bar.
const QPoint kInBackColorBar(8, 14);

std::optional<QColor> Cancel(const QColor&, QWidget*)
{
    return std::nullopt;
}

// ---- every named control ----

struct NamedControl {
    const char* container;  // objectName of the toolbar or panel
    const char* name;
    const char* kind;       // class the control is (or inherits)
    const char* caption;    // caption or hint; nullptr when the control has none of its own
    const char* shortcut;   // portable text of the shortcut, or ""
};

// One row per control. A row whose name equals its container's name describes the container
// itself. An empty shortcut string means an action must have no shortcut at all. Every name is
// unique across the whole window, which lets other tests look up entries like TBXItem7 with a
// window-wide findChild.
const NamedControl kNamedControls[] = {
    {"FormattingToolbar", "FormattingToolbar", "QToolBar", "Formatting", ""},
    {"FormattingToolbar", "FontName", "QComboBox", nullptr, ""},
    {"FormattingToolbar", "FontSize", "QComboBox", nullptr, ""},
    {"FormattingToolbar", "FontColor", "QAction", "Font Color", ""},
    {"FormattingToolbar", "TBXItem21", "QAction", "Default", ""},
    {"FormattingToolbar", "ColorPalette", "html::PaletteGrid", nullptr, ""},
    {"FormattingToolbar", "TBXItem22", "QAction", "More Colors...", ""},
    {"FormattingToolbar", "BackColor", "QAction", "Highlight", ""},
    {"FormattingToolbar", "TBXItem23", "QAction", "Default", ""},
    {"FormattingToolbar", "BackPalette", "html::PaletteGrid", nullptr, ""},
    {"FormattingToolbar", "TBXItem24", "QAction", "More Colors...", ""},
    {"FormattingToolbar", "BoldBtn", "QAction", "Bold", "Ctrl+B"},
    {"FormattingToolbar", "ItalicBtn", "QAction", "Italic", "Ctrl+I"},
    {"FormattingToolbar", "UnderlineBtn", "QAction", "Underline", "Ctrl+U"},
    {"FormattingToolbar", "StrikethroughBtn", "QAction", "Strikethrough", ""},
    {"FormattingToolbar", "LeftBtn", "QAction", "Align Left", ""},
    {"FormattingToolbar", "CenterBtn", "QAction", "Align Center", ""},
    {"FormattingToolbar", "RightBtn", "QAction", "Align Right", ""},
    {"FormattingToolbar", "NumberingBtn", "QAction", "Numbering", ""},
    {"FormattingToolbar", "BulletsBtn", "QAction", "Bullets", ""},
    {"FormattingToolbar", "DecreaseBtn", "QAction", "Decrease Indent", ""},
    {"FormattingToolbar", "IncreaseBtn", "QAction", "Increase Indent", ""},
    {"FormattingToolbar", "SuperscriptBtn", "QAction", "Superscript", ""},
    {"FormattingToolbar", "SubscriptBtn", "QAction", "Subscript", ""},

    {"TableToolbar", "TableToolbar", "QToolBar", "Table", ""},
    {"TableToolbar", "ShowBorderBtn", "QAction", "Show Border", ""},
    {"TableToolbar", "InsertRowBtn", "QAction", "Insert Row", ""},
    {"TableToolbar", "DeleteRowBtn", "QAction", "Delete Row", ""},
    {"TableToolbar", "InsertColumnBtn", "QAction", "Insert Column", ""},
    {"TableToolbar", "deleteColumnBtn", "QAction", "Delete Column", ""},
    {"TableToolbar", "InsertCellBtn", "QAction", "Insert Cell", ""},
    {"TableToolbar", "DeleteCellBtn", "QAction", "Delete Cell", ""},
    {"TableToolbar", "MergeBtn", "QAction", "Merge Cells", ""},
    {"TableToolbar", "SplitBtn", "QAction", "Split Cell", ""},
    {"TableToolbar", "TableBtn", "QAction", "Table Properties", ""},
    {"TableToolbar", "CellBtn", "QAction", "Cell properties", ""},

    {"InsertTable", "InsertTable", "QDockWidget", "Insert Table", ""},
    {"InsertTable", "TBXPageScroller2", "QScrollArea", nullptr, ""},
    {"InsertTable", "TableRowsNum", "QSpinBox", nullptr, ""},
    {"InsertTable", "TableColsNum", "QSpinBox", nullptr, ""},
    {"InsertTable", "TableShowBorder", "QCheckBox", "Show Border", ""},
    {"InsertTable", "InsertTableDockBtn", "QToolBar", nullptr, ""},
    {"InsertTable", "TBXSubmenuItem3", "QAction", "Insert Table", ""},
    {"InsertTable", "TBXItem1", "QAction", "100% Width", ""},
    {"InsertTable", "tableWidth", "QSpinBox", nullptr, ""},
    {"InsertTable", "TBXItem2", "QAction", "Auto Width", ""},

    {"TableProperties", "TableProperties", "QDockWidget", "Table Properties", ""},
    {"TableProperties", "TablePropertiesScroller", "QScrollArea", nullptr, ""},
    {"TableProperties", "TableWidthNum", "QSpinBox", nullptr, ""},
    {"TableProperties", "TableWidthNumMode", "QToolButton", nullptr, ""},
    {"TableProperties", "TBXItem6", "QAction", "px", ""},
    {"TableProperties", "TBXItem7", "QAction", "%", ""},
    {"TableProperties", "TBXItem8", "QAction", "auto", ""},
    {"TableProperties", "TableHeightNum", "QSpinBox", nullptr, ""},
    {"TableProperties", "TableHeightNumMode", "QToolButton", nullptr, ""},
    {"TableProperties", "TBXItem3", "QAction", "px", ""},
    {"TableProperties", "TBXItem4", "QAction", "%", ""},
    {"TableProperties", "TBXItem5", "QAction", "auto", ""},
    {"TableProperties", "TableAlign", "QComboBox", nullptr, ""},
    {"TableProperties", "tableBorder", "QToolButton", "Border", ""},
    {"TableProperties", "TableCellMargin", "QSpinBox", nullptr, ""},
    {"TableProperties", "TableCellSpacing", "QSpinBox", nullptr, ""},
    {"TableProperties", "UpdateTableDockBtn", "QToolBar", nullptr, ""},
    {"TableProperties", "UpdateTableBtn", "QAction", "Update Table", ""},

    {"CellProperties", "CellProperties", "QDockWidget", "Cell Properties", ""},
    {"CellProperties", "cellPropertiesScroller", "QScrollArea", nullptr, ""},
    {"CellProperties", "CellWidthNum", "QSpinBox", nullptr, ""},
    {"CellProperties", "CellWidthNumMode", "QToolButton", nullptr, ""},
    {"CellProperties", "TBXItem9", "QAction", "px", ""},
    {"CellProperties", "TBXItem11", "QAction", "%", ""},
    {"CellProperties", "TBXItem12", "QAction", "auto", ""},
    {"CellProperties", "CellHeightNum", "QSpinBox", nullptr, ""},
    {"CellProperties", "CellHeightNumMode", "QToolButton", nullptr, ""},
    {"CellProperties", "TBXItem13", "QAction", "px", ""},
    {"CellProperties", "TBXItem14", "QAction", "%", ""},
    {"CellProperties", "TBXItem15", "QAction", "auto", ""},
    {"CellProperties", "CellHorizontal", "QComboBox", nullptr, ""},
    {"CellProperties", "CellVertical", "QComboBox", nullptr, ""},
    {"CellProperties", "Cellbackgroundcolor", "html::ColorSwatchButton", nullptr, ""},
    {"CellProperties", "UpdateCellDockBtn", "QToolBar", nullptr, ""},
    {"CellProperties", "UpdateCellBtn", "QAction", "Update Cell", ""},

    {"ImagePanel", "ImagePanel", "QDockWidget", "Image", ""},
    {"ImagePanel", "TBXPageScroller1", "QScrollArea", nullptr, ""},
    {"ImagePanel", "SelectImageFile", "QToolButton", nullptr, ""},
    {"ImagePanel", "ImageSrc", "QLineEdit", nullptr, ""},
    {"ImagePanel", "ImageHint", "QLineEdit", nullptr, ""},
    {"ImagePanel", "ImageAlign", "QComboBox", nullptr, ""},
    {"ImagePanel", "hspace", "QSpinBox", nullptr, ""},
    {"ImagePanel", "vspace", "QSpinBox", nullptr, ""},
    {"ImagePanel", "InsertImageDockBtn", "QToolBar", nullptr, ""},
    {"ImagePanel", "InsertImageBtn", "QAction", "Insert Image", ""},

    {"HyperlinkPanel", "HyperlinkPanel", "QDockWidget", "Create Hyperlink", ""},
    {"HyperlinkPanel", "TBXPageScroller3", "QScrollArea", nullptr, ""},
    {"HyperlinkPanel", "LinkType", "QComboBox", nullptr, ""},
    {"HyperlinkPanel", "HyperlinkMode1", "QWidget", nullptr, ""},
    {"HyperlinkPanel", "SelectHTMLFile", "QToolButton", nullptr, ""},
    {"HyperlinkPanel", "LinkPageHref", "QLineEdit", nullptr, ""},
    {"HyperlinkPanel", "HyperlinkMode2", "QWidget", nullptr, ""},
    {"HyperlinkPanel", "LinkanchorHref", "QLineEdit", nullptr, ""},
    {"HyperlinkPanel", "HyperlinkMode3", "QWidget", nullptr, ""},
    {"HyperlinkPanel", "LinkWebHref", "QLineEdit", nullptr, ""},
    {"HyperlinkPanel", "HyperlinkMode4", "QWidget", nullptr, ""},
    {"HyperlinkPanel", "LinkEmailHref", "QLineEdit", nullptr, ""},
    {"HyperlinkPanel", "InsertHyperlinkDockBtn", "QToolBar", nullptr, ""},
    {"HyperlinkPanel", "InsertHyperlinkBtn", "QAction", "Insert Hyperlink", ""},
    {"HyperlinkPanel", "TBXPopupMenu1", "QMenu", nullptr, ""},
    {"HyperlinkPanel", "NewAnchorName", "QLineEdit", nullptr, ""},
    {"HyperlinkPanel", "DeleteAnchorMenuItem", "QAction", "Delete Anchor", ""},
    {"HyperlinkPanel", "TBXItem16", "QAction", "Refresh", ""},
};

TEST(PanelsTest, EveryNamedControlExistsWithItsCaptionAndShortcut)
{
    PanelsWindow window;
    for (const NamedControl& row : kNamedControls) {
        // Each failure is labelled with container/name, so one broken row does not hide which
        // control it was.
        SCOPED_TRACE(std::string(row.container) + "/" + row.name);
        QWidget* container = window.Container(QString::fromLatin1(row.container));
        // ASSERT inside the loop returns from the whole test. After the first missing container or
        // control, later rows go unchecked.
        ASSERT_NE(container, nullptr);
        const QString name = QString::fromLatin1(row.name);
        // findChild only searches descendants, never the object it is called on. That is why a row
        // naming the container is matched by comparing names first.
        QObject* control = name == container->objectName() ? container : container->findChild<QObject*>(name);
        ASSERT_NE(control, nullptr);
        // One object per name: a second one would make the name ambiguous for the window.
        if (control != container) {
            // Example: if two actions were both called "BoldBtn", findChildren would return 2. A
            // name-based lookup would then get whichever came first.
            EXPECT_EQ(container->findChildren<QObject*>(name).size(), 1);
        }
        // inherits compares against the meta-object class name, which includes the namespace. Rows
        // must therefore spell "html::PaletteGrid" in full. The actual class name is printed on
        // failure.
        EXPECT_TRUE(control->inherits(row.kind)) << control->metaObject()->className();
        if (row.caption) {
            // Only rows with a caption are compared. Caption returns raw text, so mnemonic
            // ampersands would have to appear in the row.
            EXPECT_EQ(Caption(control), QString::fromUtf8(row.caption));
        }
        // Only actions carry shortcuts here. PortableText renders Ctrl+B the same on every
        // platform, unlike NativeText, which differs on macOS.
        if (auto* action = qobject_cast<QAction*>(control)) {
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(row.shortcut));
        }
    }
}

// The captions of labels, headings and list entries, each with the panel that shows it.
struct ShownText {
    const char* container;
    const char* text;
};

// Several texts appear in more than one panel, such as "Size", "Layout", "Align:" and
// "Horizontal:". Each row only looks in its own container. "&Exact Size:" keeps its ampersand
// because QLabel::text returns the raw text with the mnemonic marker.
const ShownText kLabels[] = {
    {"InsertTable", "Table size"}, {"InsertTable", "Rows:"}, {"InsertTable", "Cols:"}, {"InsertTable", "Border"},
    {"InsertTable", "&Exact Size:"},
    {"TableProperties", "Size"}, {"TableProperties", "Table width:"}, {"TableProperties", "Table height:"},
    {"TableProperties", "Layout"}, {"TableProperties", "Align:"}, {"TableProperties", "Cell margin and spacing"},
    {"TableProperties", "Margin:"}, {"TableProperties", "Spacing:"},
    {"CellProperties", "Size"}, {"CellProperties", "Cell width:"}, {"CellProperties", "Cell height:"},
    {"CellProperties", "Align"}, {"CellProperties", "Horizontal:"}, {"CellProperties", "Vertical:"},
    {"CellProperties", "Cell background"}, {"CellProperties", "Background color:"},
    {"ImagePanel", "Image"}, {"ImagePanel", "File:"}, {"ImagePanel", "Hint:"}, {"ImagePanel", "Layout"},
    {"ImagePanel", "Align:"}, {"ImagePanel", "Distance from text"}, {"ImagePanel", "Horizontal:"},
    {"ImagePanel", "Vertical:"},
    {"HyperlinkPanel", "Hyperlink"}, {"HyperlinkPanel", "Type:"}, {"HyperlinkPanel", "File:"},
    {"HyperlinkPanel", "Anchor:"}, {"HyperlinkPanel", "Web page:"}, {"HyperlinkPanel", "E-mail Address:"},
    {"HyperlinkPanel", "New Anchor:"},
};

TEST(PanelsTest, EveryLabelIsShownInItsPanel)
{
    PanelsWindow window;
    for (const ShownText& row : kLabels) {
        SCOPED_TRACE(std::string(row.container) + ": " + row.text);
        QStringList texts;
        // All label texts in the container are gathered, however deeply nested, and each row needs
        // an exact match with one of them.
        for (const QLabel* label : window.Container(QString::fromLatin1(row.container))->findChildren<QLabel*>())
            texts << label->text();
        // On failure, every label text found is printed joined by " | ", so a near miss such as a
        // changed colon is visible.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row.text))) << texts.join(" | ").toStdString();
    }
}

// One expectation per drop-down list: the entries in order, plus the expected currentIndex, where
// -1 means nothing is selected.
struct ListEntries {
    const char* name;
    QStringList entries;
    int current;
};

TEST(PanelsTest, DropDownListsHoldTheirEntries)
{
    PanelsWindow window;
    // Five lists start with no selection. LinkType starts on entry 0, "HTML File", and the
    // hyperlink test relies on this when it expects HyperlinkMode1 to be the bar shown at start.
    const ListEntries rows[] = {
        {"FontSize", {"8", "10", "12", "14", "18", "24", "36"}, -1},
        {"TableAlign", {"Left", "Center", "Right"}, -1},
        {"CellHorizontal", {"Left", "Center", "Right"}, -1},
        {"CellVertical", {"Top", "Middle", "Bottom"}, -1},
        {"ImageAlign", {"Left", "Right", "Top", "Middle", "Bottom"}, -1},
        {"LinkType", {"HTML File", "Anchor", "Web Page", "E-mail Address"}, 0},
    };
    for (const ListEntries& row : rows) {
        SCOPED_TRACE(row.name);
        auto* list = window.findChild<QComboBox*>(QString::fromLatin1(row.name));
        ASSERT_NE(list, nullptr);
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        EXPECT_EQ(entries, row.entries);
        EXPECT_EQ(list->currentIndex(), row.current);
        // Every list here is fixed, unlike FontName, which the font test expects to be editable.
        EXPECT_FALSE(list->isEditable());
    }
}

struct SpinSettings {
    const char* name;
    int minimum;
    int maximum;
    // QSpinBox::text includes the suffix. "200 px" means the value 200 with the suffix " px",
    // while "4" means no suffix.
    const char* shown;  // the text at start: the number and its unit
};

TEST(PanelsTest, SpinEditsHaveTheirRangesAndUnits)
{
    PanelsWindow window;
    const SpinSettings rows[] = {
        {"TableRowsNum", 1, 100, "4"},       {"TableColsNum", 1, 100, "4"},    {"tableWidth", 1, 1000, "200 px"},
        {"TableWidthNum", 0, 1000, "0 px"},  {"TableHeightNum", 0, 1000, "0 px"},
        {"TableCellMargin", 0, 99, "0"},     {"TableCellSpacing", 0, 99, "0"},
        {"CellWidthNum", 0, 1000, "0 px"},   {"CellHeightNum", 0, 1000, "0 px"},
        {"hspace", 0, 100, "0 px"},          {"vspace", 0, 100, "0 px"},
    };
    for (const SpinSettings& row : rows) {
        SCOPED_TRACE(row.name);
        auto* edit = window.findChild<QSpinBox*>(QString::fromLatin1(row.name));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->minimum(), row.minimum);
        EXPECT_EQ(edit->maximum(), row.maximum);
        // Checked right after construction, so this is the starting value together with the
        // starting unit.
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.shown));
    }
}

TEST(PanelsTest, PropertyFieldsStartDisabledAndTheOthersEnabled)
{
    PanelsWindow window;
    // The table and cell property fields start disabled, including the table panel's whole scroll
    // area.
    const char* disabled[] = {"TablePropertiesScroller", "TableWidthNum", "TableWidthNumMode", "TableHeightNum",
                              "TableHeightNumMode", "tableBorder", "TableCellMargin", "TableCellSpacing",
                              "CellWidthNum", "CellWidthNumMode", "CellHeightNum", "CellHeightNumMode",
                              "CellHorizontal", "CellVertical", "Cellbackgroundcolor"};
    for (const char* name : disabled) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->isEnabled()) << name;
    }
    // The Update buttons are actions, which a findChild<QWidget*> would not find, so they are
    // reached through the panels' accessors.
    EXPECT_FALSE(window.tableProperties->UpdateTableBtn()->isEnabled());
    EXPECT_FALSE(window.cellProperties->UpdateCellBtn()->isEnabled());
    // Fields of the insert, image and hyperlink panels, which start enabled.
    for (const char* name : {"TableRowsNum", "TableColsNum", "TableShowBorder", "ImageHint", "LinkType", "hspace"}) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(widget->isEnabled()) << name;
    }
    EXPECT_FALSE(window.insertTable->TableShowBorder()->isChecked());
    // Both path fields reject typing. Read-only line edits can still be filled from code with
    // setText.
    EXPECT_TRUE(window.image->ImageSrc()->isReadOnly());
    EXPECT_TRUE(window.hyperlink->LinkPageHref()->isReadOnly());
}

// Every caption, hint, heading and entry is reachable by the window walk that translates the
// interface texts.
TEST(PanelsTest, TheWindowWalkTranslatesEveryKindOfText)
{
    // The temporary folder and its catalogue are deleted when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The catalogue holds one key=value pair per line. The key is the English text exactly as the
    // control holds it.
    QFile catalogue(folder.filePath("Editor.res"));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    // "&Exact Size:" must keep its ampersand to match the raw caption. "Insert Table" covers both
    // the panel title and the split button's action. "Center" covers entry 1 of both TableAlign
    // and CellHorizontal.
    catalogue.write("Bold=Fett\nDefault=Standard\nMerge Cells=Zellen verbinden\n"
                    "Insert Table=Tabelle\n100% Width=Volle Breite\n&Exact Size:=&Genau:\nRows:=Zeilen:\n"
                    "Table size=Tabellengroesse\nShow Border=Rahmen\nauto=automatisch\nBorder=Kante\n"
                    "Center=Mitte\nWeb Page=Webseite\nNew Anchor:=Neuer Anker:\nRefresh=Auffrischen\n"
                    "Update Cell=Zelle aendern\nCreate Hyperlink=Verweis\n");
    catalogue.close();

    PanelsWindow window;
    // The texts must be loaded before the window walk. The checks after FreeInterfaceTexts show
    // that the translated captions outlive the loaded catalogue.
    common::LoadInterfaceTexts(common::text_profiles::kHtml, folder.path());
    common::TranslateComponent(&window);
    common::FreeInterfaceTexts();

    EXPECT_EQ(window.formatting->BoldBtn()->text(), "Fett");
    // Both Default entries of the colour menus are translated from the single "Default" key.
    EXPECT_EQ(window.formatting->FontColorDefaultItem()->text(), "Standard");
    EXPECT_EQ(window.formatting->BackColorDefaultItem()->text(), "Standard");
    EXPECT_EQ(window.table->MergeBtn()->text(), "Zellen verbinden");
    EXPECT_EQ(window.table->ShowBorderBtn()->text(), "Rahmen");
    // The panel title comes from the same key as the action at 415, so dock titles are part of the
    // walk too.
    EXPECT_EQ(window.insertTable->windowTitle(), "Tabelle");
    EXPECT_EQ(window.insertTable->TBXSubmenuItem3()->text(), "Tabelle");
    EXPECT_EQ(window.insertTable->TBXItem1()->text(), "Volle Breite");
    EXPECT_EQ(window.insertTable->tableWidthCaption()->text(), "&Genau:");
    EXPECT_EQ(window.insertTable->TableShowBorder()->text(), "Rahmen");
    // none is the "auto" entry of the table width unit menu, reached here through TableWidthUnits
    // rather than by name.
    EXPECT_EQ(window.tableProperties->TableWidthUnits().none->text(), "automatisch");
    EXPECT_EQ(window.tableProperties->tableBorder()->text(), "Kante");
    // Entry 1 of both align lists is "Center", so list entries are translated one by one.
    EXPECT_EQ(window.tableProperties->TableAlign()->itemText(1), "Mitte");
    EXPECT_EQ(window.cellProperties->CellHorizontal()->itemText(1), "Mitte");
    EXPECT_EQ(window.cellProperties->UpdateCellBtn()->text(), "Zelle aendern");
    EXPECT_EQ(window.hyperlink->windowTitle(), "Verweis");
    EXPECT_EQ(window.hyperlink->LinkType()->itemText(2), "Webseite");
    EXPECT_EQ(window.hyperlink->TBXItem16()->text(), "Auffrischen");
    // Labels are collected from the whole window, across every panel.
    QStringList labels;
    for (const QLabel* label : window.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Zeilen:"));
    EXPECT_TRUE(labels.contains("Tabellengroesse"));
    EXPECT_TRUE(labels.contains("Neuer Anker:"));
    // Translation replaces the caption in place. No label still shows the English "Rows:".
    EXPECT_FALSE(labels.contains("Rows:"));
}

// ---- font name and size ----

TEST(PanelsTest, FontNameBoxListsTheInstalledFonts)
{
    // The toolbar is built on its own, without a main window, so the font list does not depend on
    // docking.
    html::FormattingToolbar toolbar;
    QComboBox* box = toolbar.FontName();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    ASSERT_FALSE(entries.isEmpty());
    // The box holds exactly what InstalledFontNames returns, in the same order.
    EXPECT_EQ(entries, html::FormattingToolbar::InstalledFontNames());
    // QFontDatabase writes a family offered by more than one foundry as "Name [Foundry]". Taking
    // the text before " [" reduces such an entry to "Name", and that plain name must be in the
    // list.
    for (const QString& family : QFontDatabase::families())
        EXPECT_TRUE(entries.contains(family.section(QStringLiteral(" ["), 0, 0))) << family.toStdString();
    for (const QString& entry : entries) {
        // No entry keeps a foundry bracket, and each name appears once. Two foundries of the same
        // family therefore collapse into one entry.
        EXPECT_FALSE(entry.contains(u'[')) << entry.toStdString();
        EXPECT_EQ(entries.count(entry), 1) << entry.toStdString();
    }
    EXPECT_TRUE(box->isEditable());
    // With NoInsert, a name typed and confirmed with Enter is not added to the list.
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    // The edit fields are 150 and 40 pixels wide, the arrow beside them; the list is at least 150.
    auto fieldWidth = [](QComboBox* combo) {
        // The style is asked for the edit field's rectangle alone. This keeps the 150 and 40
        // checks independent of how wide the style draws the arrow.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = true;
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    };
    EXPECT_EQ(fieldWidth(box), 150);
    EXPECT_EQ(fieldWidth(toolbar.FontSize()), 40);
    // The popup list is at least as wide as the name field.
    EXPECT_GE(box->view()->minimumWidth(), 150);

    // Filling again replaces the entries rather than adding them twice, and keeps the typed text.
    box->setEditText("No Such Font");
    // A second fill must leave the count unchanged and must not overwrite the text the user typed.
    toolbar.FillFontNames();
    EXPECT_EQ(box->count(), entries.size());
    EXPECT_EQ(box->currentText(), "No Such Font");
}

TEST(PanelsTest, FontEntriesAreDrawnInTheirOwnFontAndTheCurrentOneInNavy)
{
    html::FormattingToolbar toolbar;
    QComboBox* names = toolbar.FontName();
    // At least two fonts are needed so that row 1 can be current while row 0 is not.
    ASSERT_GE(names->count(), 2);
    names->setCurrentIndex(1);
    auto* delegate = dynamic_cast<html::FontListDelegate*>(names->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(names->view());
    for (int row : {0, 1}) {
        const QModelIndex index = names->model()->index(row, 0);
        // EntryStyle returns the option an entry is painted with. It is checked directly instead
        // of by reading painted pixels.
        const QStyleOptionViewItem style = delegate->EntryStyle(option, index);
        EXPECT_EQ(style.font.family(), names->itemText(row));
        // Each name entry is drawn in its own family at 12 points.
        EXPECT_EQ(style.font.pointSizeF(), 12.0);
        // Only the current entry is navy (0, 0, 128). Every other entry is black.
        EXPECT_EQ(style.palette.color(QPalette::Text), row == 1 ? QColor(0, 0, 128) : QColor(Qt::black));
        // One and a half standard entries high.
        const QSize standard = delegate->QStyledItemDelegate::sizeHint(option, index);
        EXPECT_EQ(delegate->sizeHint(option, index).height(), standard.height() * 3 / 2);
    }

    QComboBox* sizes = toolbar.FontSize();
    // Index 5 of the size list is "24".
    sizes->setCurrentIndex(5);
    auto* sizeDelegate = dynamic_cast<html::FontListDelegate*>(sizes->itemDelegate());
    ASSERT_NE(sizeDelegate, nullptr);
    const QStyleOptionViewItem current = sizeDelegate->EntryStyle(option, sizes->model()->index(5, 0));
    const QStyleOptionViewItem other = sizeDelegate->EntryStyle(option, sizes->model()->index(0, 0));
    EXPECT_EQ(current.palette.color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(other.palette.color(QPalette::Text), QColor(Qt::black));
    // Size entries keep the view's own font. Only the colour marks the current one.
    EXPECT_EQ(current.font, sizes->view()->font());
}

// ---- the colour buttons ----

TEST(PanelsTest, ColorBarLiesUnderTheGlyphByTheButtonsShift)
{
    struct Case {
        QRect glyph;
        QPoint offset;
        int extra;
        QRect bar;
    };
    // The bar is 14 wide and 3 high on the glyph's bottom rows. x is the glyph left plus the shift
    // plus extra, and y is the glyph top plus the shift plus 13. Third case: x = 4 + 1 + 2 = 7 and
    // y = 3 + 2 + 13 = 18.
    const Case cases[] = {
        {QRect(0, 0, 16, 16), QPoint(0, 0), 2, QRect(2, 13, 14, 3)},
        {QRect(0, 0, 16, 16), QPoint(0, 0), 1, QRect(1, 13, 14, 3)},
        {QRect(4, 3, 16, 16), QPoint(1, 2), 2, QRect(7, 18, 14, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(html::ColorBarRect(c.glyph, c.offset, c.extra), c.bar);
}

TEST(PanelsTest, ColorButtonsStartWithoutBarAndDefaultsAreBlackAndWhite)
{
    html::FormattingToolbar toolbar;
    // No colour yet: no bar, the glyph's ground shows.
    EXPECT_EQ(BarColor(toolbar.FontColor(), kInFontColorBar).alpha(), 0);
    EXPECT_EQ(BarColor(toolbar.BackColor(), kInBackColorBar).alpha(), 0);

    // Spies count ColorChanged, the signal that applies a colour.
    QSignalSpy foreChanges(toolbar.ColorPalette(), &html::PaletteGrid::ColorChanged);
    QSignalSpy backChanges(toolbar.BackPalette(), &html::PaletteGrid::ColorChanged);
    // Triggering each Default entry picks black for the font and white for the highlight.
    toolbar.FontColorDefaultItem()->trigger();
    toolbar.BackColorDefaultItem()->trigger();
    EXPECT_EQ(toolbar.ColorPalette()->Color(), QColor(Qt::black));
    EXPECT_EQ(toolbar.BackPalette()->Color(), QColor(Qt::white));
    EXPECT_EQ(BarColor(toolbar.FontColor(), kInFontColorBar), QColor(Qt::black));
    EXPECT_EQ(BarColor(toolbar.BackColor(), kInBackColorBar), QColor(Qt::white));
    // Setting a colour applies it, so each Default announces its colour once.
    EXPECT_EQ(foreChanges.size(), 1);
    EXPECT_EQ(backChanges.size(), 1);

    // The font colour's bar starts two pixels in, the highlight's one.
    toolbar.ColorPalette()->SetColor(Qt::red);
    toolbar.BackPalette()->SetColor(Qt::red);
    // The font bar uses extra 2 and covers x 2..15, so x = 1 is empty and x = 2 is red. The
    // highlight bar uses extra 1 and covers x 1..14, so x = 1 is red and x = 15 is empty.
    EXPECT_EQ(BarColor(toolbar.FontColor(), QPoint(1, 14)).alpha(), 0);
    EXPECT_EQ(BarColor(toolbar.FontColor(), QPoint(2, 14)), QColor(Qt::red));
    EXPECT_EQ(BarColor(toolbar.BackColor(), QPoint(1, 14)), QColor(Qt::red));
    EXPECT_EQ(BarColor(toolbar.BackColor(), QPoint(15, 14)).alpha(), 0);
}

TEST(PanelsTest, ClickingAPaletteCellChoosesItsColourAndClosesTheMenu)
{
    html::FormattingToolbar toolbar;
    html::PaletteGrid* palette = toolbar.ColorPalette();
    QSignalSpy changes(palette, &html::PaletteGrid::ColorChanged);
    QMenu* menu = toolbar.FontColorMenu();
    // The menu must be open so that the click reaches a visible palette and the menu's closing can
    // be observed.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // With index 16 in the third row's first column, the grid is 8 cells wide: 2 × 8 + 0 = 16.
    const int red = 16;  // third row, first column
    // This check guards the index. It fails if the standard palette order changes, rather than
    // letting the test click another colour.
    ASSERT_EQ(html::PaletteGrid::StandardColors()[red], 0xFFFF0000u);
    // Clicking the centre of the cell avoids its edges and the gaps between cells.
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(red).center());
    EXPECT_EQ(palette->Color(), QColor(Qt::red));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(BarColor(toolbar.FontColor(), kInFontColorBar), QColor(Qt::red));
    // Choosing a cell closes the menu that holds the palette.
    EXPECT_FALSE(menu->isVisible());

    // Between the cells nothing is chosen.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(palette->width() - 1, palette->height() - 1));
    EXPECT_EQ(changes.size(), 1);
}

TEST(PanelsTest, MoreColorsAppliesTheChosenColourAndCancelKeepsTheOld)
{
    html::FormattingToolbar toolbar;
    toolbar.ColorPalette()->SetColor(Qt::black);
    const QColor custom(0x12, 0x34, 0x56);  // not one of the palette's colours
    QColor preset;
    // The injected chooser replaces the colour dialog. It records the colour it is opened with and
    // returns a fixed choice.
    toolbar.SetColorChooser([&](const QColor& initial, QWidget*) -> std::optional<QColor> {
        preset = initial;
        return custom;
    });
    QSignalSpy changes(toolbar.ColorPalette(), &html::PaletteGrid::ColorChanged);
    // More Colors opens the chooser with the palette's current colour, which is black here.
    toolbar.FontColorMoreItem()->trigger();
    EXPECT_EQ(preset, QColor(Qt::black));
    EXPECT_EQ(toolbar.ColorPalette()->Color(), custom);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(BarColor(toolbar.FontColor(), kInFontColorBar), custom);

    toolbar.BackPalette()->SetColor(Qt::yellow);
    // The plain function converts to the chooser type. From now on, every More Colors reports
    // cancellation.
    toolbar.SetColorChooser(Cancel);
    QSignalSpy backChanges(toolbar.BackPalette(), &html::PaletteGrid::ColorChanged);
    toolbar.BackColorMoreItem()->trigger();
    EXPECT_EQ(toolbar.BackPalette()->Color(), QColor(Qt::yellow));
    EXPECT_EQ(backChanges.size(), 0);
    // After the cancel, the highlight bar still shows the yellow set before.
    EXPECT_EQ(BarColor(toolbar.BackColor(), kInBackColorBar), QColor(Qt::yellow));
}

TEST(PanelsTest, ShowingAColourRedrawsTheBarWithoutApplyingIt)
{
    html::FormattingToolbar toolbar;
    QSignalSpy foreChanges(toolbar.ColorPalette(), &html::PaletteGrid::ColorChanged);
    QSignalSpy backChanges(toolbar.BackPalette(), &html::PaletteGrid::ColorChanged);
    // Show* only displays a colour. The palette's Color and the bar follow it, but ColorChanged is
    // not emitted.
    toolbar.ShowFontColor(Qt::blue);
    toolbar.ShowBackColor(Qt::green);
    EXPECT_EQ(foreChanges.size(), 0);
    EXPECT_EQ(backChanges.size(), 0);
    EXPECT_EQ(toolbar.ColorPalette()->Color(), QColor(Qt::blue));
    EXPECT_EQ(BarColor(toolbar.FontColor(), kInFontColorBar), QColor(Qt::blue));
    EXPECT_EQ(BarColor(toolbar.BackColor(), kInBackColorBar), QColor(Qt::green));
}

TEST(PanelsTest, ColorButtonsOpenTheirMenusOfFourEntries)
{
    html::FormattingToolbar toolbar;
    for (QAction* button : {toolbar.FontColor(), toolbar.BackColor()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // widgetForAction returns the button the toolbar built for the action.
        auto* tool = qobject_cast<QToolButton*>(toolbar.widgetForAction(button));
        ASSERT_NE(tool, nullptr);
        // InstantPopup makes a click anywhere on the button open the menu. No separate default
        // action runs.
        EXPECT_EQ(tool->popupMode(), QToolButton::InstantPopup);
        // The entries are ordered Default, the palette grid inside a widget action, a separator,
        // then More Colors.
        const QList<QAction*> entries = button->menu()->actions();
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[0]->text(), "Default");
        ASSERT_NE(qobject_cast<QWidgetAction*>(entries[1]), nullptr);
        EXPECT_NE(qobject_cast<html::PaletteGrid*>(qobject_cast<QWidgetAction*>(entries[1])->defaultWidget()), nullptr);
        EXPECT_TRUE(entries[2]->isSeparator());
        EXPECT_EQ(entries[3]->text(), "More Colors...");
    }
}

// ---- the table panels ----

TEST(PanelsTest, InsertTableSplitButtonOffersTheThreeWidths)
{
    html::InsertTablePanel panel;
    // The split button is the widget the dock's toolbar made for the Insert Table action.
    auto* button = qobject_cast<QToolButton*>(panel.InsertTableDockBtn()->widgetForAction(panel.TBXSubmenuItem3()));
    ASSERT_NE(button, nullptr);
    // MenuButtonPopup splits the button. The main part triggers Insert Table, and the arrow opens
    // the width menu.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    const QList<QAction*> entries = panel.InsertTableMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], panel.TBXItem1());
    auto* exact = qobject_cast<QWidgetAction*>(entries[1]);
    ASSERT_NE(exact, nullptr);
    // The middle entry is a widget action whose widget contains the tableWidth spin box.
    EXPECT_TRUE(exact->defaultWidget()->isAncestorOf(panel.tableWidth()));
    // The caption's buddy lets the &Exact mnemonic move focus to the spin box.
    EXPECT_EQ(panel.tableWidthCaption()->buddy(), panel.tableWidth());
    EXPECT_EQ(entries[2], panel.TBXItem2());
}

TEST(PanelsTest, EnterInTheExactSizeAcceptsItsTextAndClosesTheMenu)
{
    html::InsertTablePanel panel;
    QMenu* menu = panel.InsertTableMenu();
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The accept handler is reached through the edit field's Enter, never through a focus change.
    QSignalSpy accepted(panel.tableWidth()->findChild<QLineEdit*>(), &QLineEdit::returnPressed);
    // Focus is set as a user would have it before typing, so the key goes to the field and not to
    // the menu.
    panel.tableWidth()->setFocus();
    QTest::keyClick(panel.tableWidth(), Qt::Key_Return);
    EXPECT_EQ(accepted.size(), 1);
    // Accepting with Enter also closes the menu that holds the field.
    EXPECT_FALSE(menu->isVisible());
}

struct UnitCase {
    const char* field;
    const char* entry;
    const char* shown;  // the field's text for the number 200 after choosing the entry
};

TEST(PanelsTest, UnitMenusRedisplayTheNumberWithTheChosenUnit)
{
    PanelsWindow window;
    // For each field the cases go %, auto, then px. Each field ends back on px, which the checks
    // after the loop rely on.
    const UnitCase cases[] = {
        {"TableWidthNum", "TBXItem7", "200 %"},  {"TableWidthNum", "TBXItem8", "200"},
        {"TableWidthNum", "TBXItem6", "200 px"}, {"TableHeightNum", "TBXItem4", "200 %"},
        {"TableHeightNum", "TBXItem5", "200"},   {"TableHeightNum", "TBXItem3", "200 px"},
        {"CellWidthNum", "TBXItem11", "200 %"},  {"CellWidthNum", "TBXItem12", "200"},
        {"CellWidthNum", "TBXItem9", "200 px"},  {"CellHeightNum", "TBXItem14", "200 %"},
        {"CellHeightNum", "TBXItem15", "200"},   {"CellHeightNum", "TBXItem13", "200 px"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.entry);
        auto* field = window.findChild<QSpinBox*>(QString::fromLatin1(c.field));
        auto* entry = window.findChild<QAction*>(QString::fromLatin1(c.entry));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(entry, nullptr);
        // The value is set before the unit is chosen. Choosing a unit changes only the suffix,
        // never the number.
        field->setValue(200);
        entry->trigger();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(field->value(), 200);
        // mid(4) drops "200 ", leaving "%", "px" or, for "200", an empty string. So the auto
        // unit's text is empty.
        EXPECT_EQ(html::SizeUnitText(html::SizeUnitOf(field)), QString::fromLatin1(c.shown).mid(4));
    }
    // Each entry changes its own field only.
    window.tableProperties->TableHeightNum()->setValue(50);
    window.tableProperties->TableWidthUnits().percent->trigger();
    EXPECT_EQ(window.tableProperties->TableHeightNum()->text(), "50 px");
    // CellWidthNum still shows "200 px" from its last case, TBXItem9, so table menus do not touch
    // cell fields.
    EXPECT_EQ(window.cellProperties->CellWidthNum()->text(), "200 px");
}

TEST(PanelsTest, UnitMenuButtonsOpenTheirThreeEntries)
{
    PanelsWindow window;
    for (const char* name : {"TableWidthNumMode", "TableHeightNumMode", "CellWidthNumMode", "CellHeightNumMode"}) {
        SCOPED_TRACE(name);
        auto* button = window.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->menu(), nullptr);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
        QStringList entries;
        for (const QAction* entry : button->menu()->actions())
            entries << entry->text();
        // All four buttons show the same three entries in the order px, %, auto.
        EXPECT_EQ(entries, QStringList({"px", "%", "auto"}));
    }
}

TEST(PanelsTest, CellBackgroundButtonTakesTheDialogsColourAndCancelKeepsIt)
{
    html::CellPropertiesPanel panel;
    html::ColorSwatchButton* button = panel.Cellbackgroundcolor();
    // The cell background starts white.
    EXPECT_EQ(button->Color(), QColor(Qt::white));
    // The button starts disabled, as an earlier test checks, and a disabled button ignores clicks.
    button->setEnabled(true);
    QColor preset;
    panel.SetColorChooser([&](const QColor& initial, QWidget*) -> std::optional<QColor> {
        preset = initial;
        return QColor(0x80, 0x00, 0x40);
    });
    // Clicking opens the injected chooser with the current colour and takes its answer.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(preset, QColor(Qt::white));
    EXPECT_EQ(button->Color(), QColor(0x80, 0x00, 0x40));
    // The icon is rendered at kSwatchSize and its centre pixel is checked, so the drawn swatch
    // follows the chosen colour.
    const QImage swatch = button->icon().pixmap(html::ColorSwatchButton::kSwatchSize).toImage();
    EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(0x80, 0x00, 0x40));

    panel.SetColorChooser(Cancel);
    QTest::mouseClick(button, Qt::LeftButton);
    // After a cancel, the colour chosen before stays.
    EXPECT_EQ(button->Color(), QColor(0x80, 0x00, 0x40));
}

// ---- the hyperlink panel ----

TEST(PanelsTest, LinkKindShowsExactlyItsModeBar)
{
    html::HyperlinkPanel panel;
    // The window sets the area's height to 1 when it is created; the area still grows to its bar.
    panel.LinkModeArea()->setFixedHeight(1);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Processing events lets the layout resize the area before its height is compared.
    QApplication::processEvents();
    EXPECT_EQ(panel.LinkModeArea()->height(), panel.HyperlinkMode(0)->sizeHint().height());
    // isVisible is only true while the panel is shown, which is why the panel was shown first.
    auto shown = [&] {
        QStringList names;
        for (int kind = 0; kind < 4; ++kind)
            if (panel.HyperlinkMode(kind)->isVisible())
                names << panel.HyperlinkMode(kind)->objectName();
        return names;
    };
    EXPECT_EQ(shown(), QStringList{"HyperlinkMode1"});
    const char* bars[] = {"HyperlinkMode1", "HyperlinkMode2", "HyperlinkMode3", "HyperlinkMode4"};
    // The order moves both up and down through the kinds. It ends by choosing 3 again, which must
    // still leave exactly one bar visible.
    for (int kind : {2, 1, 3, 0, 3}) {
        panel.LinkType()->setCurrentIndex(kind);
        EXPECT_EQ(shown(), QStringList{bars[kind]}) << kind;
        // The area is as high as the one bar shown.
        QApplication::processEvents();
        // For each kind the area takes the height of its bar. For example, after kind 2 the area's
        // height equals HyperlinkMode3's size hint.
        EXPECT_EQ(panel.LinkModeArea()->height(), panel.HyperlinkMode(kind)->sizeHint().height()) << kind;
    }
    // With no kind chosen the bar stays.
    panel.LinkType()->setCurrentIndex(-1);
    EXPECT_EQ(shown(), QStringList{"HyperlinkMode4"});
}

TEST(PanelsTest, ModeBarsHoldTheirFields)
{
    html::HyperlinkPanel panel;
    // Mode index 0 to 3 maps to HyperlinkMode1 to HyperlinkMode4, and each bar contains its own
    // fields.
    EXPECT_TRUE(panel.HyperlinkMode(0)->isAncestorOf(panel.SelectHTMLFile()));
    EXPECT_TRUE(panel.HyperlinkMode(0)->isAncestorOf(panel.LinkPageHref()));
    EXPECT_TRUE(panel.HyperlinkMode(1)->isAncestorOf(panel.LinkanchorHref()));
    EXPECT_TRUE(panel.HyperlinkMode(2)->isAncestorOf(panel.LinkWebHref()));
    EXPECT_TRUE(panel.HyperlinkMode(3)->isAncestorOf(panel.LinkEmailHref()));
    // The new-anchor field is 100 wide even before the panel is shown.
    EXPECT_EQ(panel.NewAnchorName()->width(), 100);
    // The anchor menu is ordered: the new-anchor field as a widget action, Delete Anchor, a
    // separator, then Refresh.
    const QList<QAction*> entries = panel.TBXPopupMenu1()->actions();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_NE(qobject_cast<QWidgetAction*>(entries[0]), nullptr);
    EXPECT_EQ(entries[1], panel.DeleteAnchorMenuItem());
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3], panel.TBXItem16());
}

TEST(PanelsTest, FileButtonsKeepTheirPathHintWithoutShowingIt)
{
    PanelsWindow window;
    for (QToolButton* button : {window.image->SelectImageFile(), window.hyperlink->SelectHTMLFile()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setToolTip("/home/user/pictures/sun.png");
        // The event imitates a tooltip request at a point inside the button, in both local and
        // global coordinates.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(button, &help);
        // No tooltip pops up, yet the toolTip property keeps the path, so code can still read it.
        EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
        EXPECT_EQ(button->toolTip(), "/home/user/pictures/sun.png");
    }
}

// ---- docking ----

TEST(PanelsTest, PanelsDockOnlyAtTheSidesAndAre220Wide)
{
    PanelsWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QDockWidget* panel : window.Panels()) {
        SCOPED_TRACE(panel->objectName().toStdString());
        // Allowed areas are exactly left and right. The next two lines check that top and bottom
        // are refused.
        EXPECT_EQ(panel->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        EXPECT_FALSE(panel->isAreaAllowed(Qt::TopDockWidgetArea));
        EXPECT_FALSE(panel->isAreaAllowed(Qt::BottomDockWidgetArea));
        // After showing, each docked panel is kPanelWidth wide.
        EXPECT_EQ(panel->width(), html::kPanelWidth);
    }
    // A hidden panel keeps its design-time widths for the layout file.
    window.hyperlink->hide();
    // CurrentPanelSizes still reports kPanelWidth, both docked and floating, for a panel that is
    // hidden.
    const common::PanelSizes sizes = common::CurrentPanelSizes(&window, window.hyperlink);
    EXPECT_EQ(sizes.dockedWidth, html::kPanelWidth);
    EXPECT_EQ(sizes.floatingWidth, html::kPanelWidth);
    // A floating panel keeps the width too.
    html::ImagePanel floating;
    // An image panel built without a main window already has kPanelWidth.
    EXPECT_EQ(floating.width(), html::kPanelWidth);
}

TEST(PanelsTest, ApplyBarsAreCentredInTheirPanels)
{
    PanelsWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The image panel is widened to 300, so centring is also checked at a width other than the
    // design width.
    window.resizeDocks({window.image}, {300}, Qt::Horizontal);
    QApplication::processEvents();
    const std::vector<std::pair<html::SidePanel*, QToolBar*>> bars{
        {window.image, window.image->InsertImageDockBtn()},
        {window.hyperlink, window.hyperlink->InsertHyperlinkDockBtn()},
        {window.insertTable, window.insertTable->InsertTableDockBtn()},
        {window.tableProperties, window.tableProperties->UpdateTableDockBtn()},
        {window.cellProperties, window.cellProperties->UpdateCellDockBtn()},
    };
    for (const auto& [panel, bar] : bars) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // The bar's left edge inside the panel is half the spare width. Example: a panel 300 wide
        // with a bar 120 wide gives 90. Integer division rounds down.
        EXPECT_EQ(bar->mapTo(panel, QPoint(0, 0)).x(), (panel->width() - bar->width()) / 2);
    }
    EXPECT_EQ(window.image->width(), 300);
}

TEST(PanelsTest, PanelButtonsToggleTheirPanelsAndClosingUnchecks)
{
    PanelsWindow window;
    // The panel is hidden before binding, so the button starts unchecked.
    window.tableProperties->hide();
    html::BindPanelButton(window.table->TableBtn(), window.tableProperties);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* button = window.table->TableBtn();
    EXPECT_FALSE(button->isChecked());

    // Each trigger flips the panel's visibility, and the check state follows.
    button->trigger();
    EXPECT_TRUE(window.tableProperties->isVisible());
    EXPECT_TRUE(button->isChecked());
    button->trigger();
    EXPECT_FALSE(window.tableProperties->isVisible());
    EXPECT_FALSE(button->isChecked());

    // The panel is opened again, then closed the panel's own way. That also clears the button's
    // check.
    button->trigger();
    window.tableProperties->close();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(window.tableProperties->isHidden());
}

// A picture of every toolbar and panel, for a person to look at: written only when
// HTML_PANELS_SCREENSHOT names a PNG file.
TEST(PanelsTest, WindowWithAllToolbarsAndPanelsRenders)
{
    PanelsWindow window;
    // Colours and a font are set first, so the picture shows the bars filled and the lists with
    // entries chosen.
    window.formatting->ColorPalette()->SetColor(Qt::red);
    window.formatting->BackPalette()->SetColor(Qt::yellow);
    // Index 6 of the size list is "36".
    window.formatting->FontSize()->setCurrentIndex(6);
    window.formatting->FontName()->setCurrentIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // grab paints the window into a pixmap, with no screen capture.
    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Without the variable the test only checks that rendering produced a picture.
    const QString path = qEnvironmentVariable("HTML_PANELS_SCREENSHOT");
    if (!path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

}  // namespace
