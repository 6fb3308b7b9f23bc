// The "Create Hyperlink" panel and the named anchors against a real engine: the four kinds of link
// with their href rules, updating a link, linked pictures, and the anchors' menu.

#include "engine_fixture.h"
#include "html/call_state.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/image_commands.h"
#include "html/link_commands.h"
#include "html/panels/hyperlink_panel.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture whose panel_ is the hyperlink panel; answer_ and startFolders_ drive and record the HTML
// file chooser as in the image tests.
class LinksTest : public html_test::FileChooserPanelFixture<html::HyperlinkPanel> {
protected:
    // The raw href of every link of the document, in order.
    QStringList Hrefs()
    {
        QStringList hrefs;
        for (const QVariant& link : Call("listElements", {"a"}).toList())
            hrefs << link.toMap().value("rawHref").toString();
        return hrefs;
    }

    // Folder for the HTML pages a file link points at.
    testing_support::TempFolder pages_;
};

// ---- the href rules ----

struct HrefCase {
    // Kind indexes: 0 is an HTML file, 1 an anchor, 2 a web page, 3 an email address.
    int kind;
    const char* field;
    // nullptr means LinkHref must return no value, so no link is made.
    const char* href;  // nullptr: no link
};

const HrefCase kHrefCases[] = {
    {0, "/home/user/pages/page.html", "file:///home/user/pages/page.html"},
    {0, "", nullptr},
    {1, "chapter1", "#chapter1"},
    {1, "", "#"},
    {2, "www.example.com", "http://www.example.com"},
    {2, "https://example.com/a", "https://example.com/a"},
    {2, "ftp://files.example.com", "ftp://files.example.com"},
    {2, "", "http://"},
    {3, "someone@example.com", "mailto:someone@example.com"},
    {3, "MailTo:someone@example.com", "MailTo:someone@example.com"},
    {3, "", "mailto:"},
    {-1, "x", nullptr},
    {4, "x", nullptr},
};

TEST(LinkRulesTest, EachKindBuildsItsHref)
{
    for (const HrefCase& row : kHrefCases) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.field);
        html::LinkFields fields;
        const QString field = QString::fromUtf8(row.field);
        // Fields of the other kinds get decoy values, so reading the wrong field for a kind would
        // produce a wrong href.
        fields.filePath = row.kind == 0 ? field : QStringLiteral("/other.html");
        fields.anchor = row.kind == 1 ? field : QStringLiteral("other");
        fields.web = row.kind == 2 ? field : QStringLiteral("other");
        fields.email = row.kind == 3 ? field : QStringLiteral("other");
        const std::optional<QString> href = html::LinkHref(row.kind, fields);
        if (row.href) {
            ASSERT_TRUE(href.has_value());
            EXPECT_EQ(*href, QString::fromUtf8(row.href));
        } else {
            EXPECT_FALSE(href.has_value());
        }
    }
}

// ---- creating and updating links ----

struct LinkCase {
    int kind;
    const char* field;
    const char* href;
};

// No file-kind rows here: that kind needs the chooser and has its own tests below.
const LinkCase kLinkCases[] = {
    {1, "top", "#top"},
    {1, "", "#"},
    {2, "www.example.com/page", "http://www.example.com/page"},
    {2, "https://example.com/", "https://example.com/"},
    {2, "", "http://"},
    {3, "someone@example.com", "mailto:someone@example.com"},
    {3, "MAILTO:someone@example.com", "MAILTO:someone@example.com"},
};

