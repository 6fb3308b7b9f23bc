// Tables against the real engine: the mark-up of a new table and the "Insert Table" panel with its
// three widths, the guide borders of Show Border, and the eight structure commands of the Table
// toolbar on small tables with the caret placed by the test.

#include "engine_fixture.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/table_toolbar.h"
#include "html/table_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <vector>

namespace {

// Drives the table features through a live editing engine and compares the mark-up that results.
// Each fixture test fills the document, places the caret or selects an object, triggers a named
// QAction of the Table toolbar or the Insert Table panel, and reads the mark-up back. The two
// free-standing tests call the builder and the count parser directly. Shape turns a result into a
// compact row notation, and Table builds inputs in the same notation, so most structure cases fit
// in short strings. The toolbar, the panel and the tests share one CallState, whose ShowBorders
// flag decides whether guides are drawn.
const QString kTwoByTwo = QStringLiteral(
    "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\" width=\"100%\"><tr><td>&nbsp;</td><td>&nbsp;</td></tr>"
    "<tr><td>&nbsp;</td><td>&nbsp;</td></tr></table>");

// The rows of the document in document order (nested rows where they open), each cell as its
// leading text ("_" for a lone non-breaking space) and "*n" for a column span other than 1:
// "[a,b*2][_,c]".
QString Shape(const QString& markup)
{
    // Group 1 is the slash, group 2 the tag name and group 3 the attributes. The \b stops thead
    // from matching as th; tbody never matches.
    static const QRegularExpression tag(QStringLiteral("<(/?)(tr|td|th)\\b([^>]*)>"));
    static const QRegularExpression colspan(QStringLiteral("colspan=\"(\\d+)\""));
    std::vector<QStringList> rows;
    // A stack of indexes into rows for the tr elements still open, so that cells after a nested
    // table go back to the outer row.
    std::vector<size_t> open;
    auto it = tag.globalMatch(markup);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2);
        if (name == QStringLiteral("tr")) {
            if (closing) {
                // A closing tr with nothing open is ignored.
                if (!open.empty())
                    open.pop_back();
            } else {
                // A row gets its slot when it opens, so a nested row comes after its outer row
                // even though its cells come first: the nested case gives [o,p,_] before
                // [n1,n2,_].
                open.push_back(rows.size());
                rows.emplace_back();
            }
            continue;
        }
        // Closing cell tags add nothing, and neither do cells outside any row.
        if (closing || open.empty())
            continue;
        const qsizetype start = match.capturedEnd();
        // Only the text up to the next tag is taken, so a cell that starts with mark-up such as
        // <b> shows as an empty entry.
        QString text = markup.mid(start, markup.indexOf(QLatin1Char('<'), start) - start);
        if (text == QStringLiteral("&nbsp;"))
            text = QStringLiteral("_");
        const QRegularExpressionMatch span = colspan.match(match.captured(3));
        // A colspan of 1, or no colspan, leaves the entry bare; colspan="3" on e gives e*3.
        if (span.hasMatch() && span.captured(1) != QStringLiteral("1"))
            text += QStringLiteral("*") + span.captured(1);
        // The cell joins the innermost open row.
        rows[open.back()].append(text);
    }
    QString shape;
    for (const QStringList& row : rows)
        shape += QStringLiteral("[") + row.join(QLatin1Char(',')) + QStringLiteral("]");
    return shape;
}

// A table written row by row in the shape's notation: "a,b*2|c" gives two rows.
QString Table(const QString& rows, const QString& attributes = QString())
{
    // attributes are pasted right after "<table", so a non-empty value needs its own leading
    // space.
    QString markup = QStringLiteral("<table") + attributes + QStringLiteral("><tbody>");
    for (const QString& row : rows.split(QLatin1Char('|'))) {
        markup += QStringLiteral("<tr>");
        for (const QString& cell : row.split(QLatin1Char(','))) {
            // "b*2" splits into b and 2 and gives <td colspan="2">b</td>; a cell without * gets a
            // plain td.
            const QStringList parts = cell.split(QLatin1Char('*'));
            markup += parts.size() > 1 ? QStringLiteral("<td colspan=\"%1\">").arg(parts[1]) : QStringLiteral("<td>");
            markup += parts[0] + QStringLiteral("</td>");
        }
        markup += QStringLiteral("</tr>");
    }
    return markup + QStringLiteral("</tbody></table>");
}

