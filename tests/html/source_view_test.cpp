// View > Source in the editor window, through its real widgets and a real engine offscreen: the
// text shows what a save would write, the edited text comes back into the page as one undo step
// kept whole and inert, a save while the text shows writes the text, and the page's commands wait.

#include "html/editor_form.h"
#include "html/engine.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/table_properties_panel.h"
#include "html/panels/table_toolbar.h"
#include "probes.h"
#include "support/message_box_answers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <csignal>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

QWidget* InputOf(QWebEngineView* view)
{
    return view->focusProxy() ? view->focusProxy() : view;
}

class SourceViewTest : public ::testing::Test {
protected:
    // Opens the window on doc.html holding bytes, the page loaded and focused.
    void Open(const QByteArray& bytes)
    {
        state_.hostWorkFolder = work_.Path();
        state_.hostDocument = work_.File("doc.html");
        WriteBytes(state_.hostDocument, bytes);
        form_ = std::make_unique<html::TEditorForm>(state_, settings_.Path());
        html_test::AddProbes(Engine());
        QSignalSpy complete(&Engine(), &html::Engine::DocumentComplete);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
        form_->activateWindow();
        QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
    }

    void TearDown() override
    {
        state_.CloseConfirmed = true;
        form_.reset();
    }

    html::Engine& Engine() { return form_->EditorEngine(); }
    QString Markup() { return Engine().Call("getInnerHtml").toString(); }
    QByteArray Saved() const { return ReadBytes(work_.File("doc.html")); }

    void ToggleSource() { form_->MenuViewSource->trigger(); }

    // Shows the source, replaces its text as a paste over everything would, and goes back.
    void EditSource(const QString& text)
    {
        ToggleSource();
        ASSERT_TRUE(form_->SourceShown());
        form_->SourceEdit->selectAll();
        form_->SourceEdit->insertPlainText(text);
        ASSERT_EQ(form_->SourceEdit->toPlainText(), text);
        ToggleSource();
        ASSERT_FALSE(form_->SourceShown());
    }

    void PageKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(InputOf(form_->editor), key, modifiers);
        QTest::qWait(150);
    }

    TempFolder settings_;
    TempFolder work_;
    html::CallState state_;
    std::unique_ptr<html::TEditorForm> form_;
};