TEST_F(LinksTest, TheSelectedTextBecomesALinkOfTheChosenKind)
{
    for (const LinkCase& row : kLinkCases) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.field);
        // Refilled for each row, so exactly one link is expected each time.
        Fill("<p>before <span id=\"t\">word</span> after</p>");
        Call("selectText", {Uid("#t")});
        panel_.LinkType()->setCurrentIndex(row.kind);
        // Indexed by kind; index 0 is unused because no file-kind row is listed.
        QLineEdit* fields[] = {nullptr, panel_.LinkanchorHref(), panel_.LinkWebHref(), panel_.LinkEmailHref()};
        fields[row.kind]->setText(QString::fromUtf8(row.field));
        panel_.InsertHyperlinkBtn()->trigger();
        EXPECT_EQ(Hrefs(), QStringList({QString::fromUtf8(row.href)})) << Markup().toStdString();
        const QString link = Uid("a");
        ASSERT_FALSE(link.isEmpty());
        EXPECT_EQ(Call("elementsBySelector", {"a"}).toList().size(), 1);
        // The link wraps exactly the selected span's text.
        EXPECT_TRUE(html::ElementOuterHtml(*engine_, link).contains(">word</a>")) << Markup().toStdString();
        // The text before the selection must stay outside the link.
        EXPECT_FALSE(Markup().contains("<a href=\"" + QString::fromUtf8(row.href) + "\">before"));
    }
}

TEST_F(LinksTest, AnHtmlFileLinkPointsAtTheChosenFile)
{
    // A name with a space and '#' checks that the href still cleans back to the chosen path.
    const QString page = pages_.File("other page #2.html");
    testing_support::WriteBytes(page, "<p>x</p>");
    panel_.LinkType()->setCurrentIndex(html::HyperlinkPanel::HtmlFile);
    answer_ = page;
    panel_.SelectHTMLFile()->click();
    // One opening of the chooser, starting in the work folder.
    EXPECT_EQ(startFolders_, QStringList({work_.Path()}));
    EXPECT_EQ(panel_.SelectHTMLFile()->toolTip(), page);
    EXPECT_EQ(panel_.LinkPageHref()->text(), "other page #2.html");

    Fill("<p><span id=\"t\">word</span></p>");
    Call("selectText", {Uid("#t")});
    panel_.InsertHyperlinkBtn()->trigger();
    ASSERT_EQ(Hrefs().size(), 1) << Markup().toStdString();
    // The href is a file address, so CleanUrl is needed to compare it with the path.
    EXPECT_EQ(html::CleanUrl(html::ElementAttribute(*engine_, Uid("a"), "href")), page);

    // A cancelled choice keeps the file.
    answer_.clear();
    // A cleared answer stands for a cancelled choice, which must keep the file chosen before.
    panel_.SelectHTMLFile()->click();
    EXPECT_EQ(panel_.SelectHTMLFile()->toolTip(), page);
}

// No kind or file is set here, and the trigger must leave the markup unchanged.
TEST_F(LinksTest, AnHtmlFileLinkWithNoFileChosenDoesNothing)
{
    Fill("<p><span id=\"t\">word</span></p>");
    Call("selectText", {Uid("#t")});
    panel_.InsertHyperlinkBtn()->trigger();
    EXPECT_EQ(Markup(), "<p><span id=\"t\">word</span></p>");
}

TEST_F(LinksTest, WithTheCaretInALinkTheLinkGetsTheNewHref)
{
    Fill("<p>x <a id=\"l\" href=\"http://old.example/\">link text</a> y</p>");
    // Offset 3 lies inside the link's text; FindParentElement finds the enclosing link, so the new
    // href goes on it, keeping its id and text, instead of nesting a second link.
    Call("setCaret", {Uid("#l"), 3});
    ASSERT_EQ(html::FindParentElement(*engine_, "A"), Uid("#l"));
    panel_.LinkType()->setCurrentIndex(html::HyperlinkPanel::WebPage);
    panel_.LinkWebHref()->setText("new.example");
    panel_.InsertHyperlinkBtn()->trigger();
    EXPECT_EQ(Markup(), "<p>x <a id=\"l\" href=\"http://new.example\">link text</a> y</p>");
}

TEST_F(LinksTest, ALinkedPictureLosesItsBorder)
{
    // The picture is selected as an object, then wrapped in the new link, and its border is set to
    // "0".
    Fill("<p>x<img id=\"i\" width=\"20\" height=\"20\" border=\"2\">y</p>");
    Call("selectControls", {QVariant(QVariantList{Uid("#i")})});
    panel_.LinkType()->setCurrentIndex(html::HyperlinkPanel::Anchor);
    panel_.LinkanchorHref()->setText("top");
    panel_.InsertHyperlinkBtn()->trigger();
    EXPECT_EQ(Hrefs(), QStringList({"#top"})) << Markup().toStdString();
    EXPECT_EQ(Call("elementsBySelector", {"a > img#i"}).toList().size(), 1) << Markup().toStdString();
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#i"), "border"), "0");
}

