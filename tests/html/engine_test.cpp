// The engine adapter and the engine script against a real QWebEngineView: the editing page, calls
// into the engine script, element handles, URL forms, guide borders, the object selection, the
// Overwrite state, and the fragment's own scripts never running.

#include "common/error.h"
#include "engine_fixture.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QTest>
#include <QWebEngineView>

namespace {

using EngineTest = html_test::EngineFixture;

// A 40 x 30 picture that needs no file.
const QString kPicture = QStringLiteral(
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='40' height='30'%3E%3Crect width='40' "
    "height='30' fill='red'/%3E%3C/svg%3E");

// The ping probe added by the fixture answering pong shows that the engine script is running on
// the loaded page.
TEST_F(EngineTest, EditingPageIsServedAtItsResAddress)
{
    EXPECT_EQ(html::EditorPageUrl().scheme(), "res");
    EXPECT_TRUE(html::EditorPageUrl().path().endsWith("/html.so/EDITOR"));
    EXPECT_EQ(view_.url(), html::EditorPageUrl());
    EXPECT_EQ(view_.title(), "Editor");
    EXPECT_EQ(Call("ping").toString(), "pong");
}

// The page comes up ready to type in, with no call after its load: what was given for the load is
// in place when the page reports itself loaded, on this load and on every later one.
TEST_F(EngineTest, CommandsGivenForTheLoadHaveRunWhenThePageReportsLoaded)
{
    // Each command queued here with CallOnLoad is replayed on every load. Before each Navigate the
    // loop overwrites all three settings with direct calls, so the values seen afterwards can only
    // come from the replay. A second pass shows that the replay happens on a later load and not
    // only the first.
    engine_->CallOnLoad("setBaseUrl", {"file:///start%20folder/"});
    engine_->CallOnLoad("setDefaultFont", {"Start Face"});
    engine_->CallOnLoad("focus");
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        Call("setBaseUrl", {"file:///elsewhere/"});
        Call("setDefaultFont", {"Other Face"});
        QSignalSpy complete(engine_.get(), &html::Engine::DocumentComplete);
        engine_->Navigate();
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
        const QVariantMap start = Call("pageStart").toMap();
        EXPECT_EQ(start["base"].toString(), "file:///start%20folder/");
        // The default font given for the load is read back after a fixed first face, with both
        // names quoted.
        EXPECT_EQ(start["face"].toString(), "\"Times New Roman\", \"Start Face\"");
        EXPECT_TRUE(start["focused"].toBool());
    }
    // The probes added before the commands still run with the page.
    EXPECT_EQ(Call("ping").toString(), "pong");
}

TEST_F(EngineTest, ContentRoundTripsThroughTheEditingDiv)
{
    Fill("<p>Hello <b>world</b></p>");
    EXPECT_EQ(Markup(), "<p>Hello <b>world</b></p>");
}

// Once loaded, the page stays the editing page with the user's document, whatever load is asked
// for: another text (the way the editing page itself is given) or the page's own address.
TEST_F(EngineTest, OnceLoadedNoOtherLoadReplacesTheDocument)
{
    Fill("<p>kept</p>");
    // Each of these loads tries to replace the page: with text under the editor address, with text
    // and no base, or with a fresh load of the editor address itself.
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"text", [this] { view_.setHtml(QStringLiteral("<p>other</p>"), html::EditorPageUrl()); }},
        {"text without base", [this] { view_.setHtml(QStringLiteral("<p>other</p>")); }},
        {"own address", [this] { view_.load(html::EditorPageUrl()); }},
    };
    for (const auto& [name, attempt] : attempts) {
        SCOPED_TRACE(name);
        QSignalSpy finished(view_.page(), &QWebEnginePage::loadFinished);
        attempt();
        // A refused load may report itself ended or not at all.
        finished.wait(3000);
        EXPECT_EQ(view_.url(), html::EditorPageUrl());
        EXPECT_EQ(Markup(), "<p>kept</p>");
        EXPECT_EQ(Call("ping").toString(), "pong");
    }
}

TEST_F(EngineTest, UnknownCommandFailsWithItsName)
{
    try {
        // Calling a name the script does not know must throw common::Error, and the error text
        // must contain that name.
        Call("noSuchCommand");
        FAIL() << "no error";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains("noSuchCommand")) << e.text().toStdString();
    }
}

