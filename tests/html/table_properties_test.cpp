// The "Table Properties" and "Cell Properties" panels against the real engine: the size value
// rules, filling the panels from the table selected as an object and the cell around the caret,
// and "Update Table" and "Update Cell" writing the panels' values, alignment by list position.

#include "engine_fixture.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/color_controls.h"
#include "html/panels/panel_parts.h"
#include "html/panels/table_properties_panel.h"
#include "html/table_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <optional>

namespace {

TEST(SizeValueTest, WrittenValueOfAFieldTextAndUnit)
{
    // Each row gives field text, unit and written value: spaces and the unit word are dropped,
    // case-insensitively, so "1 2 0" writes "120" and "7 px px" writes "7"; percent appends "%",
    // so "50 %" writes "50%" but "80%" writes "80%%"; an empty field writes empty whatever the
    // unit.
    const char* cases[][3] = {
        {"200 px", "px", "200"}, {"50 %", "%", "50%"},   {"200", "", "200"},    {"", "px", ""},
        {"", "%", ""},           {"200 PX", "px", "200"}, {"1 2 0", "", "120"}, {"80%", "%", "80%%"},
        {"7 px px", "px", "7"},  {"abc px", "px", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html::SizeValueText(QString::fromLatin1(c[0]), QString::fromLatin1(c[1])), QString::fromLatin1(c[2]))
            << c[0] << " / " << c[1];
}

TEST(SizeValueTest, ShownValueOfAnAttribute)
{
    // The reverse direction: "50%%" shows as "50 %", so the "80%%" written above would show as "80
    // %".
    const char* cases[][3] = {
        {"80%", "%", "80 %"}, {"200", "px", "200 px"}, {"", "px", ""}, {"50%%", "%", "50 %"}, {"%", "%", " %"},
    };
    for (const auto& c : cases) {
        const html::SizeDisplay display = html::SizeDisplayOf(QString::fromLatin1(c[0]));
        EXPECT_EQ(display.unit, QString::fromLatin1(c[1])) << c[0];
        EXPECT_EQ(display.text, QString::fromLatin1(c[2])) << c[0];
    }
}

TEST(SizeValueTest, AlignmentPositionsIgnoreCase)
{
    EXPECT_EQ(html::AlignIndexOf("center", html::HorzAlignNames()), 1);
    EXPECT_EQ(html::AlignIndexOf("RIGHT", html::HorzAlignNames()), 2);
    // In the vertical names "bottom" is position 2; the cell update test writes Middle for
    // position 1.
    EXPECT_EQ(html::AlignIndexOf("bottom", html::VertAlignNames()), 2);
    EXPECT_EQ(html::AlignIndexOf("justify", html::HorzAlignNames()), -1);
    EXPECT_EQ(html::AlignIndexOf("", html::HorzAlignNames()), -1);
}

// Binds both panels straight to the engine and state with no StateSync; the tests call FillTable
// and FillCell themselves. ShowBorders is on so a borderless table gets guides.
class TablePropertiesTest : public html_test::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        state_.ShowBorders = true;
        table_.Bind(engine_.get(), &state_);
        cell_.Bind(engine_.get(), &state_);
    }

    QString Attribute(const QString& selector, const QString& name)
    {
        return Call("elementAttribute", {Uid(selector), name}).toString();
    }
    bool HasAttribute(const QString& selector, const QString& name)
    {
        // Looks only at the opening tag, the text before the first '>', for " name=", which tells
        // a removed attribute from an empty one, which Attribute cannot.
        return Call("outerHtml", {Uid(selector)}).toString().section('>', 0, 0).contains(" " + name + "=");
    }
    void SelectTable(const QString& selector) { Call("selectControls", {QVariant(QVariantList{Uid(selector)})}); }
    void CaretIn(const QString& selector) { Call("setCaret", {Uid(selector), 0}); }
    // Sets the line edit's text with no key events, so the field holds exactly the given text.
    static void Type(QAbstractSpinBox* field, const QString& text) { field->findChild<QLineEdit*>()->setText(text); }

    html::CallState state_;
    html::TablePropertiesPanel table_;
    html::CellPropertiesPanel cell_;
};