TEST_F(SourceViewTest, TheSourceShowsWhatASaveWouldWriteInAMonospaceFontWithTheFocus)
{
    Open("<P>first</P>\r\n<p><STRONG>bold</STRONG> text</p>\r\n");
    ToggleSource();
    EXPECT_TRUE(form_->MenuViewSource->isChecked());
    EXPECT_TRUE(form_->SourceEdit->isVisible());
    EXPECT_FALSE(form_->editor->isVisible());
    // Tags lowered, strong as b, line ends as the file has them less the CR, no trailing line end.
    EXPECT_EQ(form_->SourceEdit->toPlainText(), "<p>first</p>\n<p><b>bold</b> text</p>");
    EXPECT_EQ(form_->SourceEdit->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(form_->SourceEdit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QTRY_VERIFY(form_->SourceEdit->hasFocus());

    // Unchanged, going back leaves the page exactly as it was and gives it the focus again.
    const QString before = Markup();
    ToggleSource();
    EXPECT_FALSE(form_->MenuViewSource->isChecked());
    EXPECT_TRUE(form_->editor->isVisible());
    EXPECT_FALSE(form_->SourceEdit->isVisible());
    EXPECT_EQ(Markup(), before);
    QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
}

// The edited text reaches the page whole, as a loaded document does, and the save writes it; what
// would run in it never does, since the page runs no script of its own.
struct EditCase {
    const char* name;
    const char* source;
    const char* saved;
};

class SourceEditTest : public SourceViewTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SourceEditTest, TheEditedSourceReachesThePageWholeAndInertAndIsSaved)
{
    Open("<p>old</p>\r\n");
    const QString title = Engine().Call("documentTitle").toString();
    EditSource(QString::fromUtf8(GetParam().source));
    QTest::qWait(200);
    EXPECT_EQ(Engine().Call("documentTitle").toString(), title);
    ASSERT_TRUE(form_->SaveBtnClick());
    EXPECT_EQ(Saved(), QByteArray(GetParam().saved));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceEditTest,
    ::testing::Values(
        EditCase{"Text", "<p>new</p>\n<p>second <i>line</i></p>", "<p>new</p>\r\n<p>second <i>line</i></p>\r\n"},
        EditCase{"ScriptAndHandler",
                 "<p onclick=\"document.title='clicked'\">x</p><script>document.title='ran'</script>",
                 "<p onclick=\"document.title='clicked'\">x</p><script>document.title='ran'</script>\r\n"},
        EditCase{"StyleSheetLinkAndPictureHandler",
                 "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\"><style>p{color:red}</style>"
                 "<img src=\"data:,\" onerror=\"document.title='ran'\"><a href=\"javascript:alert(1)\">a</a>",
                 "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\"><style>p{color:red}</style>"
                 "<img src=\"data:,\" onerror=\"document.title='ran'\"><a href=\"javascript:alert(1)\">a</a>\r\n"},
        EditCase{"CharacterReference", "<p>&#233;t&eacute;</p>", "<p>\xC3\xA9t\xC3\xA9</p>\r\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(SourceViewTest, OneUndoAfterGoingBackRestoresThePreviousMarkupAndRedoTheEdit)
{
    Open("<p>before</p>\r\n");
    const QString before = Markup();
    EditSource("<p>after</p><table><tr><td>cell</td></tr></table>");
    const QString after = Markup();
    ASSERT_TRUE(after.contains("after")) << after.toStdString();
    QTRY_VERIFY(InputOf(form_->editor)->hasFocus());

    PageKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Markup(), before);
    PageKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Markup(), after);
    PageKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Markup(), before);
    ASSERT_TRUE(form_->SaveBtnClick());
    EXPECT_EQ(Saved(), QByteArray("<p>before</p>\r\n"));
}

TEST_F(SourceViewTest, AnUnchangedSourceAddsNoUndoStep)
{
    Open("<p>before</p>\r\n");
    QTest::keyClick(InputOf(form_->editor), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(InputOf(form_->editor), " typed");
    QTRY_VERIFY(Markup().contains("typed"));
    const QString typed = Markup();
    ToggleSource();
    ToggleSource();
    EXPECT_EQ(Markup(), typed);
    // The one undo takes the typing: the visit to the source made no step of its own.
    PageKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Markup().contains("typed")) << Markup().toStdString();
}

TEST_F(SourceViewTest, SaveWhileTheSourceShowsWritesTheText)
{
    Open("<p>old</p>\r\n");
    ToggleSource();
    QTRY_VERIFY(form_->SourceEdit->hasFocus());
    QTest::keyClick(form_->SourceEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form_->SourceEdit, "<p onclick=\"x()\">added</p>");
    QTest::keyClick(form_->SourceEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), QByteArray("<p>old</p><p onclick=\"x()\">added</p>\r\n"));
    // The text stays, showing what was written, and the page holds it too.
    EXPECT_TRUE(form_->SourceShown());
    EXPECT_EQ(form_->SourceEdit->toPlainText(), "<p>old</p><p onclick=\"x()\">added</p>");
    ToggleSource();
    EXPECT_EQ(Markup(), "<p>old</p><p onclick=\"x()\">added</p>");
}

TEST_F(SourceViewTest, ClosingWithTheSourceShownAsksAndYesSavesTheText)
{
    Open("<p>old</p>\r\n");
    ToggleSource();
    form_->SourceEdit->setPlainText("<p>edited in the source</p>");
    QString question;
    testing_support::AnswerNextMessageBox([&question](QMessageBox* box) {
        question = box->text();
        testing_support::ClickButton(box, "&Yes");
    });
    form_->findChild<QAction*>("TBXItem38")->trigger();
    EXPECT_EQ(question, "Save changes to \"doc.html\"?");
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Saved(), QByteArray("<p>edited in the source</p>\r\n"));
}