TEST_F(EngineTest, ScriptsAndHandlersOfTheFragmentNeverRun)
{
    // Each item is a different way for mark-up to run code: an inline script, error and load
    // handlers, a body onload, a click handler, an iframe srcdoc, a details toggle and a meta
    // refresh. Any of them running would change the title, add a marquee element or move the page
    // away from the editor address.
    const QString fragment = QStringLiteral(
        "<script>document.title='script';document.body.appendChild(document.createElement('marquee'));</script>"
        "<img src=\"no-such-picture.png\" onerror=\"document.title='onerror';"
        "document.body.appendChild(document.createElement('marquee'))\">"
        "<svg onload=\"document.title='svg'\"><rect width='5' height='5'/></svg>"
        "<body onload=\"document.title='body'\"><p onclick=\"document.title='click'\" id=\"p\">text</p></body>"
        "<iframe srcdoc=\"<script>parent.document.title='iframe'</script>\"></iframe>"
        "<details open ontoggle=\"document.title='toggle'\"><summary>s</summary></details>"
        "<img src=\"x:\" onload=\"document.title='load'\">"
        "<meta http-equiv=\"refresh\" content=\"0;url=about:blank\">");
    Fill(fragment);
    // The waits give delayed events time to fire: a failed picture, a toggle, the refresh and the
    // click on the paragraph.
    QTest::qWait(500);
    Call("pasteHTML", {"<img src=\"nothing.png\" onerror=\"document.title='pasted'\">"});
    Click(PointIn(Uid("#p")));
    QTest::qWait(1500);
    EXPECT_EQ(Call("documentTitle").toString(), "Editor");
    EXPECT_EQ(Call("documentElementCount", {"marquee"}).toInt(), 0);
    EXPECT_EQ(view_.url(), html::EditorPageUrl());
    // The engine script itself is still there, and the mark-up is the user's as it was.
    EXPECT_EQ(Call("ping").toString(), "pong");
    // The refresh tag and the pasted handler remain in the mark-up even though neither acted.
    EXPECT_TRUE(Markup().contains("<meta http-equiv=\"refresh\" content=\"0;url=about:blank\">")) << Markup().toStdString();
    EXPECT_TRUE(Markup().contains("onerror=\"document.title='pasted'\""));
}

TEST_F(EngineTest, UniqueIdIsStablePerElementAndNeverInTheMarkup)
{
    Fill("<p id=\"a\">a</p><p id=\"b\">b</p>");
    const QString a = Uid("#a");
    const QString b = Uid("#b");
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(Uid("#a"), a);
    EXPECT_EQ(html::ElementTag(*engine_, a), "P");
    EXPECT_EQ(Markup(), "<p id=\"a\">a</p><p id=\"b\">b</p>");
    // An id that no element carries makes the DOM helper throw rather than return an empty tag.
    EXPECT_THROW(html::ElementTag(*engine_, "ms__id999999"), common::Error);
}

TEST_F(EngineTest, HrefAndSrcReadBackInTheFormsTheRulesTake)
{
    // The base folder contains a space, so the checks below show that relative and absolute paths
    // come back as file URLs with the space encoded as %20.
    html::SetBaseFolder(*engine_, "/tmp/work folder/");
    Fill("<a id=\"top\" href=\"#top\">t</a><a id=\"abs\" href=\"/home/x/page b.html\">p</a>"
         "<a id=\"web\" href=\"http://example.com/a b.html\">w</a><a id=\"mail\" href=\"mailto:x@example.com\">m</a>"
         "<a id=\"name\" name=\"here\">n</a><img id=\"rel\" src=\"pic.png\"><img id=\"none\">");
    // A fragment-only href reads back as the full res editor address followed by #top, and
    // CleanUrl turns it back into #top. A missing href or src reads back as an empty string.
    const QString top = html::ElementAttribute(*engine_, Uid("#top"), "href");
    EXPECT_TRUE(top.startsWith("res://")) << top.toStdString();
    EXPECT_TRUE(top.endsWith("html.so/EDITOR#top")) << top.toStdString();
    EXPECT_EQ(html::CleanUrl(top), "#top");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#abs"), "href"), "file:///home/x/page%20b.html");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#web"), "href"), "http://example.com/a%20b.html");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#mail"), "href"), "mailto:x@example.com");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#name"), "href"), "");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#rel"), "src"), "file:///tmp/work%20folder/pic.png");
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#none"), "src"), "");
    EXPECT_EQ(html::CleanUrl(html::ElementAttribute(*engine_, Uid("#rel"), "src")), "/tmp/work folder/pic.png");

    // The list used by the save passes gives the same forms.
    const QVariantList links = Call("listElements", {"A"}).toList();
    // All five anchors are listed, including the one that has only a name and no href. Entry 1 is
    // the absolute-path link, in the same file-URL form as the single-element read.
    ASSERT_EQ(links.size(), 5);
    EXPECT_EQ(links[1].toMap()["href"].toString(), "file:///home/x/page%20b.html");
    EXPECT_EQ(links[1].toMap()["uid"].toString(), Uid("#abs"));

    // The value is written into the mark-up as given, with its space left unencoded.
    html::SetElementAttribute(*engine_, Uid("#abs"), "href", "/tmp/work folder/page b.html");
    EXPECT_TRUE(Markup().contains("href=\"/tmp/work folder/page b.html\""));
}

