// The state tick against the real engine offscreen: ticks are driven by the test, the panels and
// the formatting toolbar are the real widgets, and what a tick shows is read back from them.

#include "engine_fixture.h"

#include "html/call_state.h"
#include "html/document_files.h"
#include "html/editor_form.h"
#include "html/dom_helpers.h"
#include "html/lock_keys.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/table_properties_panel.h"
#include "html/state_sync.h"
#include "html/table_commands.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Fixture that hands the real panels, toolbar and status labels to a StateSync over the fixture's
// engine; the tests call Tick themselves, so between ticks the widgets change only through what a
// test does.
class StateSyncTest : public html_test::WorkFolderFixture {
protected:
    void SetUp() override
    {
        WorkFolderFixture::SetUp();
        // Points the engine's base folder at the work folder; the link and picture tests below
        // expect a file inside it to be shown by bare name and a file in the other folder to be
        // copied into it.
        html::SetBaseFolder(*engine_, work_);
        formatting_.FillFontNames();
        html::StateControls controls;
        controls.formatting = &formatting_;
        controls.tableProperties = &table_;
        controls.image = &image_;
        controls.hyperlink = &link_;
        controls.cellProperties = &cell_;
        controls.capsLock = &caps_;
        controls.numLock = &num_;
        controls.insert = &insert_;
        // The key reader returns keys_ at the moment the sync calls it, so a test changes the
        // lock-key state just by assigning keys_ before a Tick.
        sync_ = std::make_unique<html::StateSync>(*engine_, state_, controls, [this] { return keys_; });
    }

    void Tick() { sync_->Tick(); }
    // Selects the element by its uid as an object, the way a clicked table or picture is selected;
    // a table becomes current for the table panel only this way, not by a caret inside it.
    void SelectObject(const QString& selector) { Call("selectControls", {QVariant(QVariantList{Uid(selector)})}); }
    // Places a caret in the element; a caret alone makes a cell, link or formatting under it
    // current, but not a table or picture.
    void CaretIn(const QString& selector, int offset = 1) { Call("setCaret", {Uid(selector), offset}); }
    // Toggling overwrite through the engine lets a test tell from the INS/OVR label whether a tick
    // reached the indicators.
    void ToggleOverwrite() { html::ExecCommand(*engine_, "Overwrite"); }

    // The text a spin edit shows, as the user sees it.
    static QString FieldText(const QSpinBox* field) { return field->findChild<QLineEdit*>()->text(); }

    html::FormattingToolbar formatting_;
    html::TablePropertiesPanel table_;
    html::ImagePanel image_;
    html::HyperlinkPanel link_;
    html::CellPropertiesPanel cell_;
    // The labels start with their own texts; a tick that reaches the indicators rewrites insert_
    // to INS or OVR and enables caps_ and num_ by the lock-key state.
    QLabel caps_{"CAP"};
    QLabel num_{"NUM"};
    QLabel insert_{"INS"};
    html::LockKeyState keys_;
    // Declared after every widget, so it is destroyed first, while the widgets it points to still
    // exist.
    std::unique_ptr<html::StateSync> sync_;
};

// Table a has a plain pixel width and border 0, b a percent width, a height, centre alignment and
// a border, and c no attributes at all; the paragraph gives the caret a place outside every table.
const char kTwoTables[] =
    "<p id=\"text\">text</p>"
    "<table id=\"a\" width=\"200\" border=\"0\" cellpadding=\"1\" cellspacing=\"2\"><tr><td>a</td></tr></table>"
    "<table id=\"b\" width=\"80%\" height=\"50\" align=\"center\" border=\"1\" cellpadding=\"3\" cellspacing=\"4\">"
    "<tr><td>b</td></tr></table>"
    "<table id=\"c\"><tr><td>c</td></tr></table>";