TEST(TableMarkupTest, NewTableMarkupByWidthCodeAndBorder)
{
    struct Case {
        int rows, cols, width;
        bool border;
        const char* expected;
    };
    // The width argument is a code: 0 writes no width, a positive value gives pixels and a
    // negative one a percentage. For example, 350 gives width="350" and -25 gives width="25%".
    const Case cases[] = {
        {2, 2, -100, true, nullptr},  // the 2 x 2 "100% Width" table
        {1, 2, 0, true, "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\"><tr><td>&nbsp;</td><td>&nbsp;</td></tr></table>"},
        {1, 1, 0, false, "<table cellpadding=\"2\" cellspacing=\"0\" border=\"0\"><tr><td>&nbsp;</td></tr></table>"},
        {1, 1, 350, false,
         "<table cellpadding=\"2\" cellspacing=\"0\" border=\"0\" width=\"350\"><tr><td>&nbsp;</td></tr></table>"},
        {2, 1, -25, true,
         "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\" width=\"25%\"><tr><td>&nbsp;</td></tr>"
         "<tr><td>&nbsp;</td></tr></table>"},
    };
    for (const Case& c : cases) {
        // A null expected text means kTwoByTwo, so this test also checks that constant against the
        // builder.
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : kTwoByTwo;
        EXPECT_EQ(html::NewTableMarkup(c.rows, c.cols, c.width, c.border), expected) << c.rows << "x" << c.cols << " " << c.width;
    }
}

// WholeNumberOf accepts digits with surrounding spaces and throws common::Error on empty text,
// letters, trailing words or a fraction.
TEST(TableMarkupTest, WholeNumbersOfCountFields)
{
    EXPECT_EQ(html::WholeNumberOf("4"), 4);
    EXPECT_EQ(html::WholeNumberOf(" 12 "), 12);
    for (const char* bad : {"", "abc", "4 rows", "1.5"})
        EXPECT_THROW(html::WholeNumberOf(QString::fromLatin1(bad)), common::Error) << bad;
}

class TablesTest : public html_test::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Guides start off before the toolbar and panel bind to this shared state, so only the
        // tests that set ShowBorders see them.
        state_.ShowBorders = false;
        toolbar_.Bind(engine_.get(), &state_);
        panel_.Bind(engine_.get(), &state_);
        // Error messages from the panel are collected, so tests can count them and read their
        // text.
        panel_.SetErrorReport([this](const QString& text) { reports_.append(text); });
    }

    void CaretIn(const QString& selector, int offset = 0)
    {
        // An empty id fails the check before setCaret is called.
        const QString uid = Uid(selector);
        ASSERT_FALSE(uid.isEmpty()) << selector.toStdString();
        Call("setCaret", {uid, offset});
    }

    // Actions are found by object name, so the names in the cases, including the lower-case
    // deleteColumnBtn, must match the toolbar's action names.
    QAction* Command(const QString& name) { return toolbar_.findChild<QAction*>(name); }

    html::CallState state_;
    html::TableToolbar toolbar_;
    html::InsertTablePanel panel_;
    QStringList reports_;
};

// The engine keeps a pasted table with its implied tbody.
QString WithBody(QString markup)
{
    // <table a="1"><tr>…</table> becomes <table a="1"><tbody><tr>…</tbody></table>; only the first
    // tag and the last </table> are touched.
    const qsizetype open = markup.indexOf(QLatin1Char('>')) + 1;
    markup.insert(open, QStringLiteral("<tbody>"));
    markup.insert(markup.lastIndexOf(QStringLiteral("</table>")), QStringLiteral("</tbody>"));
    return markup;
}

