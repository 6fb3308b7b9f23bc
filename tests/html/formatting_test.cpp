// The formatting commands, the clipboard and undo commands and the window's shortcuts, against a
// real engine offscreen: each command changes the selected word's mark-up once, the remembered
// values follow only what the engine took, and each shortcut key acts exactly once.

#include "html/call_state.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/edit_commands.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/panel_icons.h"
#include "html/shortcut_guard.h"
#include "support/qt_printers.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using html::CallState;
using html::EditCommands;
using html::FormattingToolbar;

// How many times a pattern occurs in a text.
int Count(const QString& text, const QString& pattern)
{
    // The pattern is a regular expression, so a case can accept alternatives:
    // "<(s|strike)>word</(s|strike)>" counts both "<s>word</s>" and "<strike>word</strike>".
    return int(text.count(QRegularExpression(pattern)));
}

// Runs against the engine the base fixture loaded, with the Formatting toolbar and the edit
// commands bound to it.
class FormattingTest : public html_test::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // A fatal failure in the base set-up means no usable engine, so nothing is bound and the
        // test body then stops on that failure.
        if (HasFatalFailure())
            return;
        // The toolbar and the edit commands share state_, so a test reads what either of them
        // remembered from one place.
        toolbar_.Bind(engine_.get(), &state_);
        edit_.Bind(engine_.get(), &state_);
    }

    // Fills the document and selects the text of the element with id "w".
    void SelectWord(const QString& html = QStringLiteral("<p>one <span id=\"w\">word</span> two</p>"))
    {
        Fill(html);
        // The view takes the keyboard focus and the page's focus probe runs before the selection
        // is made, so the commands that follow act on the word.
        view_.setFocus();
        Call("focus");
        // Uid looks the element up by selector; selectText then selects its text.
        Call("selectText", {Uid("#w")});
    }

    // The saved form of the document.
    QString Saved() { return html::NormalizeMarkup(Markup()); }

    // Waits until the mark-up satisfies a condition (the browser's own actions land asynchronously).
    bool WaitForMarkup(const std::function<bool(const QString&)>& done, int timeoutMs = 5000)
    {
        QString markup;
        // Reads the mark-up every 50 ms; with the default 5000 ms that is 101 reads (waited 0, 50,
        // …, 5000) before giving up.
        for (int waited = 0; waited <= timeoutMs; waited += 50) {
            markup = Markup();
            if (done(markup))
                return true;
            QTest::qWait(50);
        }
        // The last mark-up read is reported, so a failure shows what the page held instead.
        ADD_FAILURE() << "mark-up stayed " << markup.toStdString();
        // Returning false lets callers wrap the wait in ASSERT_TRUE or EXPECT_TRUE as the test
        // needs.
        return false;
    }

    // The remembered values (last font name, size and colours, whether borders are shown) that the
    // bound commands update.
    CallState state_;
    FormattingToolbar toolbar_;
    EditCommands edit_;
};

// ---- The thirteen commands ----

struct CommandCase {
    const char* name;
    // A pointer to the toolbar getter for the button under test; the test calls it on toolbar_ and
    // triggers the action it returns.
    QAction* (FormattingToolbar::*button)() const;
    const char* start;     // the document; the element with id "w" is selected
    const char* expected;  // a pattern the saved form holds exactly once afterwards
    const char* gone;      // a pattern the saved form no longer holds ("" for none)
};

// Google Test uses this to name a failing case by its name rather than by its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The default document: the selected word sits between plain text, so a change to the word alone
// shows up in the saved form.
const char* const kWord = "<p>one <span id=\"w\">word</span> two</p>";

