// The editing view: the editing area fits the view and scrolls with bars, Enter makes paragraphs,
// a new table never lands inside a paragraph, and the text shows in a face the font box can name.

#include "html/panels/formatting_toolbar.h"
#include "html/table_commands.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Checks the editing view through the engine fixture: the geometry the page reports for its
// editing area, typing with Enter and Tab as real key events, where InsertNewTable puts a table
// relative to the caret, and the face DefaultFontFace picks from a list of installed fonts with a
// fallback name. Typing checks wait with QTRY_VERIFY until the mark-up changes, then compare it
// exactly.
class ViewTest : public html_test::EngineFixture {};

TEST_F(ViewTest, TheEditingAreaFitsTheViewAndScrollsWithBars)
{
    QVariantMap metrics = Call("editorMetrics").toMap();
    EXPECT_EQ(metrics["left"].toDouble(), 0);
    EXPECT_EQ(metrics["top"].toDouble(), 0);
    EXPECT_EQ(metrics["width"].toDouble(), metrics["viewWidth"].toDouble());
    EXPECT_EQ(metrics["height"].toDouble(), metrics["viewHeight"].toDouble());

    QString tall;
    // Two hundred paragraphs overflow the area, so it must scroll by itself with a bar while the
    // page does not.
    for (int i = 0; i < 200; ++i)
        tall += QStringLiteral("<p>line %1</p>").arg(i);
    Fill(tall);
    metrics = Call("editorMetrics").toMap();
    EXPECT_TRUE(metrics["scrolls"].toBool());
    EXPECT_GT(metrics["barWidth"].toDouble(), 0) << "a scroll bar shows";
    EXPECT_FALSE(metrics["pageScrolls"].toBool());
}

TEST_F(ViewTest, EnterMakesParagraphs)
{
    // Both the widget and the page get focus before key events are sent.
    view_.setFocus();
    Call("focus");
    QTest::keyClicks(Input(), "one");
    QTest::keyClick(Input(), Qt::Key_Return);
    QTest::keyClicks(Input(), "two");
    QTRY_VERIFY(Markup().contains("two"));
    EXPECT_EQ(Markup(), "<p>one</p><p>two</p>");
}

TEST_F(ViewTest, ANewTableGoesBesideTheParagraphNeverIntoIt)
{
    const QString table = html::NewTableMarkup(1, 1, 0, true);
    const QString saved = "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\"><tbody><tr><td>&nbsp;</td></tr></tbody></table>";
    // Offset 5 is the end of hello, so the table follows the paragraph; offset 0 puts the table
    // before it; offset 2 splits the paragraph into he and llo around it.
    const struct {
        int offset;
        QString expected;
    } cases[] = {
        {5, "<p id=\"p\">hello</p>" + saved + "<p>next</p>"},
        {0, saved + "<p id=\"p\">hello</p><p>next</p>"},
        {2, "<p id=\"p\">he</p>" + saved + "<p>llo</p><p>next</p>"},
    };
    for (const auto& c : cases) {
        Fill("<p id=\"p\">hello</p><p>next</p>");
        Call("setCaret", {Uid("#p"), c.offset});
        html::InsertNewTable(*engine_, table, false);
        EXPECT_EQ(Markup(), c.expected) << c.offset;
    }
}

TEST(DefaultFontFace, TimesNewRomanElseAnInstalledSerifFaceElseTheSystemsSerif)
{
    using html::FormattingToolbar;
    EXPECT_EQ(FormattingToolbar::DefaultFontFace({"Arial", "Times New Roman", "DejaVu Serif"}, "X"), "Times New Roman");
    EXPECT_EQ(FormattingToolbar::DefaultFontFace({"DejaVu Sans", "DejaVu Serif"}, "X"), "DejaVu Serif");
    // A lower-case entry still matches and comes back as Liberation Serif, chosen here over DejaVu
    // Serif.
    EXPECT_EQ(FormattingToolbar::DefaultFontFace({"liberation serif", "DejaVu Serif"}, "X"), "Liberation Serif");
    EXPECT_EQ(FormattingToolbar::DefaultFontFace({"DejaVu Sans"}, "Some Serif"), "Some Serif");
}

}  // namespace

namespace {

TEST_F(ViewTest, TabMovesThroughTheCellsAndAddsARowAtTheEnd)
{
    Fill("<table border=\"1\"><tbody><tr><td id=\"a\">a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></tbody></table>");
    view_.setFocus();
    Call("focus");
    Call("setCaret", {Uid("#a"), 0});
    // Tab moves a to b, b to c and c to d; the fourth Tab, from the last cell, adds a third row
    // and moves into its first cell, where z replaces the &nbsp;.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(Input(), Qt::Key_Tab);
    QTest::keyClicks(Input(), "z");
    QTRY_VERIFY(Markup().contains("z"));
    EXPECT_EQ(Markup(), "<table border=\"1\"><tbody><tr><td id=\"a\">a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"
                        "<tr><td>z</td><td>&nbsp;</td></tr></tbody></table>");
    EXPECT_TRUE(Input()->hasFocus()) << "the key stays in the page";
    // Shift+Tab goes back to d, and the expected mark-up shows y replacing d's content.
    QTest::keyClick(Input(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClicks(Input(), "y");
    QTRY_VERIFY(Markup().contains("<td>y</td></tr><tr><td>z</td>"));
}

}  // namespace