TEST_F(StateSyncTest, ATableIsReadOnceSoATypedWidthSurvivesAndAnotherTableRefills)
{
    Fill(kTwoTables);
    table_.show();
    SelectObject("#a");
    Tick();
    EXPECT_EQ(state_.LastTableId, Uid("#a"));
    // The width "200" has no unit, so it shows as "200 px"; the missing height shows as empty, and
    // border 0 leaves the check box off.
    EXPECT_TRUE(table_.TableWidthNum()->isEnabled());
    EXPECT_TRUE(table_.UpdateTableBtn()->isEnabled());
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "200 px");
    EXPECT_EQ(FieldText(table_.TableHeightNum()), "");
    EXPECT_FALSE(table_.tableBorder()->isChecked());

    // The user types a new width; the same table stays current for several ticks.
    QLineEdit* widthEdit = table_.TableWidthNum()->findChild<QLineEdit*>();
    widthEdit->selectAll();
    // keyClicks types over the selected text; only a change away from "200 px" is asserted, so the
    // test does not depend on how the spin box normalises what was typed.
    QTest::keyClicks(table_.TableWidthNum(), "300");
    const QString typed = widthEdit->text();
    ASSERT_NE(typed, "200 px");
    // Each of these ticks ends at the table: the indicator after it is not refreshed either.
    ToggleOverwrite();
    Tick();
    Tick();
    EXPECT_EQ(widthEdit->text(), typed);
    EXPECT_EQ(insert_.text(), "INS");

    // A different table is now current, so it is read in full and the tick goes on to the
    // indicator, which now shows OVR.
    SelectObject("#b");
    Tick();
    EXPECT_EQ(state_.LastTableId, Uid("#b"));
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "80 %");
    EXPECT_EQ(html::SizeUnitOf(table_.TableWidthNum()), html::SizeUnit::Percent);
    EXPECT_EQ(FieldText(table_.TableHeightNum()), "50 px");
    EXPECT_EQ(html::SizeUnitOf(table_.TableHeightNum()), html::SizeUnit::Pixels);
    // Index 1 is Center, the position "center" has among Left, Center and Right.
    EXPECT_EQ(table_.TableAlign()->currentIndex(), 1);
    EXPECT_TRUE(table_.tableBorder()->isChecked());
    EXPECT_EQ(FieldText(table_.TableCellMargin()), "3");
    EXPECT_EQ(FieldText(table_.TableCellSpacing()), "4");
    EXPECT_EQ(insert_.text(), "OVR");

    // No width: an empty field with the unit "px".
    SelectObject("#c");
    Tick();
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "");
    EXPECT_EQ(html::SizeUnitOf(table_.TableWidthNum()), html::SizeUnit::Pixels);
    // With no align attribute the list has no selection, index -1, and shows no text.
    EXPECT_EQ(table_.TableAlign()->currentIndex(), -1);
    EXPECT_EQ(table_.TableAlign()->currentText(), "");
}

TEST_F(StateSyncTest, WithoutATableThePanelIsResetOnEveryTick)
{
    Fill(kTwoTables);
    table_.show();
    SelectObject("#b");
    Tick();
    ASSERT_TRUE(table_.TableWidthNum()->isEnabled());

    CaretIn("#text");
    Tick();
    // An empty LastTableId means no table is current; it is also why selecting b again below
    // counts as a new table.
    EXPECT_EQ(state_.LastTableId, "");
    for (QWidget* field : std::initializer_list<QWidget*>{table_.TableWidthNum(), table_.TableHeightNum(),
                                                          table_.TableAlign(), table_.tableBorder(),
                                                          table_.TableCellMargin(), table_.TableCellSpacing(),
                                                          table_.TableWidthNumMode(), table_.TablePropertiesScroller()})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_FALSE(table_.UpdateTableBtn()->isEnabled());
    // The reset shows "0 px", unlike the empty text a table without a width shows, as c does
    // above.
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "0 px");
    EXPECT_EQ(FieldText(table_.TableCellMargin()), "0");
    EXPECT_FALSE(table_.tableBorder()->isChecked());

    // The same table selected again is a new current element: it is read again.
    SelectObject("#b");
    Tick();
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "80 %");
}