TEST_F(SourceViewTest, TheTextOutlivesARendererThatEndsWhileItShows)
{
    Open("<p>old</p>\r\n");
    ToggleSource();
    form_->SourceEdit->setPlainText("<p>only in the text</p>");
    const qint64 pid = form_->editor->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    QSignalSpy back(&Engine(), &html::Engine::DocumentComplete);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(back.wait(30000)) << "the page did not come back";
    QTest::qWait(100);
    EXPECT_TRUE(form_->SourceShown());
    EXPECT_EQ(form_->SourceEdit->toPlainText(), "<p>only in the text</p>");
    ToggleSource();
    EXPECT_EQ(Markup(), "<p>only in the text</p>");
}

TEST_F(SourceViewTest, AWindows1252DocumentStaysInItsEncoding)
{
    Open("<p>caf\xE9</p>\r\n");
    EditSource(QString::fromUtf8("<p>caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5</p>"));
    ASSERT_TRUE(form_->SaveBtnClick());
    EXPECT_EQ(Saved(), QByteArray("<p>caf\xE9 \x80 &#26085;</p>\r\n"));
}

TEST_F(SourceViewTest, ThePageCommandsWaitWhileTheSourceShowsAndTheEditCommandsActOnTheText)
{
    Open("<p>word</p>\r\n");
    html::TEditorForm& form = *form_;
    form.InsertTableBtn->trigger();
    const std::pair<const char*, QObject*> commands[] = {
        {"Bold", form.FormattingToolbar->BoldBtn()},
        {"Underline", form.FormattingToolbar->UnderlineBtn()},
        {"Font colour", form.FormattingToolbar->FontColor()},
        {"Formatting toolbar", form.FormattingToolbar},
        {"Insert row", form.TableToolbar->InsertRowBtn()},
        {"Cell panel button", form.TableToolbar->CellBtn()},
        {"Insert table panel", form.InsertTable->widget()},
        {"Insert table item", form.InsertTable->TBXSubmenuItem3()},
        {"Table properties", form.TableProperties->widget()},
        {"Cell properties", form.CellProperties->widget()},
        {"Image panel", form.ImagePanel->widget()},
        {"Hyperlink panel", form.HyperlinkPanel->widget()},
    };
    const auto enabled = [](QObject* object) {
        if (auto* action = qobject_cast<QAction*>(object))
            return action->isEnabled();
        return qobject_cast<QWidget*>(object)->isEnabled();
    };
    // The property panels wait for a table or cell of their own: they stay as they were after.
    std::vector<bool> before;
    for (const auto& [name, command] : commands)
        before.push_back(enabled(command));
    EXPECT_TRUE(enabled(form.FormattingToolbar->BoldBtn()));
    EXPECT_FALSE(enabled(form.TableProperties->widget()));

    ToggleSource();
    for (const auto& [name, command] : commands)
        EXPECT_FALSE(enabled(command)) << name << " while the source shows";
    // What changes the window, not the page, stays.
    for (QAction* item : {form.SaveBtn, form.StandardButton, form.FormattingButton, form.InsertTableBtn,
                          form.InsertTable->toggleViewAction(), form.FormattingToolbar->toggleViewAction()})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();

    // Ctrl+B in the text does nothing to the page; Select All and Undo act on the text.
    QTRY_VERIFY(form.SourceEdit->hasFocus());
    QTest::keyClick(form.SourceEdit, Qt::Key_B, Qt::ControlModifier);
    form.findChild<QAction*>("TBXItem20")->trigger();
    EXPECT_EQ(form.SourceEdit->textCursor().selectedText(), "<p>word</p>");
    QTest::keyClicks(form.SourceEdit, "x");
    form.UndoBtn->trigger();
    EXPECT_EQ(form.SourceEdit->toPlainText(), "<p>word</p>");
    EXPECT_EQ(Markup(), "<p>word</p>\n");

    ToggleSource();
    for (std::size_t i = 0; i < std::size(commands); ++i)
        EXPECT_EQ(enabled(commands[i].second), before[i]) << commands[i].first << " after the source";
    EXPECT_EQ(Markup(), "<p>word</p>\n");
}

}  // namespace