TEST_F(EngineTest, GuideBordersShowOnBorderlessTablesAndStayOutOfTheMarkup)
{
    const QString markup = QStringLiteral(
        "<table id=\"bare\"><tbody><tr><td id=\"bare-cell\">a</td></tr></tbody></table>"
        "<table id=\"zero\" border=\"0\"><tbody><tr><td id=\"outer-cell\"><table id=\"inner\" border=\"1\"><tbody><tr>"
        "<td id=\"inner-cell\">b</td></tr></tbody></table></td></tr></tbody></table>"
        "<table id=\"framed\" border=\"1\"><tbody><tr><td id=\"framed-cell\">c</td></tr></tbody></table>");
    Fill(markup);
    html::RefreshTableBorders(*engine_, true);
    // The bare table, the border="0" table and their cells get guides. A bordered table gets none,
    // even when it is nested inside a guided cell. Turning guides off clears every entry. The
    // mark-up stays unchanged in both states.
    const std::pair<const char*, const char*> shown[] = {
        {"#bare", "table"}, {"#bare-cell", "cell"}, {"#zero", "table"}, {"#outer-cell", "cell"},
        {"#inner", ""},     {"#inner-cell", ""},    {"#framed", ""},    {"#framed-cell", ""},
    };
    for (const auto& [selector, guide] : shown)
        EXPECT_EQ(Call("guideOf", {Uid(selector)}).toString(), QString::fromLatin1(guide)) << selector;
    EXPECT_EQ(Markup(), markup);
    EXPECT_FALSE(html::ElementOuterHtml(*engine_, Uid("#bare")).contains("guide"));

    html::RefreshTableBorders(*engine_, false);
    for (const auto& [selector, guide] : shown)
        EXPECT_EQ(Call("guideOf", {Uid(selector)}).toString(), "") << selector;
    EXPECT_EQ(Markup(), markup);
}

TEST_F(EngineTest, FormattingCommandsAndTheirValuesInMshtmlForm)
{
    Fill("<p id=\"p\">Hello world</p>");
    html::FocusEditor(*engine_);
    Call("selectText", {Uid("#p")});
    EXPECT_EQ(html::SelectionType(*engine_), "Text");
    EXPECT_FALSE(html::QueryCommandState(*engine_, "Bold"));
    EXPECT_TRUE(html::ExecCommand(*engine_, "Bold"));
    EXPECT_TRUE(html::QueryCommandState(*engine_, "Bold"));
    EXPECT_TRUE(html::ExecCommand(*engine_, "ForeColor", html::ColorToHtml(0x000000FF)));
    // Colour values are read back as integers with red in the low byte, so 0x000000FF is shown as
    // #FF0000.
    EXPECT_EQ(html::QueryCommandValue(*engine_, "ForeColor").toInt(), 0x000000FF);
    EXPECT_EQ(html::EngineColorToHtml(html::QueryCommandValue(*engine_, "ForeColor")), "#FF0000");
    EXPECT_TRUE(html::ExecCommand(*engine_, "FontName", "Courier New"));
    EXPECT_EQ(html::QueryCommandValue(*engine_, "FontName").toString(), "Courier New");
    EXPECT_TRUE(html::ExecCommand(*engine_, "FontSize", 5));
    EXPECT_EQ(html::QueryCommandValue(*engine_, "FontSize").toInt(), 5);
    // The saved fragment bytes carry the bold tag and the colour, face and size attributes that
    // the commands produced.
    const QString saved = QString::fromLocal8Bit(html::FragmentFileBytes(Markup()));
    EXPECT_TRUE(saved.contains("<b>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("color=\"#ff0000\"", Qt::CaseInsensitive)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("face=\"Courier New\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("size=\"5\"")) << saved.toStdString();
}