const QString kBorderless = QStringLiteral(
    "<table id=\"t\" border=\"0\" width=\"300\" height=\"40\"><tbody><tr><td id=\"c\">a</td></tr></tbody></table>");

TEST_F(TablePropertiesTest, UpdateTableWritesThePanelOnTheSelectedTable)
{
    Fill(kBorderless);
    // Turns the guides on; kBorderless has border 0, so the table gets a "table" guide.
    Call("refreshTableBorders", {true});
    ASSERT_EQ(Call("guideOf", {Uid("#t")}).toString(), "table");
    SelectTable("#t");
    // FillTable returns the uid of the current table, and is non-empty only with the table
    // selected as an object.
    ASSERT_FALSE(table_.FillTable().isEmpty());
    ASSERT_TRUE(table_.UpdateTableBtn()->isEnabled());

    table_.TableWidthUnits().percent->trigger();
    Type(table_.TableWidthNum(), "80 %");
    // An empty height removes the attribute instead of writing an empty one.
    Type(table_.TableHeightNum(), "");
    table_.TableAlign()->setCurrentIndex(1);
    table_.tableBorder()->click();
    Type(table_.TableCellMargin(), "3");
    Type(table_.TableCellSpacing(), "1");
    table_.UpdateTableBtn()->trigger();

    EXPECT_EQ(Attribute("#t", "width"), "80%");
    EXPECT_FALSE(HasAttribute("#t", "height"));
    EXPECT_EQ(Attribute("#t", "align"), "Center");
    EXPECT_EQ(Attribute("#t", "border"), "1");
    EXPECT_EQ(Attribute("#t", "cellpadding"), "3");
    EXPECT_EQ(Attribute("#t", "cellspacing"), "1");
    // The border now shows, so the guides are gone even with Show Border on.
    EXPECT_EQ(Call("guideOf", {Uid("#t")}).toString(), "");
    EXPECT_EQ(Call("guideOf", {Uid("#c")}).toString(), "");
    // The written markup carries no guide marks.
    EXPECT_EQ(Markup(), "<table id=\"t\" border=\"1\" width=\"80%\" align=\"Center\" cellpadding=\"3\" cellspacing=\"1\">"
                        "<tbody><tr><td id=\"c\">a</td></tr></tbody></table>");
    // The panel shows what was written.
    EXPECT_EQ(table_.TableWidthNum()->text(), "80 %");
    EXPECT_EQ(table_.TableHeightNum()->text(), "");
    EXPECT_TRUE(table_.tableBorder()->isChecked());

    // Taking the border away brings the guides back.
    table_.tableBorder()->click();
    table_.UpdateTableBtn()->trigger();
    EXPECT_EQ(Attribute("#t", "border"), "0");
    EXPECT_EQ(Call("guideOf", {Uid("#t")}).toString(), "table");
    // The guides come back on the page but never appear in the markup.
    EXPECT_FALSE(Markup().contains("guide"));
}

TEST_F(TablePropertiesTest, UpdateTableNeedsTheTableSelectedAsAnObject)
{
    Fill(kBorderless);
    SelectTable("#t");
    table_.FillTable();
    Type(table_.TableWidthNum(), "123 px");
    // With the caret in the cell the table is no longer selected as an object, so the click below
    // writes nothing.
    CaretIn("#c");
    table_.UpdateTableBtnClick();
    EXPECT_EQ(Markup(), kBorderless);
}

TEST_F(TablePropertiesTest, AUnitChangeKeepsTheNumber)
{
    Fill(kBorderless);
    SelectTable("#t");
    table_.FillTable();
    Type(table_.TableWidthNum(), "200 px");
    // Changing the unit rewrites the field and keeps the number: "200 px" becomes "200", then "200
    // %".
    table_.TableWidthUnits().none->trigger();
    EXPECT_EQ(table_.TableWidthNum()->text(), "200");
    table_.TableWidthUnits().percent->trigger();
    EXPECT_EQ(table_.TableWidthNum()->text(), "200 %");
    table_.TableWidthUnits().none->trigger();
    table_.UpdateTableBtn()->trigger();
    EXPECT_EQ(Attribute("#t", "width"), "200");
}