// Linking the text next to a picture leaves that picture's border at 2.
TEST_F(LinksTest, ALinkedTextLeavesOtherPicturesAlone)
{
    Fill("<p><span id=\"t\">word</span><img id=\"i\" width=\"20\" height=\"20\" border=\"2\"></p>");
    Call("selectText", {Uid("#t")});
    panel_.LinkType()->setCurrentIndex(html::HyperlinkPanel::WebPage);
    panel_.LinkWebHref()->setText("example.com");
    panel_.InsertHyperlinkBtn()->trigger();
    EXPECT_EQ(Hrefs(), QStringList({"http://example.com"}));
    EXPECT_EQ(html::ElementAttribute(*engine_, Uid("#i"), "border"), "2");
}

// ---- named anchors ----

TEST_F(LinksTest, NewAnchorPutsAnEmptyNamedAnchorAtTheCaretAndEmptiesTheEntry)
{
    // Each row gives the name typed, whether the paragraph text is selected first, and the
    // expected markup. The anchor gets the name as both id and name. A quote is escaped as &quot;
    // in the attributes, and a selection is replaced by the empty anchor ("abc" disappears in the
    // second row).
    const struct {
        const char* name;
        bool selectWord;
        const char* markup;
    } rows[] = {
        {"x", false, "<p id=\"p\">a<a id=\"x\" name=\"x\"></a>bc</p>"},
        {"chapter 2", true, "<p id=\"p\"><a id=\"chapter 2\" name=\"chapter 2\"></a></p>"},
        {"a\"b<c>", false, "<p id=\"p\">a<a id=\"a&quot;b<c>\" name=\"a&quot;b<c>\"></a>bc</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fill("<p id=\"p\">abc</p>");
        if (row.selectWord)
            Call("selectText", {Uid("#p")});
        else
            Call("setCaret", {Uid("#p"), 1});
        panel_.NewAnchorName()->setText(QString::fromUtf8(row.name));
        // Return in the name entry inserts the anchor and then empties the entry.
        QTest::keyClick(panel_.NewAnchorName(), Qt::Key_Return);
        EXPECT_EQ(Markup(), QString::fromUtf8(row.markup));
        EXPECT_EQ(panel_.NewAnchorName()->text(), "");
        EXPECT_EQ(html::NamedAnchors(*engine_), QStringList({QString::fromUtf8(row.name)}));
    }
}

// Return with an empty name inserts nothing.
TEST_F(LinksTest, AnEmptyAnchorNamePutsNothingIn)
{
    Fill("<p id=\"p\">abc</p>");
    Call("setCaret", {Uid("#p"), 1});
    QTest::keyClick(panel_.NewAnchorName(), Qt::Key_Return);
    EXPECT_EQ(Markup(), "<p id=\"p\">abc</p>");
}

// With a table selected as an object, no anchor goes in, so the table is not replaced by one.
TEST_F(LinksTest, WithAnObjectSelectedNoAnchorGoesInAndTheObjectStays)
{
    const QString markup = "<p id=\"p\">abc</p><table id=\"t\"><tbody><tr><td>x</td></tr></tbody></table>";
    Fill(markup);
    ASSERT_EQ(Call("selectControls", {QVariant(QVariantList{Uid("#t")})}).toInt(), 1);
    panel_.NewAnchorName()->setText("x");
    QTest::keyClick(panel_.NewAnchorName(), Qt::Key_Return);
    EXPECT_EQ(Markup(), markup);
}