TEST_F(EngineTest, PasteHtmlReplacesTheSelectionAndRemoveNodeRemoves)
{
    Fill("<p id=\"p\">ab</p>");
    // Caret offset 1 falls between a and b, so the pasted mark-up lands between them.
    Call("setCaret", {Uid("#p"), 1});
    html::PasteHtml(*engine_, "<b>X</b>");
    EXPECT_EQ(Markup(), "<p id=\"p\">a<b>X</b>b</p>");

    Call("selectText", {Uid("#p")});
    html::PasteHtml(*engine_, "<i>all</i>");
    EXPECT_EQ(Markup(), "<p id=\"p\"><i>all</i></p>");

    // A new table arrives exactly as written (the parser adds the row group).
    Fill("");
    html::PasteHtml(*engine_, "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\" width=\"100%\"><tr><td>&nbsp;"
                              "</td><td>&nbsp;</td></tr></table>");
    EXPECT_EQ(Markup(), "<table cellpadding=\"2\" cellspacing=\"0\" border=\"1\" width=\"100%\"><tbody><tr><td>&nbsp;"
                        "</td><td>&nbsp;</td></tr></tbody></table>");

    Fill("<div id=\"d\"><span id=\"s\">x<b>y</b></span>z</div>");
    // With false the span is removed but its children are kept in its place. With true the bold
    // element is removed together with its text.
    html::RemoveNode(*engine_, Uid("#s"), false);
    EXPECT_EQ(Markup(), "<div id=\"d\">x<b>y</b>z</div>");
    html::RemoveNode(*engine_, Uid("b"), true);
    EXPECT_EQ(Markup(), "<div id=\"d\">xz</div>");
}

TEST_F(EngineTest, InsertKeyTogglesOverwriteAndTypingReplacesTheNextCharacter)
{
    Fill("<p id=\"p\">abcd</p>");
    // The click gives the page keyboard focus, and setCaret then puts the caret before the first
    // letter.
    Click(PointIn(Uid("#p"), 0.0, 0.5));
    Call("setCaret", {Uid("#p"), 0});
    EXPECT_FALSE(html::IsOverwrite(*engine_));
    EXPECT_FALSE(html::QueryCommandState(*engine_, "Overwrite"));

    QTest::keyClick(Input(), Qt::Key_Insert);
    QTest::qWait(100);
    EXPECT_TRUE(html::IsOverwrite(*engine_));
    EXPECT_TRUE(html::QueryCommandState(*engine_, "Overwrite"));
    // In overwrite mode X and Y replace a and b. After Insert switches overwrite off, Z is
    // inserted before c.
    QTest::keyClicks(Input(), "XY");
    QTest::qWait(200);
    EXPECT_EQ(Markup(), "<p id=\"p\">XYcd</p>");

    QTest::keyClick(Input(), Qt::Key_Insert);
    QTest::qWait(100);
    EXPECT_FALSE(html::IsOverwrite(*engine_));
    QTest::keyClicks(Input(), "Z");
    QTest::qWait(200);
    EXPECT_EQ(Markup(), "<p id=\"p\">XYZcd</p>");
}

TEST_F(EngineTest, ClickSelectsAnImageOrATableEdgeAsAnObject)
{
    Fill("<p id=\"p\">some text</p><img id=\"img\" width=\"40\" height=\"30\" src=\"" + kPicture
         + "\"><table id=\"t\" border=\"1\" cellspacing=\"10\" width=\"300\"><tbody><tr><td id=\"c\">cell text</td>"
           "</tr></tbody></table>");
    const QString img = Uid("#img");
    const QString table = Uid("#t");

    Click(PointIn(img));
    EXPECT_EQ(html::SelectionType(*engine_), "Control");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), img);
    EXPECT_EQ(Call("controlFrameCount").toInt(), 1);

    // The table's own edge: inside its box, left of its cell (cell spacing).
    const QVariantMap box = Call("elementRect", {table}).toMap();
    // With cellspacing 10, a point 4 pixels inside the table's left edge lies in the spacing,
    // outside any cell. That point selects the table itself as an object.
    Click(QPoint(int(box["x"].toDouble() + 4), int(box["y"].toDouble() + box["height"].toDouble() / 2)));
    EXPECT_EQ(html::SelectionType(*engine_), "Control");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "TABLE"), table);
    // Asking for a tag other than that of the selected object gives no element.
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), std::nullopt);

    // Inside the cell it is a caret again, and the frame goes away.
    Click(PointIn(Uid("#c")));
    EXPECT_EQ(html::SelectionType(*engine_), "None");
    EXPECT_EQ(html::GetSelectedControl(*engine_, "TABLE"), std::nullopt);
    EXPECT_EQ(html::FindParentElement(*engine_, "TD"), Uid("#c"));
    EXPECT_EQ(Call("controlFrameCount").toInt(), 0);

    // The frame is drawn outside the editing div: the mark-up has no trace of it.
    Click(PointIn(img));
    // Clicking the picture shows the frame again, and the mark-up still contains no trace of it.
    EXPECT_FALSE(Markup().contains("frame"));
}

}  // namespace