TEST_F(TablePropertiesTest, TranslatedListsStillWriteTheFixedValues)
{
    Fill(kBorderless);
    SelectTable("#t");
    table_.FillTable();
    const QStringList translated{"Links", "Mitte", "Rechts"};
    // Only the shown item texts change; the written align comes from HorzAlignNames by list
    // position, and the list keeps its translated text.
    for (int i = 0; i < translated.size(); ++i)
        table_.TableAlign()->setItemText(i, translated[i]);
    for (int i = 0; i < 3; ++i) {
        table_.TableAlign()->setCurrentIndex(i);
        table_.UpdateTableBtn()->trigger();
        EXPECT_EQ(Attribute("#t", "align"), html::HorzAlignNames()[i]);
        EXPECT_EQ(table_.TableAlign()->currentText(), translated[i]);
    }

    CaretIn("#c");
    cell_.FillCell();
    cell_.CellHorizontal()->setItemText(1, "Mitte");
    cell_.CellVertical()->setItemText(2, "Unten");
    // Horizontal position 1 writes Center and vertical position 2 writes Bottom, whatever the
    // items say.
    cell_.CellHorizontal()->setCurrentIndex(1);
    cell_.CellVertical()->setCurrentIndex(2);
    cell_.UpdateCellBtn()->trigger();
    EXPECT_EQ(Attribute("#c", "align"), "Center");
    EXPECT_EQ(Attribute("#c", "valign"), "Bottom");
}

TEST_F(TablePropertiesTest, TheTablePanelShowsTheSelectedTableOrResets)
{
    struct Case {
        const char* table;
        const char* width;
        const char* widthUnit;
        const char* height;
        int align;
        bool border;
        const char* margin;
        const char* spacing;
    };
    // "justify" is not in the list, giving index -1 and empty text; "RIGHT" gives position 2;
    // border 0 leaves the check box off, and a missing cellpadding or cellspacing shows empty.
    const Case cases[] = {
        {"<table id=\"t\" width=\"80%\" height=\"20\" align=\"center\" border=\"2\" cellpadding=\"4\" cellspacing=\"5\">",
         "80 %", "%", "20 px", 1, true, "4", "5"},
        {"<table id=\"t\" align=\"justify\" border=\"0\">", "", "px", "", -1, false, "", ""},
        {"<table id=\"t\" align=\"RIGHT\">", "", "px", "", 2, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Fill(QString::fromLatin1(c.table) + "<tbody><tr><td id=\"c\">a</td></tr></tbody></table>");
        SelectTable("#t");
        EXPECT_EQ(table_.FillTable(), Uid("#t"));
        EXPECT_EQ(table_.TableWidthNum()->text(), c.width);
        EXPECT_EQ(html::SizeUnitText(html::SizeUnitOf(table_.TableWidthNum())), c.widthUnit);
        EXPECT_EQ(table_.TableHeightNum()->text(), c.height);
        EXPECT_EQ(table_.TableAlign()->currentIndex(), c.align);
        if (c.align < 0) {
            EXPECT_EQ(table_.TableAlign()->currentText(), "");
        }
        EXPECT_EQ(table_.tableBorder()->isChecked(), c.border);
        EXPECT_EQ(table_.TableCellMargin()->text(), c.margin);
        EXPECT_EQ(table_.TableCellSpacing()->text(), c.spacing);
        for (QWidget* field : std::initializer_list<QWidget*>{table_.TableWidthNum(), table_.TableAlign(), table_.tableBorder(),
                                                              table_.TablePropertiesScroller()})
            EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_TRUE(table_.UpdateTableBtn()->isEnabled());

        // With only the caret in the table, no table is current.
        CaretIn("#c");
        EXPECT_EQ(table_.FillTable(), "");
        // The reset shows "0 px" for both width and height.
        EXPECT_EQ(table_.TableWidthNum()->text(), "0 px");
        EXPECT_EQ(table_.TableHeightNum()->text(), "0 px");
        EXPECT_EQ(table_.TableAlign()->currentText(), "");
        EXPECT_FALSE(table_.tableBorder()->isChecked());
        EXPECT_EQ(table_.TableCellMargin()->text(), "0");
        EXPECT_FALSE(table_.TableWidthNum()->isEnabled());
        EXPECT_FALSE(table_.UpdateTableBtn()->isEnabled());
        EXPECT_FALSE(table_.TablePropertiesScroller()->isEnabled());
    }
}

TEST_F(TablePropertiesTest, PanelsFillThemselvesWhenShown)
{
    Fill("<table id=\"t\" width=\"50%\"><tbody><tr><td id=\"c\" width=\"20\">a</td></tr></tbody></table>");
    SelectTable("#t");
    table_.show();
    // Showing the panel starts its own fill; the wait lets it run before the checks.
    QTest::qWait(50);
    EXPECT_EQ(table_.TableWidthNum()->text(), "50 %");
    EXPECT_TRUE(table_.UpdateTableBtn()->isEnabled());

    CaretIn("#c");
    cell_.show();
    QTest::qWait(50);
    EXPECT_EQ(cell_.CellWidthNum()->text(), "20 px");
    EXPECT_TRUE(cell_.UpdateCellBtn()->isEnabled());
}

TEST_F(TablePropertiesTest, UpdateCellWritesThePanelOnTheCaretCell)
{
    const QString document = QStringLiteral("<table><tbody><tr><td id=\"c\">a</td><td id=\"d\">b</td></tr></tbody></table><p id=\"p\">x</p>");
    Fill(document);
    CaretIn("#c");
    EXPECT_EQ(cell_.FillCell(), Uid("#c"));
    // A cell without bgcolor shows white, and the update below writes that white as "#FFFFFF".
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(Qt::white));
    cell_.CellWidthUnits().percent->trigger();
    Type(cell_.CellWidthNum(), "50 %");
    Type(cell_.CellHeightNum(), "30 px");
    cell_.CellVertical()->setCurrentIndex(1);
    cell_.UpdateCellBtn()->trigger();
    // The cell had no align and the horizontal list was left alone, so no align is written.
    EXPECT_EQ(Markup(), "<table><tbody><tr><td id=\"c\" width=\"50%\" height=\"30\" valign=\"Middle\" bgcolor=\"#FFFFFF\">a</td>"
                        "<td id=\"d\">b</td></tr></tbody></table><p id=\"p\">x</p>");

    // Outside a cell nothing is written.
    const QString before = Markup();
    CaretIn("#p");
    cell_.UpdateCellBtnClick();
    EXPECT_EQ(Markup(), before);
}

