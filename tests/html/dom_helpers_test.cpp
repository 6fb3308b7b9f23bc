// GetSelectedControl and FindParentElement on the cases every command depends on, against a real
// engine.

#include "engine_fixture.h"
#include "html/dom_helpers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QWebEngineView>

namespace {

using DomHelpersTest = html_test::EngineFixture;

// Each element the tests look up by id sits in this one document: a paragraph, a lone image, and
// an outer table. The outer table's first cell holds an inner table with a bold run two levels
// down. Its second cell holds an image, so both nesting and a control inside a cell can be
// reached.
const QString kDocument = QStringLiteral(
    "<p id=\"plain\">plain text</p>"
    "<img id=\"alone\" width=\"20\" height=\"20\">"
    "<table id=\"outer\" border=\"1\"><tbody><tr><td id=\"outer-cell\">outer"
    "<table id=\"inner\" border=\"1\"><tbody><tr id=\"inner-row\"><td id=\"inner-cell\"><b id=\"deep\">deep</b> text</td>"
    "</tr></tbody></table></td><td id=\"picture-cell\"><img id=\"in-cell\" width=\"10\" height=\"10\"></td></tr></tbody>"
    "</table>");

TEST_F(DomHelpersTest, AnImageSelectedAsAnObjectIsFoundByItsTagOnly)
{
    Fill(kDocument);
    // A list with one uid makes a control selection of that element alone. The IMG and img checks
    // that follow show that GetSelectedControl compares tags without regard to case.
    Call("selectControls", {QVariant(QVariantList{Uid("#alone")})});
    EXPECT_EQ(html::SelectionType(*engine_), "Control");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), Uid("#alone"));
    EXPECT_EQ(html::GetSelectedControl(*engine_, "img"), Uid("#alone"));
    // The selected element must also have the asked tag: an image never answers for TABLE.
    EXPECT_EQ(html::GetSelectedControl(*engine_, "TABLE"), std::nullopt);

    Call("selectControls", {QVariant(QVariantList{Uid("#outer")})});
    EXPECT_EQ(html::GetSelectedControl(*engine_, "table"), Uid("#outer"));
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), std::nullopt);
}

TEST_F(DomHelpersTest, TwoElementsSelectedTogetherMatchNeither)
{
    Fill(kDocument);
    // Both elements are selected as controls, and the selection type still reads Control.
    // GetSelectedControl answers only when exactly one element is selected, so neither tag
    // matches.
    Call("selectControls", {QVariant(QVariantList{Uid("#alone"), Uid("#outer")})});
    EXPECT_EQ(html::SelectionType(*engine_), "Control");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), std::nullopt);
    EXPECT_EQ(html::GetSelectedControl(*engine_, "TABLE"), std::nullopt);
}

TEST_F(DomHelpersTest, ATextSelectionIsNoControl)
{
    Fill(kDocument);
    // A text selection is never a control, not even for P, the tag of the paragraph that holds it.
    Call("selectText", {Uid("#plain")});
    EXPECT_EQ(html::SelectionType(*engine_), "Text");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), std::nullopt);
    EXPECT_EQ(html::GetSelectedControl(*engine_, "P"), std::nullopt);
}

TEST_F(DomHelpersTest, TheInnermostCellAndTableAroundTheCaretAreFound)
{
    Fill(kDocument);
    // The caret is at offset 2 inside the bold run, and a collapsed caret reads as None.
    // FindParentElement walks up from the caret and returns the nearest element with the tag,
    // counting the bold element itself. So TD gives the inner cell, never the outer one around it.
    Call("setCaret", {Uid("#deep"), 2});
    EXPECT_EQ(html::SelectionType(*engine_), "None");
    EXPECT_EQ(html::FindParentElement(*engine_, "TD"), Uid("#inner-cell"));
    EXPECT_EQ(html::FindParentElement(*engine_, "td"), Uid("#inner-cell"));
    EXPECT_EQ(html::FindParentElement(*engine_, "TABLE"), Uid("#inner"));
    EXPECT_EQ(html::FindParentElement(*engine_, "TR"), Uid("#inner-row"));
    EXPECT_EQ(html::FindParentElement(*engine_, "B"), Uid("#deep"));
    EXPECT_EQ(html::FindParentElement(*engine_, "A"), std::nullopt);

    // Here the caret is in the outer cell's own text, before the inner table starts, so the outer
    // cell and outer table are the nearest ones.
    Call("setCaret", {Uid("#outer-cell"), 1});
    EXPECT_EQ(html::FindParentElement(*engine_, "TD"), Uid("#outer-cell"));
    EXPECT_EQ(html::FindParentElement(*engine_, "TABLE"), Uid("#outer"));

    // A text selection is searched like a caret.
    Call("selectText", {Uid("#deep")});
    EXPECT_EQ(html::SelectionType(*engine_), "Text");
    EXPECT_EQ(html::FindParentElement(*engine_, "TD"), Uid("#inner-cell"));
}

TEST_F(DomHelpersTest, ACaretDirectlyInTheEditingDivFindsNothing)
{
    Fill("plain text directly in the div<p id=\"p\">para</p>");
    // The caret is placed at offset 0 of the editing div itself. The search stops at that div: the
    // div and everything above it are never returned, whatever the tag.
    Call("setCaret", {Call("editorId"), 0});
    for (const char* tag : {"DIV", "P", "TD", "TABLE", "BODY", "HTML"})
        EXPECT_EQ(html::FindParentElement(*engine_, tag), std::nullopt) << tag;
    // Inside the paragraph its tag is found, the div above it never.
    Call("setCaret", {Uid("#p"), 1});
    EXPECT_EQ(html::FindParentElement(*engine_, "P"), Uid("#p"));
    EXPECT_EQ(html::FindParentElement(*engine_, "DIV"), std::nullopt);
}

TEST_F(DomHelpersTest, AnImageSelectedInsideACellHasNoParentCell)
{
    Fill(kDocument);
    // With an image inside a cell selected as a control, FindParentElement finds no cell or table
    // around it. A control selection is not walked upward the way a caret or a text selection is.
    Call("selectControls", {QVariant(QVariantList{Uid("#in-cell")})});
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), Uid("#in-cell"));
    EXPECT_EQ(html::FindParentElement(*engine_, "TD"), std::nullopt);
    EXPECT_EQ(html::FindParentElement(*engine_, "TABLE"), std::nullopt);
}

TEST_F(DomHelpersTest, AnEngineThatIsNotReadyAnswersNone)
{
    // An engine over a view with no editing page loaded gives no answer from either helper, rather
    // than an error.
    QWebEngineView view;
    html::Engine engine(&view);
    EXPECT_EQ(html::GetSelectedControl(engine, "IMG"), std::nullopt);
    EXPECT_EQ(html::FindParentElement(engine, "TD"), std::nullopt);
}

}  // namespace