class FormattingCommandTest : public FormattingTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(FormattingCommandTest, ChangesTheSelectionOnce)
{
    const CommandCase& c = GetParam();
    // Each case brings its own start document; most use kWord.
    SelectWord(QString::fromUtf8(c.start));
    const QString before = Saved();
    (toolbar_.*c.button)()->trigger();
    const QString after = Saved();
    // Exactly one match is required, so a command applied twice (nested tags, say) fails as surely
    // as one not applied.
    EXPECT_EQ(Count(after, QString::fromUtf8(c.expected)), 1) << "before: " << before.toStdString()
                                                              << "\nafter: " << after.toStdString();
    // An empty gone pattern means there is nothing to check for removal.
    if (*c.gone) {
        EXPECT_EQ(Count(after, QString::fromUtf8(c.gone)), 0) << after.toStdString();
    }
    // No command may lose the selected text.
    EXPECT_TRUE(after.contains(QStringLiteral("word")));
}

// The word starts inside a blockquote, so decreasing the indent has something to remove; the case
// expects the blockquote gone.
const char* const kIndented = "<blockquote><p><span id=\"w\">word</span></p></blockquote>";

// The name generator turns each case name into the test's name, so every name must be unique and
// made of letters only. AlignLeft starts from a right-aligned paragraph, so that choosing left is
// a visible change and "right" has to go.
INSTANTIATE_TEST_SUITE_P(
    Buttons, FormattingCommandTest,
    ::testing::Values(
        CommandCase{"Bold", &FormattingToolbar::BoldBtn, kWord, "<b>word</b>", "<strong"},
        CommandCase{"Italic", &FormattingToolbar::ItalicBtn, kWord, "<i>word</i>", "<em"},
        CommandCase{"Underline", &FormattingToolbar::UnderlineBtn, kWord, "<u>word</u>", ""},
        CommandCase{"Strikethrough", &FormattingToolbar::StrikethroughBtn, kWord, "<(s|strike)>word</(s|strike)>", ""},
        CommandCase{"AlignLeft", &FormattingToolbar::LeftBtn,
                    "<p style=\"text-align: right;\">one <span id=\"w\">word</span> two</p>", "<p[^>]*(left)[^>]*>",
                    "right"},
        CommandCase{"AlignCenter", &FormattingToolbar::CenterBtn, kWord, "<p[^>]*center[^>]*>", ""},
        CommandCase{"AlignRight", &FormattingToolbar::RightBtn, kWord, "<p[^>]*right[^>]*>", ""},
        CommandCase{"Numbering", &FormattingToolbar::NumberingBtn, kWord, "<ol><li>", ""},
        CommandCase{"Bullets", &FormattingToolbar::BulletsBtn, kWord, "<ul><li>", ""},
        CommandCase{"DecreaseIndent", &FormattingToolbar::DecreaseBtn, kIndented, "<p><span id=\"w\">word", "<blockquote"},
        CommandCase{"IncreaseIndent", &FormattingToolbar::IncreaseBtn, kWord, "<blockquote[^>]*>", ""},
        CommandCase{"Superscript", &FormattingToolbar::SuperscriptBtn, kWord, "<sup>word</sup>", ""},
        CommandCase{"Subscript", &FormattingToolbar::SubscriptBtn, kWord, "<sub>word</sub>", ""}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// ---- Font name and size ----

TEST_F(FormattingTest, SizeListAppliesTheHtmlSizeOfThePointSize)
{
    SelectWord();
    QComboBox* sizes = toolbar_.FontSize();
    {
        // The blocker keeps the set-up choice of "18" from being applied or remembered; only the
        // key press below counts.
        const QSignalBlocker blocker(sizes);
        sizes->setCurrentIndex(4);  // "18"
    }
    sizes->setFocus();
    // One step down from index 4 lands on "24", which must come out as HTML size 6 both in the
    // remembered value and in the font tag.
    QTest::keyClick(sizes, Qt::Key_Down);  // the user moves to "24"
    ASSERT_EQ(sizes->currentText(), QStringLiteral("24"));
    EXPECT_EQ(state_.LastFontSize, 6);
    EXPECT_EQ(Count(Saved(), QStringLiteral("<font size=\"6\">word</font>")), 1) << Saved().toStdString();
}

TEST_F(FormattingTest, TypedFontNameIsAppliedUnchangedThoughNotInstalled)
{
    SelectWord();
    QComboBox* names = toolbar_.FontName();
    const QString name = QStringLiteral("No Such Font Xq");
    // The name must not be in the list, so the test covers a font that is not installed.
    ASSERT_LT(names->findText(name), 0);
    names->lineEdit()->setFocus();
    // The edit field is cleared first so the typed name does not join whatever text the box held.
    names->lineEdit()->clear();
    QTest::keyClicks(names->lineEdit(), name);
    // Return commits the typed name; the test then expects it applied as typed and never added to
    // the list.
    QTest::keyClick(names->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(state_.LastFontName, name);
    EXPECT_EQ(Count(Saved(), QStringLiteral("<font face=\"No Such Font Xq\">word</font>")), 1) << Saved().toStdString();
    EXPECT_LT(names->findText(name), 0) << "a typed name is never added to the list";
}

TEST_F(FormattingTest, ChosenFontNameIsApplied)
{
    SelectWord();
    QComboBox* names = toolbar_.FontName();
    ASSERT_GT(names->count(), 0);
    // A family the page does not already use, named without a foundry.
    int chosen = -1;
    // Walks from the end of the list and stops at the first name without a "[", the form a name
    // takes when it is qualified by a foundry.
    for (int i = names->count() - 1; i >= 0 && chosen < 0; --i) {
        if (!names->itemText(i).contains(QLatin1Char('[')))
            chosen = i;
    }
    ASSERT_GE(chosen, 0);
    const QString name = names->itemText(chosen);
    names->setCurrentIndex(chosen);
    // Setting the index alone does not emit textActivated, which Qt emits only for a user's
    // choice, so the signal is raised by hand as a choice from the list would raise it.
    emit names->textActivated(name);
    EXPECT_EQ(state_.LastFontName, name);
    // Generic families ("Serif") come back in the engine's lower case.
    EXPECT_EQ(Count(Saved(), QStringLiteral("<font face=\"(?i)%1\">word</font>").arg(QRegularExpression::escape(name))), 1)
        << Saved().toStdString();
}

// ---- Colours ----

TEST_F(FormattingTest, FontColorDefaultAppliesBlack)
{
    SelectWord();
    // Setting the palette colour applies it and remembers it as uppercase "#FF0000", the state the
    // default item then has to replace.
    toolbar_.ColorPalette()->SetColor(QColor(0xFF, 0, 0));
    ASSERT_EQ(state_.LastForeColor, QStringLiteral("#FF0000"));
    toolbar_.FontColorDefaultItem()->trigger();
    EXPECT_EQ(state_.LastForeColor, QStringLiteral("#000000"));
    EXPECT_EQ(toolbar_.ColorPalette()->Color(), QColor(Qt::black));
    // Black is the text's own colour here, so the engine drops the red rather than adding black.
    const QString saved = Saved();
    EXPECT_EQ(Count(saved, QStringLiteral("#ff0000|#FF0000")), 0) << saved.toStdString();
    // Asks the engine for the colour it now reports at the selection and converts it to the same
    // "#RRGGBB" form the remembered values use.
    EXPECT_EQ(html::EngineColorToHtml(html::QueryCommandValue(*engine_, QStringLiteral("ForeColor"))),
              QStringLiteral("#000000"));
}

TEST_F(FormattingTest, HighlightDefaultAppliesWhite)
{
    SelectWord();
    toolbar_.BackColorDefaultItem()->trigger();
    EXPECT_EQ(state_.LastBackColor, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(toolbar_.BackPalette()->Color(), QColor(Qt::white));
    EXPECT_EQ(html::EngineColorToHtml(html::QueryCommandValue(*engine_, QStringLiteral("BackColor"))),
              QStringLiteral("#FFFFFF"));
    // The engine records the highlight as an inline style with rgb() notation; the parentheses are
    // escaped because the pattern is a regular expression.
    EXPECT_EQ(Count(Saved(), QStringLiteral("background-color: rgb\\(255, 255, 255\\)")), 1) << Saved().toStdString();
}

TEST_F(FormattingTest, MoreColorsAppliesAColourOutsideThePaletteAndShowsItInTheBar)
{
    const QColor chosen(0x12, 0x34, 0x56);
    // The colour must not be one of the palette's standard colours, so this test exercises only
    // the "More colours" path.
    ASSERT_FALSE(html::PaletteGrid::StandardColors().end() !=
                 std::find(html::PaletteGrid::StandardColors().begin(), html::PaletteGrid::StandardColors().end(),
                           chosen.rgb()));
    QColor offered;
    // An injected chooser replaces the dialog: it records the colour it was started with and
    // returns the chosen one without showing anything.
    toolbar_.SetColorChooser([&](const QColor& initial, QWidget*) -> std::optional<QColor> {
        offered = initial;
        return chosen;
    });
    SelectWord();
    toolbar_.ColorPalette()->SetColor(QColor(Qt::red));
    toolbar_.FontColorMoreItem()->trigger();
    EXPECT_EQ(offered, QColor(Qt::red)) << "the dialog starts at the palette's colour";
    EXPECT_EQ(toolbar_.ColorPalette()->Color(), chosen);
    EXPECT_EQ(state_.LastForeColor, QStringLiteral("#123456"));
    EXPECT_EQ(Count(Saved(), QStringLiteral("<font color=\"#123456\">word</font>")), 1) << Saved().toStdString();
    // The bar under the glyph: the glyph rectangle moved 2 right, its last three rows.
    const QImage icon = toolbar_.FontColor()->icon().pixmap(html::kGlyphSize, html::kGlyphSize).toImage();
    EXPECT_EQ(icon.pixelColor(8, 14).rgb(), chosen.rgb());
}

TEST_F(FormattingTest, MoreColorsCancelledChangesNothing)
{
    // A chooser returning nothing stands for a cancelled dialog.
    toolbar_.SetColorChooser([](const QColor&, QWidget*) -> std::optional<QColor> { return std::nullopt; });
    SelectWord();
    const QString before = Saved();
    toolbar_.BackColorMoreItem()->trigger();
    EXPECT_EQ(Saved(), before);
    // Nothing was applied, so nothing is remembered either.
    EXPECT_TRUE(state_.LastBackColor.isEmpty());
}

TEST_F(FormattingTest, ShowingAColourDoesNotApplyIt)
{
    SelectWord();
    const QString before = Saved();
    // ShowFontColor and ShowBackColor only update what the bar displays; the saved form and the
    // remembered values must stay as they were.
    toolbar_.ShowFontColor(QColor(Qt::blue));
    toolbar_.ShowBackColor(QColor(Qt::yellow));
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(state_.LastForeColor.isEmpty());
    EXPECT_TRUE(state_.LastBackColor.isEmpty());
}

// ---- Failures leave the remembered values alone ----

TEST_F(FormattingTest, NothingIsRememberedWhenTheEngineIsNotReady)
{
    QWebEngineView idle;
    // An engine on a view that never loaded the editing page, so IsReady reports false.
    html::Engine notLoaded(&idle);  // never navigated
    ASSERT_FALSE(notLoaded.IsReady());
    FormattingToolbar toolbar;
    CallState state;
    state.LastFontName = QStringLiteral("Arial");
    state.LastForeColor = QStringLiteral("#010203");
    state.LastBackColor = QStringLiteral("#040506");
    state.LastFontSize = 2;
    // A copy of the pre-filled values, kept to compare against after every command has run.
    const CallState kept = state;
    toolbar.Bind(&notLoaded, &state);

    toolbar.ColorPalette()->SetColor(QColor(Qt::red));
    toolbar.BackPalette()->SetColor(QColor(Qt::green));
    toolbar.FontColorDefaultItem()->trigger();
    toolbar.BackColorDefaultItem()->trigger();
    // Each command is driven the way the toolbar's own handlers are, with no page behind them to
    // carry it out.
    toolbar.FontName()->setEditText(QStringLiteral("Courier"));
    toolbar.FontNameChange();
    toolbar.FontSize()->setCurrentIndex(5);
    toolbar.FontSizeChange();
    for (QAction* button : {toolbar.BoldBtn(), toolbar.NumberingBtn(), toolbar.IncreaseBtn()})
        button->trigger();

    EXPECT_EQ(state.LastFontName, kept.LastFontName);
    EXPECT_EQ(state.LastForeColor, kept.LastForeColor);
    EXPECT_EQ(state.LastBackColor, kept.LastBackColor);
    EXPECT_EQ(state.LastFontSize, kept.LastFontSize);

    // The edit commands against the same unready engine carry no expectations; they only have to
    // return without harm.
    EditCommands edit;
    edit.Bind(&notLoaded, &state);
    edit.CutBtnClick();
    edit.CopyBtnClick();
    edit.PasteBtnClick();
    edit.UndoBtnClick();
    edit.RedoBtnClick();
    edit.TBXItem20Click();
}

TEST_F(FormattingTest, UnboundCommandsDoNothing)
{
    // A toolbar and edit commands never bound to an engine; triggering them must simply do
    // nothing.
    FormattingToolbar toolbar;
    toolbar.BoldBtn()->trigger();
    toolbar.ColorPalette()->SetColor(QColor(Qt::red));
    EditCommands edit;
    edit.PasteBtnClick();
    // Reaching this line is the whole test.
    SUCCEED();
}

// ---- Clipboard, undo and select all ----

void PutHtmlOnClipboard(const QString& html, const QString& text)
{
    // QClipboard::setMimeData takes ownership of the data, so it is not deleted here.
    auto* data = new QMimeData;
    // Both HTML and plain text are offered, as a browser puts them on the clipboard, so the paste
    // can take the HTML form.
    data->setHtml(html);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST_F(FormattingTest, PastedBorderlessTableGetsGuideBordersWhenShown)
{
    // The same paste runs with the borders shown and hidden; only in the first case may the pasted
    // table and cell get guide borders.
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "borders shown" : "borders hidden");
        state_.ShowBorders = show;
        PutHtmlOnClipboard(QStringLiteral("<table id=\"t\"><tr><td id=\"c\">cell</td></tr></table>"),
                           QStringLiteral("cell"));
        SelectWord();
        edit_.PasteBtnClick();
        ASSERT_TRUE(WaitForMarkup([](const QString& m) { return m.contains(QStringLiteral("<table")); }));
        // A short wait after the table appears lets the page finish marking it.
        QTest::qWait(200);
        const QString table = Uid(QStringLiteral("table"));
        const QString cell = Uid(QStringLiteral("td"));
        EXPECT_EQ(Call("guideOf", {table}).toString(), show ? QStringLiteral("table") : QString());
        EXPECT_EQ(Call("guideOf", {cell}).toString(), show ? QStringLiteral("cell") : QString());
        // One table only: the paste must not land twice.
        EXPECT_EQ(Count(Markup(), QStringLiteral("<table")), 1);
        // The guide borders exist only at run time and must never reach the mark-up that is saved.
        EXPECT_FALSE(Markup().contains(QStringLiteral("data-editor-runtime-guide")));
    }
}

TEST_F(FormattingTest, PasteThatLandsLateStillGetsGuideBorders)
{
    // The guide borders follow a paste that reaches the page on its own, after the last request.
    state_.ShowBorders = true;
    // The page is told beforehand that borders are shown, so it marks a table that arrives later
    // on its own.
    html::RefreshTableBorders(*engine_, true);
    PutHtmlOnClipboard(QStringLiteral("<table><tr><td>cell</td></tr></table>"), QStringLiteral("cell"));
    SelectWord();
    // The page's own Paste action, not EditCommands, so nothing on the C++ side follows the paste
    // with a border request.
    view_.page()->triggerAction(QWebEnginePage::Paste);
    ASSERT_TRUE(WaitForMarkup([](const QString& m) { return m.contains(QStringLiteral("<table")); }));
    QTest::qWait(100);
    EXPECT_EQ(Call("guideOf", {Uid(QStringLiteral("table"))}).toString(), QStringLiteral("table"));
}

TEST_F(FormattingTest, CopyAndCutPutTheSelectionOnTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    SelectWord();
    edit_.CopyBtnClick();
    // QTRY_COMPARE because the clipboard is filled after the page has carried out the copy.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("word"));
    EXPECT_TRUE(Markup().contains(QStringLiteral("word")));

    QGuiApplication::clipboard()->clear();
    edit_.CutBtnClick();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("word"));
    // Cut must take the word out of the document as well.
    EXPECT_TRUE(WaitForMarkup([](const QString& m) { return !m.contains(QStringLiteral("word")); }));
}

TEST_F(FormattingTest, UndoAndRedoStepThroughTheEnginesHistory)
{
    SelectWord();
    toolbar_.BoldBtn()->trigger();
    toolbar_.ItalicBtn()->trigger();
    ASSERT_EQ(Count(Saved(), QStringLiteral("<i>")), 1);
    edit_.UndoBtnClick();
    // Undo is asynchronous, so the italic's removal is waited for.
    EXPECT_TRUE(WaitForMarkup([this](const QString&) { return Count(Saved(), QStringLiteral("<i>")) == 0; }));
    // Bold must survive, proving that one undo took one step and not two.
    EXPECT_EQ(Count(Saved(), QStringLiteral("<b>")), 1) << "one step only";
    edit_.RedoBtnClick();
    EXPECT_TRUE(WaitForMarkup([this](const QString&) { return Count(Saved(), QStringLiteral("<i>")) == 1; }));
}

TEST_F(FormattingTest, SelectAllTakesTheDocumentAndDropsAnObjectSelection)
{
    Fill(QStringLiteral("<p>one</p><p><img id=\"i\" width=\"20\" height=\"20\"> two</p>"));
    // Selects the picture as an object, giving a selection of type "Control".
    Call("selectControls", {QVariant(QVariantList{Uid(QStringLiteral("#i"))})});
    ASSERT_EQ(html::SelectionType(*engine_), QStringLiteral("Control"));
    // Select all must replace the object selection with a text selection of the whole document.
    edit_.TBXItem20Click();
    EXPECT_EQ(html::SelectionType(*engine_), QStringLiteral("Text"));
    toolbar_.BoldBtn()->trigger();
    EXPECT_EQ(Count(Saved(), QStringLiteral("<b>one</b>")), 1) << Saved().toStdString();
    // The bold then covers both paragraphs, the picture included.
    EXPECT_EQ(Count(Saved(), QStringLiteral("<b><img[^>]*> two</b>")), 1) << Saved().toStdString();
}

// ---- Shortcuts ----

// A window as the editor's: the web view in the middle, the Formatting toolbar, and the Standard
// toolbar's and Edit menu's commands with their shortcuts.
class ShortcutTest : public ::testing::Test {
protected:
    // Builds a main window like the editor's by hand, without the base fixture, so the window's
    // shortcuts can compete with the page's keys.
    void SetUp() override
    {
        window_.resize(900, 600);
        view_ = new QWebEngineView(&window_);
        window_.setCentralWidget(view_);
        toolbar_ = new FormattingToolbar(&window_);
        window_.addToolBar(toolbar_);
        // Each edit command gets a window-wide action with the shortcut the editor gives it.
        undo_ = AddAction("MenuUndo", Qt::CTRL | Qt::Key_Z, &EditCommands::UndoBtnClick);
        redo_ = AddAction("RedoBtn", Qt::CTRL | Qt::ALT | Qt::Key_Z, &EditCommands::RedoBtnClick);
        cut_ = AddAction("MenuCut", Qt::CTRL | Qt::Key_X, &EditCommands::CutBtnClick);
        copy_ = AddAction("MenuCopy", Qt::CTRL | Qt::Key_C, &EditCommands::CopyBtnClick);
        paste_ = AddAction("MenuPaste", Qt::CTRL | Qt::Key_V, &EditCommands::PasteBtnClick);
        selectAll_ = AddAction("TBXItem20", Qt::CTRL | Qt::Key_A, &EditCommands::TBXItem20Click);
        // Save has no handler: its shortcut is only counted and must leave the document unchanged.
        save_ = AddAction("SaveBtn", Qt::CTRL | Qt::Key_S, nullptr);
        // The guard is parented to the window, which owns and deletes it.
        new html::ShortcutGuard(view_, &window_);

        engine_ = std::make_unique<html::Engine>(view_);
        html_test::AddProbes(*engine_);
        toolbar_->Bind(engine_.get(), &state_);
        edit_.Bind(engine_.get(), &state_);
        window_.show();
        // The spy is created before Navigate, so a DocumentComplete that comes quickly is not
        // missed.
        QSignalSpy complete(engine_.get(), &html::Engine::DocumentComplete);
        engine_->Navigate();
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
        window_.activateWindow();
        // Window shortcuts act only in the active window, so the test waits until it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    QAction* AddAction(const char* name, QKeyCombination keys, void (EditCommands::*handler)())
    {
        auto* action = new QAction(QString::fromLatin1(name), &window_);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action);
        // Connected only when a handler is given, so save_ is triggered but runs nothing.
        if (handler)
            QObject::connect(action, &QAction::triggered, &edit_, handler);
        return action;
    }

    QVariant Call(const QString& name, const QVariantList& args = {}) { return engine_->Call(name, args); }
    QString Saved() { return html::NormalizeMarkup(Call("getInnerHtml").toString()); }

    // Fills the document, selects the word and gives the view the keyboard focus.
    void SelectWord()
    {
        Call("setInnerHtml", {QStringLiteral("<p>one <span id=\"w\">word</span> two</p>")});
        view_->setFocus();
        Call("focus");
        // elementsBySelector returns a list; its first entry is the word's element.
        Call("selectText", {Call("elementsBySelector", {QStringLiteral("#w")}).toList().value(0)});
        // Keys go nowhere useful until the widget that takes them has the focus.
        QTRY_VERIFY(Input()->hasFocus());
    }

    // Once the page has loaded, the web view passes keys on through a focus proxy; the view itself
    // is the fallback.
    QWidget* Input() { return view_->focusProxy() ? view_->focusProxy() : view_; }

    void Press(QKeyCombination keys)
    {
        QTest::keyClick(Input(), keys.key(), keys.keyboardModifiers());
        // A fixed wait, since nothing signals when the page has handled the key.
        QTest::qWait(300);  // whatever the page does with the key has landed by now
    }

    QMainWindow window_;
    QWebEngineView* view_ = nullptr;
    FormattingToolbar* toolbar_ = nullptr;
    EditCommands edit_;
    CallState state_;
    // Declared after window_, so the engine is destroyed first, while the view it was made on
    // still exists.
    std::unique_ptr<html::Engine> engine_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* save_ = nullptr;
};

TEST_F(ShortcutTest, CharacterStyleKeysApplyOnce)
{
    struct Case {
        QKeyCombination keys;
        QAction* action;
        const char* tag;
    };
    for (const Case& c : {Case{Qt::CTRL | Qt::Key_B, toolbar_->BoldBtn(), "<b>word</b>"},
                          Case{Qt::CTRL | Qt::Key_I, toolbar_->ItalicBtn(), "<i>word</i>"},
                          Case{Qt::CTRL | Qt::Key_U, toolbar_->UnderlineBtn(), "<u>word</u>"}}) {
        SCOPED_TRACE(c.tag);
        SelectWord();
        QSignalSpy triggered(c.action, &QAction::triggered);
        Press(c.keys);
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_EQ(Count(Saved(), QString::fromLatin1(c.tag)), 1) << Saved().toStdString();
    }
}

TEST_F(ShortcutTest, UndoAndRedoKeysTakeOneStep)
{
    SelectWord();
    toolbar_->BoldBtn()->trigger();
    toolbar_->ItalicBtn()->trigger();
    QSignalSpy undone(undo_, &QAction::triggered);
    // Ctrl+Z must run the window's undo exactly once.
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(Count(Saved(), QStringLiteral("<i>")), 0) << Saved().toStdString();
    // Bold still there proves the page did not undo a second time on the same key.
    EXPECT_EQ(Count(Saved(), QStringLiteral("<b>word</b>")), 1) << "undone twice: " << Saved().toStdString();

    QSignalSpy redone(redo_, &QAction::triggered);
    // Ctrl+Alt+Z must run the window's redo and bring the italic back.
    Press(Qt::CTRL | Qt::ALT | Qt::Key_Z);
    EXPECT_EQ(redone.count(), 1);
    EXPECT_EQ(Count(Saved(), QStringLiteral("<i>")), 1) << Saved().toStdString();
}

TEST_F(ShortcutTest, ClipboardKeysActOnce)
{
    SelectWord();
    QGuiApplication::clipboard()->clear();
    QSignalSpy copied(copy_, &QAction::triggered);
    Press(Qt::CTRL | Qt::Key_C);
    EXPECT_EQ(copied.count(), 1);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("word"));

    QGuiApplication::clipboard()->clear();
    QSignalSpy cut(cut_, &QAction::triggered);
    Press(Qt::CTRL | Qt::Key_X);
    EXPECT_EQ(cut.count(), 1);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("word"));
    EXPECT_EQ(Count(Saved(), QStringLiteral("word")), 0) << Saved().toStdString();

    // The paste runs the window's command: once, and with the guide borders it adds.
    state_.ShowBorders = true;
    PutHtmlOnClipboard(QStringLiteral("<table><tr><td>XY</td></tr></table>"), QStringLiteral("XY"));
    QSignalSpy pasted(paste_, &QAction::triggered);
    // Ctrl+V must go through the window's paste command, the one that adds guide borders, and only
    // once.
    Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(pasted.count(), 1);
    QTRY_COMPARE(Count(Saved(), QStringLiteral("XY")), 1);
    // The extra wait gives a second, late paste time to show up before the count is checked again.
    QTest::qWait(200);
    EXPECT_EQ(Count(Saved(), QStringLiteral("XY")), 1) << Saved().toStdString();
    EXPECT_EQ(Call("guideOf", {Call("elementsBySelector", {QStringLiteral("table")}).toList().value(0)}).toString(),
              QStringLiteral("table"));
}