TEST_F(TablePropertiesTest, TheColourDialogOnlySetsTheButtonUntilUpdateCell)
{
    // "CENTER" selects position 1, while the unknown valign "nowhere" leaves the vertical list
    // empty.
    Fill("<table><tbody><tr><td id=\"c\" bgcolor=\"#FF0000\" align=\"CENTER\" valign=\"nowhere\">a</td></tr></tbody></table>");
    CaretIn("#c");
    cell_.FillCell();
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(255, 0, 0));
    EXPECT_EQ(cell_.CellHorizontal()->currentIndex(), 1);
    EXPECT_EQ(cell_.CellVertical()->currentText(), "");

    std::optional<QColor> answer;
    QColor offered;
    // The chooser first returns no colour, as a cancelled dialog does, so the button keeps its
    // red; a returned colour changes only the button until Update Cell.
    cell_.SetColorChooser([&](const QColor& initial, QWidget*) {
        offered = initial;
        return answer;
    });
    cell_.Cellbackgroundcolor()->click();
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(255, 0, 0));

    answer = QColor(0x12, 0xAB, 0x34);
    cell_.Cellbackgroundcolor()->click();
    EXPECT_EQ(cell_.Cellbackgroundcolor()->Color(), QColor(0x12, 0xAB, 0x34));
    EXPECT_EQ(Attribute("#c", "bgcolor"), "#FF0000");

    cell_.UpdateCellBtn()->trigger();
    EXPECT_EQ(Attribute("#c", "bgcolor"), "#12AB34");
    EXPECT_EQ(Attribute("#c", "align"), "Center");
    // An empty vertical list removes valign, and "CENTER" is written back as "Center".
    EXPECT_FALSE(HasAttribute("#c", "valign"));
}

}  // namespace