TEST_F(StateSyncTest, AHiddenPanelIsNeitherFilledNorForgetsItsElement)
{
    Fill(kTwoTables);
    SelectObject("#a");
    Tick();
    // While the panel is hidden the tick neither reads the table nor records it, so it stays
    // disabled.
    EXPECT_EQ(state_.LastTableId, "");
    EXPECT_FALSE(table_.TableWidthNum()->isEnabled());

    table_.show();
    Tick();
    ASSERT_EQ(state_.LastTableId, Uid("#a"));
    // Writes a value that a fresh read would overwrite, so the check after the next tick tells
    // whether the panel was refilled.
    table_.TableWidthNum()->findChild<QLineEdit*>()->setText("123 px");
    table_.hide();
    table_.show();
    // Shown again with the same table current: not read again.
    Tick();
    EXPECT_EQ(FieldText(table_.TableWidthNum()), "123 px");
}

TEST_F(StateSyncTest, ACellShowsItsValuesByTheDisplayRules)
{
    Fill("<table><tr>"
         "<td id=\"c1\" width=\"30%\" height=\"20\" align=\"center\" valign=\"bottom\" bgcolor=\"#ff8000\">one</td>"
         "<td id=\"c2\" align=\"justify\" valign=\"MIDDLE\">two</td>"
         "</tr></table><p id=\"text\">text</p>");
    cell_.show();
    CaretIn("#c1");
    // A caret inside the cell is enough to make it current, unlike a table.
    Tick();
    EXPECT_EQ(state_.LastCellId, Uid("#c1"));
    EXPECT_TRUE(cell_.UpdateCellBtn()->isEnabled());
    EXPECT_TRUE(cell_.CellHorizontal()->isEnabled());
    // The lower-case attribute "center" selects the list entry "Center", and bgcolor #ff8000 shows
    // as that colour on the button.
    EXPECT_EQ(cell_.CellHorizontal()->currentText(), "Center");
    EXPECT_EQ(cell_.CellVertical()->currentText(), "Bottom");
    EXPECT_EQ(FieldText(cell_.CellWidthNum()), "30 %");
    EXPECT_EQ(html::SizeUnitOf(cell_.CellWidthNum()), html::SizeUnit::Percent);
    EXPECT_EQ(FieldText(cell_.CellHeightNum()), "20 px");
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(0xFF, 0x80, 0x00));

    // An alignment outside the list empties the list; the case of a known one does not matter.
    CaretIn("#c2");
    Tick();
    EXPECT_EQ(cell_.CellHorizontal()->currentIndex(), -1);
    EXPECT_EQ(cell_.CellHorizontal()->currentText(), "");
    EXPECT_EQ(cell_.CellVertical()->currentText(), "Middle");
    // A cell without bgcolor shows white.
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(Qt::white));

    CaretIn("#text");
    Tick();
    // Leaving the cell clears LastCellId and disables and zeroes the panel, emptying the alignment
    // lists.
    EXPECT_EQ(state_.LastCellId, "");
    EXPECT_FALSE(cell_.CellWidthNum()->isEnabled());
    EXPECT_FALSE(cell_.cellPropertiesScroller()->isEnabled());
    EXPECT_FALSE(cell_.UpdateCellBtn()->isEnabled());
    EXPECT_EQ(FieldText(cell_.CellWidthNum()), "0 px");
    EXPECT_EQ(cell_.CellVertical()->currentText(), "");
}

// type is both the expected index in the LinkType list and the index of the one HyperlinkMode
// section left visible; shown is the address without its "mailto:" or "#".
struct LinkCase {
    const char* href;
    int type;
    const char* field;  // objectName of the field showing the address
    const char* shown;
};