TEST_F(LinksTest, TheAnchorsMenuListsTheDocumentsNamedAnchors)
{
    EXPECT_EQ(panel_.AnchorsBtn()->menu(), panel_.TBXPopupMenu1());
    // The second "top" is listed once. "end" wins over its name "ignored", so the id is preferred.
    // The link with id "link" is left out because it has an href, and the bare <a> is left out
    // because it has neither id nor name.
    Fill("<a id=\"top\"></a><p>text <a name=\"old\"></a><a href=\"#top\" id=\"link\">to top</a></p>"
         "<a id=\"top\"></a><a id=\"end\" name=\"ignored\"></a><a></a>");
    EXPECT_EQ(html::NamedAnchors(*engine_), QStringList({"top", "old", "end"}));

    // Rebuilds the menu's anchor entries from the document.
    panel_.RefreshAnchorItems();
    QStringList listed;
    for (QAction* item : panel_.AnchorItems())
        listed << item->text();
    EXPECT_EQ(listed, QStringList({"top", "old", "end"}));
    // The design's entries stay first.
    const QList<QAction*> entries = panel_.TBXPopupMenu1()->actions();
    // The menu has four fixed entries, and the anchor entries come after them, as the final size
    // of 4 with no anchors confirms.
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries[1], panel_.DeleteAnchorMenuItem());
    EXPECT_EQ(entries[3], panel_.TBXItem16());

    // Choosing one makes the panel an anchor link to it.
    panel_.AnchorItems()[1]->trigger();
    EXPECT_EQ(panel_.LinkType()->currentIndex(), html::HyperlinkPanel::Anchor);
    EXPECT_EQ(panel_.LinkanchorHref()->text(), "old");
    EXPECT_FALSE(panel_.HyperlinkMode(1)->isHidden());
    EXPECT_TRUE(panel_.HyperlinkMode(0)->isHidden());

    // Listing again replaces the entries rather than adding to them.
    Fill("<p>none</p>");
    // Refreshed against a document without anchors: the old entries are removed, leaving only the
    // fixed ones.
    panel_.RefreshAnchorItems();
    EXPECT_TRUE(panel_.AnchorItems().isEmpty());
    EXPECT_EQ(panel_.TBXPopupMenu1()->actions().size(), 4);
}

TEST_F(LinksTest, OpeningTheAnchorsMenuListsTheAnchors)
{
    Fill("<p><a id=\"here\"></a>text</p>");
    panel_.show();
    // The timer closes the menu after 200 ms, because the button's click may not return while its
    // menu is open.
    QTimer::singleShot(200, panel_.TBXPopupMenu1(), &QMenu::close);
    panel_.AnchorsBtn()->click();
    ASSERT_EQ(panel_.AnchorItems().size(), 1);
    EXPECT_EQ(panel_.AnchorItems()[0]->text(), "here");
}

// ---- what the state tick shows ----

TEST(HyperlinkPanelTest, TheTickShowsALinkUnderItsKind)
{
    // An unbound panel is enough: ShowLink only fills the widgets.
    html::HyperlinkPanel panel;
    const struct {
        const char* href;
        int kind;
        // Member-function pointer to the entry each row reads back.
        QLineEdit* (html::HyperlinkPanel::*field)() const;
        const char* shown;
    } rows[] = {
        {"#top", 1, &html::HyperlinkPanel::LinkanchorHref, "top"},
        {"http://example.com/a", 2, &html::HyperlinkPanel::LinkWebHref, "http://example.com/a"},
        {"mailto:someone@example.com", 3, &html::HyperlinkPanel::LinkEmailHref, "someone@example.com"},
        {"/home/user/work/page.html", 0, &html::HyperlinkPanel::LinkPageHref, "page.html"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.href);
        panel.ShowLink(QString::fromUtf8(row.href));
        EXPECT_EQ(panel.LinkType()->currentIndex(), row.kind);
        EXPECT_EQ((panel.*row.field)()->text(), QString::fromUtf8(row.shown));
        // Only the page of the shown kind is visible, and the other three are hidden.
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(panel.HyperlinkMode(kind)->isHidden(), kind != row.kind) << kind;
    }
    // The tooltip keeps the full path from the last row, the file link.
    EXPECT_EQ(panel.SelectHTMLFile()->toolTip(), "/home/user/work/page.html");
    // The updating flag only switches the button's caption.
    panel.SetUpdating(true);
    EXPECT_EQ(panel.InsertHyperlinkBtn()->text(), "Update Hyperlink");
    panel.SetUpdating(false);
    EXPECT_EQ(panel.InsertHyperlinkBtn()->text(), "Insert Hyperlink");
}

}  // namespace