TEST_F(TablesTest, InsertTablePanelInsertsItsSizeAndBorderWithEachWidth)
{
    struct Case {
        const char* how;  // the control used
        bool border;
        int expectedWidth;
    };
    // TBXItem1 gives -100 (100%), while TBXItem2 and TBXSubmenuItem3 give no width. The "exact"
    // cases type into the width field. A width text that is not a number ends with no width
    // attribute and no report.
    const Case cases[] = {
        {"TBXItem1", true, -100}, {"TBXItem2", true, 0}, {"TBXSubmenuItem3", true, 0},
        {"TBXSubmenuItem3", false, 0}, {"exact 350 px", false, 350}, {"exact abc", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fill("<p id=\"p\">xy</p>");
        // Offset 1 puts the caret between x and y, which is where the table splits the paragraph.
        CaretIn("#p", 1);
        panel_.TableRowsNum()->setValue(2);
        panel_.TableColsNum()->setValue(2);
        panel_.TableShowBorder()->setChecked(c.border);
        const QString how = QString::fromLatin1(c.how);
        if (how.startsWith("exact")) {
            auto* field = panel_.tableWidth()->findChild<QLineEdit*>();
            // mid(6) drops "exact ", leaving 350 or abc.
            field->setText(how.mid(6));
            if (how == "exact abc")
                panel_.tableWidthAcceptText();  // a text no spin edit keeps through Enter
            else
                QTest::keyClick(panel_.tableWidth(), Qt::Key_Return);
        } else {
            panel_.findChild<QAction*>(how)->trigger();
        }
        // The part before the caret keeps the paragraph's id; the part after the table becomes a
        // new paragraph without one.
        const QString table = WithBody(html::NewTableMarkup(2, 2, c.expectedWidth, c.border));
        // A table never stands inside a paragraph: the paragraph is split around it.
        EXPECT_EQ(Markup(), "<p id=\"p\">x</p>" + table + "<p>y</p>");
    }
    // The example string itself, as the engine keeps it.
    EXPECT_EQ(WithBody(html::NewTableMarkup(2, 2, -100, true)), WithBody(kTwoByTwo));
    // The list is empty after every case, so even the width text abc raised no report.
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(TablesTest, NothingIsInsertedOverAnObjectOrWithACountThatIsNoNumber)
{
    const QString image = QStringLiteral("<p id=\"p\">x<img id=\"i\" width=\"10\" height=\"10\"></p>");
    Fill(image);
    // With the image selected as an object, neither width action inserts a table.
    Call("selectControls", {QVariant(QVariantList{Uid("#i")})});
    panel_.TBXItem1()->trigger();
    panel_.TBXSubmenuItem3()->trigger();
    EXPECT_EQ(Markup(), image);

    Fill("<p id=\"p\">x</p>");
    CaretIn("#p");
    // A count that is not a number blocks the insertion and gives exactly one report, which names
    // the text.
    panel_.TableColsNum()->findChild<QLineEdit*>()->setText("abc");
    panel_.TBXItem2()->trigger();
    EXPECT_EQ(Markup(), "<p id=\"p\">x</p>");
    ASSERT_EQ(reports_.size(), 1);
    EXPECT_TRUE(reports_[0].contains("abc")) << reports_[0].toStdString();
}

TEST_F(TablesTest, ShowBorderPutsGuidesOnBorderlessTablesOnlyAndNeverIntoTheMarkup)
{
    const QString markup = QStringLiteral(
        "<table id=\"bare\" border=\"0\"><tbody><tr><td id=\"bare-cell\">a"
        "<table id=\"inner\" border=\"1\"><tbody><tr><td id=\"inner-cell\">b</td></tr></tbody></table>"
        "</td></tr></tbody></table>"
        "<table id=\"framed\" border=\"1\"><tbody><tr><td id=\"framed-cell\">c</td></tr></tbody></table>");
    Fill(markup);
    // Only the border="0" table and its own cell get a guide. The bordered table nested inside
    // that cell and the separate bordered table get none.
    const std::pair<const char*, const char*> guides[] = {
        {"#bare", "table"}, {"#bare-cell", "cell"}, {"#inner", ""}, {"#inner-cell", ""}, {"#framed", ""}, {"#framed-cell", ""},
    };

    QAction* button = Command("ShowBorderBtn");
    button->trigger();  // checks itself
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(state_.ShowBorders);
    for (const auto& [selector, guide] : guides)
        EXPECT_EQ(Call("guideOf", {Uid(selector)}).toString(), QString::fromLatin1(guide)) << selector;
    // Guides change only what is shown; the mark-up stays the same with guides on and off.
    EXPECT_EQ(Markup(), markup);

    // The second trigger unchecks the button and clears every guide.
    button->trigger();
    EXPECT_FALSE(state_.ShowBorders);
    for (const auto& [selector, guide] : guides)
        EXPECT_EQ(Call("guideOf", {Uid(selector)}).toString(), "") << selector;
    EXPECT_EQ(Markup(), markup);
}

TEST_F(TablesTest, ANewBorderlessTableShowsItsGuidesAtOnce)
{
    // ShowBorders is set before the insertion, so the new table shows its guides without any
    // toggle.
    state_.ShowBorders = true;
    Fill("<p id=\"p\">x</p>");
    CaretIn("#p");
    panel_.TableRowsNum()->setValue(1);
    panel_.TableColsNum()->setValue(1);
    panel_.TableShowBorder()->setChecked(false);
    panel_.TBXItem2()->trigger();
    EXPECT_EQ(Call("guideOf", {Uid("table")}).toString(), "table");
    EXPECT_EQ(Call("guideOf", {Uid("td")}).toString(), "cell");
    // The guides stay out of the serialized mark-up.
    EXPECT_FALSE(Markup().contains("guide"));
}

// One row of the structure table. The document is filled, the caret goes to offset 0 of the
// element the caret selector finds, the command is triggered, and the result is compared.
struct StructureCase {
    const char* name;     // the case
    const char* command;  // toolbar button
    QString document;
    const char* caret;    // selector of the element holding the caret
    const char* expected; // Shape of the result, or the whole mark-up when it starts with "="
};

TEST_F(TablesTest, StructureCommandsAroundTheCaret)
{
    // Rows a,b,c / d,e*2 / f*2,g. With the caret in b (column 2), insert adds a cell after column
    // 2 where a cell ends there, and widens e (columns 2–3) to e*3. Delete drops b and narrows
    // both e and f from 2 to 1.
    const QString columns = Table("a,b,c|d,e*2|f*2,g");
    // The caret cell #p sits in the outer row beside a cell that holds a nested table; the nested
    // row gains or loses a cell with it.
    const QString nested = QStringLiteral(
        "<table><tbody><tr><td>o<table><tbody><tr><td>n1</td><td>n2</td></tr></tbody></table></td>"
        "<td id=\"p\">p</td></tr></tbody></table>");
    // Insert row adds a row after the caret's row with the same spans and &nbsp; content: a*2,b
    // gives _*2,_. Deleting the only row, column or cell removes the table. Merge joins the caret
    // cell with the next one, adding the texts and the spans (2 + 3 = 5); in a row's last cell it
    // does nothing. Split on e, the middle of 3 x 3, adds a cell after e and widens b and h to
    // span 2. In a,b,c|d the second row has no cell at column 3, so nothing widens.
    const StructureCase cases[] = {
        {"insert row copies spans 2 and 1", "InsertRowBtn", Table("a*2,b|c,d,e"), "td", "[a*2,b][_*2,_][c,d,e]"},
        {"delete row of the only row", "DeleteRowBtn", "<p>x</p>" + Table("a,b"), "td", "=<p>x</p>"},
        {"delete row keeps the others", "DeleteRowBtn", Table("a|b"), "td", "[b]"},
        {"insert column at K = 2", "InsertColumnBtn", columns, "tr:first-child > td:nth-child(2)", "[a,b,_,c][d,e*3][f*2,_,g]"},
        {"delete column at K = 2", "deleteColumnBtn", columns, "tr:first-child > td:nth-child(2)", "[a,c][d,e][f,g]"},
        {"delete the only column", "deleteColumnBtn", "<p>x</p>" + Table("a|b|c"), "tr:nth-child(2) > td", "=<p>x</p>"},
        {"insert cell lengthens one row", "InsertCellBtn", Table("a,b|c,d"), "td", "[a,_,b][c,d]"},
        {"delete the only cell of a row", "DeleteCellBtn", Table("a|b,c"), "td", "[b,c]"},
        {"delete the last cell", "DeleteCellBtn", "<p>x</p>" + Table("a"), "td", "=<p>x</p>"},
        {"delete a cell beside others", "DeleteCellBtn", Table("a,b"), "td", "[b]"},
        {"merge in the last cell", "MergeBtn", Table("a,b"), "tr > td:nth-child(2)", "[a,b]"},
        {"merge a with b", "MergeBtn", Table("a,b,c"), "td", "[ab*2,c]"},
        {"merge adds both spans", "MergeBtn", Table("a*2,b*3"), "td", "[ab*5]"},
        {"split the middle of 3 x 3", "SplitBtn", Table("a,b,c|d,e,f|g,h,i"), "tr:nth-child(2) > td:nth-child(2)",
         "[a,b*2,c][d,e,_,f][g,h*2,i]"},
        {"split leaves short rows alone", "SplitBtn", Table("a,b,c|d"), "td:nth-child(3)", "[a,b,c,_][d]"},
        {"nested rows take part in insert column", "InsertColumnBtn", nested, "#p", "[o,p,_][n1,n2,_]"},
        {"nested rows take part in delete column", "deleteColumnBtn", nested, "#p", "[o][n1]"},
        {"white space between cells", "InsertColumnBtn", "<table><tbody><tr> <td>a</td> <td id=\"p\">b</td> </tr></tbody></table>",
         "#p", "[a,b,_]"},
        {"merge over white space", "MergeBtn", "<table><tbody><tr> <td id=\"p\">a</td> <td>b</td> </tr></tbody></table>", "#p",
         "[ab*2]"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.document);
        CaretIn(QString::fromLatin1(c.caret));
        Command(QString::fromLatin1(c.command))->trigger();
        const QString expected = QString::fromLatin1(c.expected);
        // A leading = switches to comparing the whole mark-up, which is used where the table is
        // gone.
        if (expected.startsWith('='))
            EXPECT_EQ(Markup(), expected.mid(1));
        else
            EXPECT_EQ(Shape(Markup()), expected) << Markup().toStdString();
    }
}

TEST_F(TablesTest, InsertRowCopiesTheCellsAttributesButNotTheirContent)
{
    Fill("<table><tbody><tr id=\"r\" align=\"right\"><td colspan=\"2\" width=\"40\" bgcolor=\"#FF0000\"><b>a</b></td>"
         "<td>b<table><tbody><tr><td>n</td></tr></tbody></table></td></tr></tbody></table>");
    // The selector b finds the bold element in the first cell, so the caret sits in the row that
    // is copied.
    CaretIn("b");
    Command("InsertRowBtn")->trigger();
    // The new row repeats the tr attributes, id included, and each cell's attributes. The content,
    // bold text and nested table alike, becomes &nbsp;.
    EXPECT_EQ(Markup(),
              "<table><tbody><tr id=\"r\" align=\"right\"><td colspan=\"2\" width=\"40\" bgcolor=\"#FF0000\"><b>a</b></td>"
              "<td>b<table><tbody><tr><td>n</td></tr></tbody></table></td></tr>"
              "<tr id=\"r\" align=\"right\"><td colspan=\"2\" width=\"40\" bgcolor=\"#FF0000\">&nbsp;</td><td>&nbsp;</td></tr>"
              "</tbody></table>");
}

TEST_F(TablesTest, StructureCommandsDoNothingOutsideACellOrOverAnObject)
{
    const QString document = "<p id=\"p\">x</p>" + Table("a,b|c,d");
    const char* commands[] = {"InsertRowBtn", "DeleteRowBtn", "InsertColumnBtn", "deleteColumnBtn",
                              "InsertCellBtn", "DeleteCellBtn", "MergeBtn", "SplitBtn"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        Fill(document);
        // Each command is tried twice per fill: first with the caret in the paragraph outside the
        // table, then with the table selected as an object. The second try relies on the first
        // having left the document unchanged.
        CaretIn("#p");
        Command(QString::fromLatin1(command))->trigger();
        EXPECT_EQ(Markup(), document);

        Call("selectControls", {QVariant(QVariantList{Uid("table")})});
        Command(QString::fromLatin1(command))->trigger();
        EXPECT_EQ(Markup(), document);
    }
}

TEST_F(TablesTest, NewCellsTakeTheCellGuideWhileGuidesAreWantedWhateverTheBorder)
{
    const char* commands[] = {"InsertRowBtn", "InsertColumnBtn", "InsertCellBtn", "SplitBtn"};
    for (bool show : {true, false}) {
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(command) + (show ? " shown" : " hidden"));
            state_.ShowBorders = show;
            Fill("<table border=\"1\"><tbody><tr><td id=\"a\">a</td></tr></tbody></table>");
            CaretIn("#a");
            Command(QString::fromLatin1(command))->trigger();
            // The selector catches the one new cell wherever it lands: the cell of a new second
            // row after insert row, or the only td other than #a after the column, cell and split
            // commands.
            const QVariantList fresh = Call("elementsBySelector", {":is(tr:nth-child(2) > td, td:not(#a))"}).toList();
            ASSERT_EQ(fresh.size(), 1);
            // The table has border="1", yet the new cell takes the cell guide while ShowBorders is
            // on; the table itself never gets one.
            EXPECT_EQ(Call("guideOf", {fresh[0]}).toString(), show ? "cell" : "");
            EXPECT_EQ(Call("guideOf", {Uid("table")}).toString(), "");
            EXPECT_FALSE(Markup().contains("guide"));
        }
    }
}

}  // namespace