TEST_F(StateSyncTest, LinksAreShownByTheirKind)
{
    // Creates an empty page.html in the work folder; the last case links to it by bare name, and
    // the tooltip check after the loop expects its full path.
    QFile page(work_ + "page.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const LinkCase cases[] = {
        {"mailto:ann@example.com", html::HyperlinkPanel::EmailAddress, "LinkEmailHref", "ann@example.com"},
        {"http://example.com/a.html", html::HyperlinkPanel::WebPage, "LinkWebHref", "http://example.com/a.html"},
        {"#top", html::HyperlinkPanel::Anchor, "LinkanchorHref", "top"},
        {"page.html", html::HyperlinkPanel::HtmlFile, "LinkPageHref", "page.html"},
    };
    link_.show();
    for (const LinkCase& row : cases) {
        SCOPED_TRACE(row.href);
        // Each row refills the document, so the link is a new element and is read on the first
        // tick.
        Fill(QString("<p><a id=\"l\" href=\"%1\">the link</a> after</p><p id=\"text\">text</p>").arg(row.href));
        CaretIn("#l");
        Tick();
        EXPECT_EQ(state_.LastLinkId, Uid("#l"));
        EXPECT_EQ(link_.LinkType()->currentIndex(), row.type);
        EXPECT_EQ(link_.findChild<QLineEdit*>(row.field)->text(), row.shown);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(link_.HyperlinkMode(kind)->isHidden(), kind != row.type) << kind;
        EXPECT_EQ(link_.InsertHyperlinkBtn()->text(), "Update Hyperlink");

        // Moving the caret off the link clears LastLinkId and puts the button back to inserting.
        CaretIn("#text");
        Tick();
        EXPECT_EQ(state_.LastLinkId, "");
        EXPECT_EQ(link_.InsertHyperlinkBtn()->text(), "Insert Hyperlink");
    }
    // The file link names the page in the work folder by its full path.
    EXPECT_EQ(link_.SelectHTMLFile()->toolTip(), work_ + "page.html");
}

TEST_F(StateSyncTest, APageElsewhereIsCopiedIntoTheWorkFolderWhenItsLinkFirstBecomesCurrent)
{
    QFile page(other_ + "far.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>far</p>");
    page.close();
    // The href is a file URL into the other folder, outside the work folder.
    Fill(QString("<p><a id=\"l\" href=\"%1\">far</a></p>").arg(QUrl::fromLocalFile(other_ + "far.html").toString()));
    link_.show();
    CaretIn("#l");
    Tick();
    // The first tick with the link current copies the page into the work folder and rewrites the
    // href to the copy; the panel then shows it by bare name as an HTML file link.
    EXPECT_TRUE(QFile::exists(work_ + "far.html"));
    EXPECT_EQ(html::CleanUrl(html::ElementAttribute(*engine_, Uid("#l"), "href")), work_ + "far.html");
    EXPECT_EQ(link_.LinkType()->currentIndex(), int(html::HyperlinkPanel::HtmlFile));
    EXPECT_EQ(link_.LinkPageHref()->text(), "far.html");
}

TEST_F(StateSyncTest, ANamedAnchorEndsTheTickAtTheLinkSection)
{
    // The anchor has a name but no href; the cell gives the tick a current element after the link
    // section.
    Fill("<p><a id=\"n\" name=\"here\">anchor text</a></p>"
         "<table><tr><td id=\"c1\" width=\"40\">cell</td></tr></table><p id=\"text\">text</p>");
    link_.show();
    cell_.show();
    CaretIn("#c1");
    Tick();
    ASSERT_EQ(state_.LastCellId, Uid("#c1"));
    ASSERT_EQ(insert_.text(), "INS");

    // Overwrite is toggled before the caret moves to the anchor: any tick that got past the link
    // section would turn INS into OVR.
    ToggleOverwrite();
    CaretIn("#n");
    // Two ticks, so the stop also holds once the anchor is already the remembered link.
    for (int tick = 0; tick < 2; ++tick) {
        Tick();
        EXPECT_EQ(state_.LastLinkId, Uid("#n"));
        // The cell section and the indicators after the link are not reached.
        EXPECT_EQ(state_.LastCellId, Uid("#c1"));
        EXPECT_TRUE(cell_.CellWidthNum()->isEnabled());
        EXPECT_EQ(insert_.text(), "INS");
    }
    // The anchor keeps its lack of an address.
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#n"), "href"), "");

    // With the caret outside both, the tick runs through the cell section, clearing it, and on to
    // the indicator, now OVR.
    CaretIn("#text");
    Tick();
    EXPECT_EQ(state_.LastCellId, "");
    EXPECT_FALSE(cell_.CellWidthNum()->isEnabled());
    EXPECT_EQ(insert_.text(), "OVR");
}