TEST_F(ShortcutTest, SelectAllAndSaveKeysRunTheWindowsCommands)
{
    SelectWord();
    QSignalSpy selected(selectAll_, &QAction::triggered);
    // Ctrl+A must run the window's select all; the bold that follows then wraps the whole
    // paragraph.
    Press(Qt::CTRL | Qt::Key_A);
    EXPECT_EQ(selected.count(), 1);
    toolbar_->BoldBtn()->trigger();
    EXPECT_EQ(Count(Saved(), QStringLiteral("<b>one <span id=\"w\">word</span> two</b>")), 1) << Saved().toStdString();

    const QString before = Saved();
    QSignalSpy saved(save_, &QAction::triggered);
    // Ctrl+S must reach the window's save action and leave the document as it was.
    Press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(Saved(), before);
}

TEST_F(ShortcutTest, KeysWithoutAWindowActionStayWithThePage)
{
    // Typing still reaches the page; only the window's own keys are taken from it.
    SelectWord();
    // A plain Z has no window action, so the page types it over the selected word.
    Press(Qt::Key_Z);
    EXPECT_EQ(Count(Saved(), QStringLiteral("one <span id=\"w\">z</span> two")), 1) << Saved().toStdString();
    // WindowAction finds the window's action for a key sequence, the toolbar's included, and gives
    // null for a sequence with none.
    EXPECT_EQ(html::ShortcutGuard::WindowAction(&window_, QKeySequence(Qt::CTRL | Qt::Key_B)), toolbar_->BoldBtn());
    EXPECT_EQ(html::ShortcutGuard::WindowAction(&window_, QKeySequence(Qt::CTRL | Qt::Key_Q)), nullptr);
}

}  // namespace