TEST_F(StateSyncTest, APictureElsewhereIsCopiedIntoTheWorkFolderWhenFirstSelectedWithThePanelShown)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // A small picture saved in the other folder, outside the work folder.
    ASSERT_TRUE(picture.save(other_ + "pic.png"));
    Fill(QString("<p>x<img id=\"i\" src=\"%1\" alt=\"A picture\" align=\"MIDDLE\" hspace=\"5\" vspace=\"7\">y</p>"
                 "<p id=\"text\">text</p>")
             .arg(QUrl::fromLocalFile(other_ + "pic.png").toString()));
    SelectObject("#i");
    // Not while the panel is closed.
    Tick();
    EXPECT_FALSE(QFile::exists(work_ + "pic.png"));
    EXPECT_EQ(state_.LastImageId, "");

    // Once the panel is shown, the next tick records the picture, copies it into the work folder
    // and rewrites src to the copy.
    image_.show();
    Tick();
    EXPECT_EQ(state_.LastImageId, Uid("#i"));
    EXPECT_TRUE(QFile::exists(work_ + "pic.png"));
    EXPECT_EQ(html::CleanUrl(html::ElementAttribute(*engine_, Uid("#i"), "src")), work_ + "pic.png");
    EXPECT_EQ(image_.ImageSrc()->text(), "pic.png");
    EXPECT_EQ(image_.SelectImageFile()->toolTip(), work_ + "pic.png");
    EXPECT_EQ(image_.ImageHint()->text(), "A picture");
    // The upper-case "MIDDLE" still selects the entry "Middle".
    EXPECT_EQ(image_.ImageAlign()->currentText(), "Middle");
    EXPECT_EQ(image_.hspace()->value(), 5);
    EXPECT_EQ(image_.vspace()->value(), 7);
    EXPECT_EQ(image_.InsertImageBtn()->text(), "Update Image");

    // The user edits the hint; the picture stays selected.
    image_.ImageHint()->setText("typed");
    // The same picture is still current, so the fields are not read again and the typed hint
    // stays.
    Tick();
    EXPECT_EQ(image_.ImageHint()->text(), "typed");

    CaretIn("#text");
    Tick();
    EXPECT_EQ(state_.LastImageId, "");
    // Leaving the picture only clears LastImageId and turns the button back to inserting.
    EXPECT_EQ(image_.InsertImageBtn()->text(), "Insert Image");
    // The fields are left as they are.
    EXPECT_EQ(image_.ImageHint()->text(), "typed");
}

TEST_F(StateSyncTest, FormattingButtonsFollowTheCaretWithinATick)
{
    Fill("<p id=\"p\"><b><i id=\"bi\">bold italic</i></b> <u id=\"u\">under</u></p>"
         "<p align=\"center\" id=\"c\">centred</p><ol><li id=\"li\">item</li></ol>"
         "<p align=\"right\" id=\"r\">right</p><ul><li id=\"bl\">bullet</li></ul>"
         "<p>x<sup id=\"sup\">up</sup> y<sub id=\"sub\">down</sub> <strike id=\"s\">gone</strike></p>");
    struct Row {
        const char* selector;
        std::vector<QAction*> checked;
    };
    const Row rows[] = {
        {"#bi", {formatting_.BoldBtn(), formatting_.ItalicBtn()}},
        {"#u", {formatting_.UnderlineBtn()}},
        {"#c", {formatting_.CenterBtn()}},
        {"#li", {formatting_.NumberingBtn()}},
        {"#r", {formatting_.RightBtn()}},
        {"#bl", {formatting_.BulletsBtn()}},
        {"#sup", {formatting_.SuperscriptBtn()}},
        {"#sub", {formatting_.SubscriptBtn()}},
        {"#s", {formatting_.StrikethroughBtn()}},
    };
    // Left alignment is left out: the engine may report it for text without an alignment.
    const std::vector<QAction*> all = {formatting_.SuperscriptBtn(), formatting_.SubscriptBtn(),
                                       formatting_.CenterBtn(),      formatting_.RightBtn(),
                                       formatting_.NumberingBtn(),   formatting_.BulletsBtn(),
                                       formatting_.BoldBtn(),        formatting_.ItalicBtn(),
                                       formatting_.UnderlineBtn(),   formatting_.StrikethroughBtn()};
    // Every row checks all ten buttons: the listed ones must be checked and all others unchecked,
    // so a state left over from the previous row fails.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        CaretIn(row.selector);
        Tick();
        for (QAction* button : all) {
            const bool expected = std::find(row.checked.begin(), row.checked.end(), button) != row.checked.end();
            EXPECT_EQ(button->isChecked(), expected) << button->objectName().toStdString();
        }
    }
}

// Between changes the engine answers a tick from what it kept; a caret moved by the keyboard alone,
// with no engine command in between, is still seen by the next tick.
TEST_F(StateSyncTest, ACaretMovedByTheKeyboardIsSeenByTheNextTick)
{
    Fill("<p id=\"p\">ab<b>cd</b></p>");
    Click(PointIn(Uid("#p"), 0.02));
    // Two ticks with nothing changed between them, so the key press below comes after an unchanged
    // stretch.
    Tick();
    Tick();
    ASSERT_FALSE(formatting_.BoldBtn()->isChecked());
    // End moves the caret into the bold text through the keyboard only; the short wait lets the
    // engine handle the key before the tick.
    QTest::keyClick(Input(), Qt::Key_End);
    QTest::qWait(50);
    Tick();
    EXPECT_TRUE(formatting_.BoldBtn()->isChecked());
    QTest::keyClick(Input(), Qt::Key_Home);
    QTest::qWait(50);
    Tick();
    EXPECT_FALSE(formatting_.BoldBtn()->isChecked());
}

TEST_F(StateSyncTest, ColoursAndFontsAreMirroredWithoutBeingApplied)
{
    Fill("<p><font id=\"f\" color=\"#ff0000\" size=\"5\" face=\"Serif\">red</font> plain</p>"
         "<p><font id=\"g\" color=\"#0000ff\">blue</font></p>");
    // The markup before any tick; mirroring must never change it.
    const QString before = Markup();
    // A count of 0 at the end shows the tick set the palette without emitting its apply signal.
    QSignalSpy applied(formatting_.ColorPalette(), &html::PaletteGrid::ColorChanged);
    CaretIn("#f");
    Tick();
    EXPECT_EQ(formatting_.ColorPalette()->Color(), QColor(Qt::red));
    EXPECT_EQ(state_.LastForeColor.toUpper(), "#FF0000");
    // The font size 5 from the attribute shows as "18" in the list, while LastFontSize keeps 5.
    EXPECT_EQ(formatting_.FontSize()->currentText(), "18");
    EXPECT_EQ(state_.LastFontSize, 5);
    EXPECT_EQ(state_.LastFontName.toLower(), "serif");
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(Markup(), before);

    // A colour the user has just applied is remembered: the tick leaves the palette alone, whatever
    // the case of the colour text.
    formatting_.ShowFontColor(Qt::green);
    state_.LastForeColor = "#ff0000";
    Tick();
    EXPECT_EQ(formatting_.ColorPalette()->Color(), QColor(Qt::green));

    // A colour different from the remembered one moves the palette again.
    CaretIn("#g");
    Tick();
    EXPECT_EQ(formatting_.ColorPalette()->Color(), QColor(Qt::blue));
    EXPECT_EQ(Markup(), before);
}

TEST_F(StateSyncTest, TheInsertKeyTogglesOvrAndTheLockKeysShowTheirState)
{
    Fill("<p id=\"p\">some text</p>");
    Click(PointIn(Uid("#p"), 0.1));
    // keys_ starts with both lock keys off, so both labels are disabled.
    Tick();
    EXPECT_EQ(insert_.text(), "INS");
    EXPECT_FALSE(caps_.isEnabled());
    EXPECT_FALSE(num_.isEnabled());

    // The Insert key pressed in the engine toggles overwrite there; the wait lets it be handled
    // before the tick.
    QTest::keyClick(Input(), Qt::Key_Insert);
    QTest::qWait(50);
    keys_.capsLock = true;
    Tick();
    EXPECT_EQ(insert_.text(), "OVR");
    EXPECT_TRUE(caps_.isEnabled());
    EXPECT_FALSE(num_.isEnabled());

    QTest::keyClick(Input(), Qt::Key_Insert);
    QTest::qWait(50);
    // Assigns capsLock and numLock in that order, as the checks below show.
    keys_ = {false, true};
    Tick();
    EXPECT_EQ(insert_.text(), "INS");
    EXPECT_FALSE(caps_.isEnabled());
    EXPECT_TRUE(num_.isEnabled());
}

TEST_F(StateSyncTest, AFailureEndsTheTickSilentlyAndKeepsWhatItShowed)
{
    // The bgcolor cannot be read as a colour, while the width can.
    Fill("<table><tr><td id=\"c1\" bgcolor=\"#zzzzzz\" width=\"10\">cell</td></tr></table>");
    cell_.show();
    ToggleOverwrite();
    CaretIn("#c1");
    // The colour cannot be read: the tick ends after what it showed so far.
    EXPECT_NO_THROW(Tick());
    // The cell was recorded and its width shown before the failure, and INS despite the overwrite
    // toggle shows the tick never reached the indicator.
    EXPECT_EQ(state_.LastCellId, Uid("#c1"));
    EXPECT_EQ(FieldText(cell_.CellWidthNum()), "10 px");
    EXPECT_EQ(insert_.text(), "INS");
}

// The window's StateTimer handler runs the tick on the window's own controls.
TEST(StateSyncWindow, TheWindowsTickMirrorsTheDocumentInItsControls)
{
    testing_support::TempFolder settings;
    testing_support::TempFolder work;
    html::CallState state;
    state.hostWorkFolder = work.Path();
    html::TEditorForm form(state, settings.Path());
    QSignalSpy complete(&form.EditorEngine(), &html::Engine::DocumentComplete);
    form.show();
    // Waits up to 30 seconds for the engine's first document before driving it.
    ASSERT_TRUE(complete.wait(30000));
    // The window's own timer runs every 100 ms and is already active once the window is shown.
    EXPECT_EQ(form.StateTimer->interval(), 100);
    EXPECT_TRUE(form.StateTimer->isActive());
    html::Engine& engine = form.EditorEngine();
    html_test::AddProbes(engine);
    html::SetInnerHtml(engine, "<p><b id=\"b\">bold</b></p>");
    const QString bold = engine.Call("elementsBySelector", {"#b"}).toList().value(0).toString();
    engine.Call("setCaret", {bold, 2});
    html::ExecCommand(engine, "Overwrite");
    // Calls the timer handler directly, so the test does not wait for the timer.
    form.StateTimerTimer();
    EXPECT_TRUE(form.FormattingToolbar->BoldBtn()->isChecked());
    // The fourth status panel is the insert indicator here.
    EXPECT_EQ(form.StatusPanels[3]->text(), "OVR");
    state.CloseConfirmed = true;
}

TEST(LockKeys, AreOffWhereTheirStateIsUnknown)
{
    // The tests run offscreen, where no keyboard state can be read.
    const html::LockKeyState keys = html::ReadLockKeys();
    EXPECT_FALSE(keys.capsLock);
    EXPECT_FALSE(keys.numLock);
}

// The display rules the tick fills the size fields and drop-down lists by.
TEST(StateDisplayRules, SizeFieldDisplay)
{
    // Each row gives an attribute value, the unit it shows with and the text shown: the number
    // part, a space, then the unit, so "%" alone gives " %" and "5 %x" keeps its inner space as "5
    // %"; "80%%" shows as "80 %", "abc" is kept as "abc px", and an empty value shows no text but
    // the unit px.
    const struct {
        const char* value;
        const char* unit;
        const char* text;
    } rows[] = {
        {"80%", "%", "80 %"}, {"80%%", "%", "80 %"}, {"%", "%", " %"},      {"200", "px", "200 px"},
        {"", "px", ""},       {"abc", "px", "abc px"}, {"5 %x", "%", "5  %"},
    };
    for (const auto& row : rows) {
        const html::SizeDisplay shown = html::SizeDisplayOf(row.value);
        EXPECT_EQ(shown.unit, row.unit) << row.value;
        EXPECT_EQ(shown.text, row.text) << row.value;
    }
}

TEST(StateDisplayRules, DropDownDisplay)
{
    const QStringList names = {"Left", "Center", "Right"};
    const struct {
        const char* value;
        int index;
    } rows[] = {{"center", 1}, {"LEFT", 0}, {"Right", 2}, {"justify", -1}, {"", -1}, {"Center ", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(html::AlignIndexOf(row.value, names), row.index) << row.value;
}

}  // namespace
